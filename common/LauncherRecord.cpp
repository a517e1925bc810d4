#include "LauncherRecord.h"

#include <windows.h>
#include <shlwapi.h>

#include "Paths.h"
#include "SetupLog.h"
#include "Text.h"
#include "XmlDocument.h"

bool isSafeVersionFolderName(const std::wstring& name)
{
    if (trimBlanks(name).empty() || name.find_first_of(L"\\/:") != std::wstring::npos)
        return false;
    if (name.find(L"..") != std::wstring::npos)
        return false;
    // "." and names made only of dots and blanks resolve to the install folder itself.
    return name.find_first_not_of(L". ") != std::wstring::npos;
}

bool readLauncherVersionFolders(const std::wstring& installPath, std::vector<std::wstring>* folders)
{
    XmlDocument doc;
    if (!doc.load(installPath + L"\\Launcher.xml") || !doc.findElem(L"LauncherInfo"))
        return !folders->empty();
    doc.intoElem();
    while (doc.findElem(L"VersionInfo")) {
        const std::wstring name = doc.getAttrib(L"zorviPath");
        if (name.empty())
            continue;
        if (!isSafeVersionFolderName(name)) {
            logPrint(L"readLauncherVersionFolders, zorviPath %ls is not a folder of the install folder, skipped.",
                     name.c_str());
            continue;
        }
        const std::wstring folder = withBackslash(installPath) + name;
        if (PathFileExistsW(folder.c_str()))
            folders->push_back(folder);
    }
    doc.outOfElem();
    return !folders->empty();
}
