#include "FolderRules.h"

#include "PathText.h"

namespace {

// inner is outer or lies below it; both upper case and canonical.
bool isSameOrBelow(const String16& inner, const String16& outer)
{
    if (inner.size() < outer.size() || inner.compare(0, outer.size(), outer) != 0)
        return false;
    return inner.size() == outer.size() || outer.back() == W16('\\') || inner[outer.size()] == W16('\\');
}

// A full path on a drive ("C:\...") or a share ("\\server\share\..."); a device ("\\.\NUL" turns
// into "NUL") is neither.
bool isAbsolute(const String16& canonical)
{
    return (canonical.size() >= 3 && canonical[1] == W16(':') && canonical[2] == W16('\\')) ||
           canonical.compare(0, 2, W16("\\\\")) == 0;
}

} // namespace

bool isRootFolder(const String16& canonical)
{
    if (canonical.size() <= 3)  // "C:\", "C:", "\"
        return true;
    if (canonical.compare(0, 2, W16("\\\\")) == 0) {  // "\\server\share"
        const size_t server = canonical.find(W16('\\'), 2);
        return server == String16::npos || canonical.find(W16('\\'), server + 1) == String16::npos;
    }
    return false;
}

bool protectsFolder(const String16& canonical, const std::vector<String16>& known, const std::vector<String16>& trees)
{
    if (canonical.empty() || isRootFolder(canonical) || !isAbsolute(canonical))
        return true;
    const String16 path = upperCase(canonical);
    for (const String16& tree : trees)
        if (isSameOrBelow(path, tree))
            return true;
    for (const String16& folder : known)
        if (isSameOrBelow(folder, path))
            return true;
    return false;
}
