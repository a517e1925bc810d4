#pragma once
// The client launcher's version record, "Launcher.xml" in the install folder: each "VersionInfo"
// element of "LauncherInfo" names a version folder of the client in its "zorviPath" attribute. The
// installer's clean-up and the uninstaller remove the folders it names, and nothing outside the
// install folder.

#include <string>
#include <vector>

#include "LauncherVersions.h"

// Existing version folders listed in installPath + "Launcher.xml", appended to folders; true when
// folders then holds one. Names that would leave the install folder are skipped with a log line.
bool readLauncherVersionFolders(const std::wstring& installPath, std::vector<std::wstring>* folders);
