#include "LauncherVersions.h"

#include "LogPrint.h"
#include "PathText.h"
#include "XmlDocument.h"

bool isSafeVersionFolderName(const String16& name)
{
    if (trimBlanks(name).empty() || name.find_first_of(W16("\\/:")) != String16::npos)
        return false;
    if (name.find(W16("..")) != String16::npos)
        return false;
    // "." and names made only of dots and blanks resolve to the install folder itself.
    return name.find_first_not_of(W16(". ")) != String16::npos;
}

std::vector<String16> launcherVersionNames(XmlDocument& doc)
{
    std::vector<String16> names;
    if (!doc.findElem(W16("LauncherInfo")))
        return names;
    doc.intoElem();
    while (doc.findElem(W16("VersionInfo"))) {
        String16 name = doc.getAttrib(W16("zorviPath"));
        if (name.empty())
            continue;
        if (!isSafeVersionFolderName(name)) {
            logPrint(W16("readLauncherVersionFolders, zorviPath %ls is not a folder of the install folder, skipped."),
                     name.c_str());
            continue;
        }
        names.push_back(std::move(name));
    }
    doc.outOfElem();
    return names;
}
