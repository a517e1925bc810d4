#pragma once
// Clean-up before the archive is written: the per-install-path caches, two stale single files, the
// files of the old client generation that kept everything in the install folder, and every version
// folder that the previous installation recorded in "Launcher.xml".
//
// Every step runs; every file and folder deleted, moved aside or left in place is logged, and no
// failure stops the installation. Within a transaction (CInstallTransaction) nothing of the install
// folder is deleted for good: what the clean-up takes away is moved aside, to come back if the
// installation fails; only the caches are emptied. Nothing outside the install
// folder and the data folder's caches of this install path is touched: version folder names that
// would leave the install folder are skipped.

#include <string>
#include <vector>

#include "InstallRecord.h"
#include "LauncherRecord.h"

class CInstallTransaction;

// Names of the old single-folder client's files (no folders).
extern const wchar_t* const oldClientFileList[143];

// installPath ends in a backslash. The caches are cleaned always; the files and folders of the
// install folder only when it holds a previous installation (holdsPreviousInstallation), so that a
// folder of the user's own keeps every file.
void cleanUpFile(const std::wstring& installPath, CInstallTransaction* transaction = nullptr);

// Deletes each old client file in folder; one that cannot be deleted is moved to "<name>.old".
void cleanSingleDirectoryFiles(const std::wstring& folder, CInstallTransaction* transaction = nullptr);
// Empties and removes every folder readLauncherVersionFolders finds.
void cleanOldVersionFolders(const std::wstring& installPath, CInstallTransaction* transaction = nullptr);
