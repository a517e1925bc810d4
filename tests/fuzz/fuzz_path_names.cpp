// The checks of paths and names that ask the system nothing, on text as Windows hands it over
// (UTF-16 code units, unpaired surrogates included): device names, item names and their targets,
// the spelling of an install folder, version folder names, and the protected-folder comparison of
// a canonical path with the system's folders.

#include <vector>

#include "FolderRules.h"
#include "FuzzSupport.h"
#include "ItemTargets.h"
#include "LauncherVersions.h"
#include "PathText.h"

namespace {

const std::vector<String16> kKnown = {W16("C:\\WINDOWS"), W16("C:\\PROGRAM FILES"), W16("C:\\USERS\\U"),
                                      W16("C:\\USERS\\U\\DESKTOP"), W16("C:\\USERS\\U\\APPDATA\\LOCAL\\TEMP")};
const std::vector<String16> kTrees = {W16("C:\\WINDOWS"), W16("C:\\USERS\\U\\APPDATA\\ROAMING\\TENVALE\\ZORVI")};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // utf16Units keeps zero units and unpaired surrogates, so every check below sees text that a C
    // string could not carry.
    const String16 text = utf16Units(data, size);

    const bool device = isReservedDeviceName(text);
    const bool safe = isSafeRelativePath(text);
    fuzzCheck(!(safe && device), "a device name is never a safe item name");

    // The install root is spelt with forward slashes and no trailing separator, unlike the other
    // three, so mapping must cope with a root spelt differently.
    const CItemTargets targets(W16("C:/Program Files/tenvale/zorvi"), W16("C:\\Data\\setup\\x\\"), W16("C:\\Temp\\"),
                               W16("C:\\Data\\hzh\\"));
    String16 target;
    const bool mapped = targets.mapItemPath(text, &target);
    // Only names that checkName takes are held to being safe and to the length limit; a target
    // mapped for a refused name may be of any length.
    if (targets.checkName(text)) {
        fuzzCheck(safe, "a name the disk writer takes is safe");
        fuzzCheck(!mapped || target.size() < kMaxPathLength, "a taken name's target is shorter than MAX_PATH");
    }
    fuzzCheck(!targets.mapsIntoInstallFolder(text) || mapped, "a name inside the install folder has a target");

    const String16 absolute = driveAbsolutePath(text);
    // An empty result means the text was not taken as drive-absolute; a non-empty one must have at
    // least three units, with a colon second.
    if (!absolute.empty()) {
        fuzzCheck(absolute.size() >= 3 && absolute[1] == W16(':'), "an absolute path starts with a drive");
        (void)setupPathTextProblem(absolute);
    }
    (void)setupPathTextProblem(text);

    if (isSafeVersionFolderName(text))
        fuzzCheck(text.find_first_of(W16("\\/:")) == String16::npos, "a version folder name has no separator");

    // Separators may not lead, trail or come doubled, whatever mix of slashes and backslashes the
    // input holds.
    const String16 normal = normalizePath(text);
    fuzzCheck(normal.empty() || (normal.front() != W16('\\') && normal.back() != W16('\\')),
              "a normalised path has no separator at either end");
    fuzzCheck(normal.find(W16("\\\\")) == String16::npos, "a normalised path has no doubled separator");
    fuzzCheck(trimBlanks(text).size() <= text.size(), "trimming takes away");

    // upperCase may not change the length, so a unit that full Unicode case mapping would expand,
    // such as ß to SS, must stay one unit.
    const String16 upper = upperCase(text);
    fuzzCheck(upper.size() == text.size(), "upper case keeps the length");
    fuzzCheck(equalsIgnoreCase(text, text), "text equals itself ignoring case");
    (void)equalsIgnoreCase(text, upper);
    fuzzCheck(equalsIgnoreAsciiCase(text, text), "text equals itself");
    (void)hasInvalidPathChars(text);

    // Any text isRootFolder reports as a root must be protected against kKnown and kTrees; the
    // call with empty lists is run only so that it executes, and its result goes unchecked.
    const bool root = isRootFolder(text);
    fuzzCheck(!root || protectsFolder(text, kKnown, kTrees), "a root is protected");
    (void)protectsFolder(text, {}, {});
    return 0;
}
