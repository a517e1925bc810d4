#include "LauncherRecord.h"

#include <windows.h>
#include <shlwapi.h>

#include "Paths.h"
#include "XmlDocument.h"

bool readLauncherVersionFolders(const std::wstring& installPath, std::vector<std::wstring>* folders)
{
    XmlDocument doc;
    if (!doc.load(installPath + L"\\Launcher.xml"))
        return !folders->empty();
    for (const std::wstring& name : launcherVersionNames(doc)) {
        const std::wstring folder = withBackslash(installPath) + name;
        if (PathFileExistsW(folder.c_str()))
            folders->push_back(folder);
    }
    return !folders->empty();
}
