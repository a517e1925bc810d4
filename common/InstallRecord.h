#pragma once
// What makes a folder an installation of the client, for both programs:
// - the install record, "ZorviFiles.lst" in the install folder, which the installer writes after
//   every successful installation: UTF-8 text, the first line "Zorvi install record 1", then one
//   entry a line, a path relative to the install folder with "\" separators (a folder ends in "\");
// - for installations made before the record existed, the registry values that name the folder
//   (the install folder the uninstall entry, "RootPath" or "InstallDir" records).
// The registry names live here too, since the installer writes and the uninstaller removes them.

#include <windows.h>

#include <string>
#include <vector>

constexpr const wchar_t* kInstallRecordName = L"ZorviFiles.lst";
constexpr const wchar_t* kZorviRegistryKey = L"Software\\tenvale\\zorvi";
constexpr const wchar_t* kUninstallEntryKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zorvi8";
constexpr const wchar_t* kRunRegistryKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The text of a REG_SZ or REG_EXPAND_SZ value of an open key (at most 32 K characters); empty when
// it has no such value.
std::wstring registryString(HKEY key, const wchar_t* name);

// installFolder + kInstallRecordName; installFolder may lack its trailing backslash.
std::wstring installRecordPath(const std::wstring& installFolder);

// Reads the record of installFolder into entries (replaced). False when there is none, it cannot be
// read or its first line is not the record's; entries is then left as it was. Entries that could
// leave the install folder (isSafeRelativePath) are skipped, each with a log line.
bool readInstallRecord(const std::wstring& installFolder, std::vector<std::wstring>* entries);
// Writes the record through a temporary file beside it, which then replaces the old record; the
// entries are sorted and each written once. False (logged) when it cannot be written: the old
// record, if any, then stays as it was.
bool writeInstallRecord(const std::wstring& installFolder, std::vector<std::wstring> entries);

// The install folders that the registry of the current user names (each with a trailing
// backslash, as stored): the uninstall entry's "InstallLocation", "RootPath" and "InstallDir".
std::vector<std::wstring> registeredInstallFolders();
// Whether folder is named by registeredInstallFolders (samePath).
bool isRegisteredInstallFolder(const std::wstring& folder);
// Whether folder holds an installation of the client: it has a readable install record, the
// registry names it, or an installation into it did not complete (its journal is still there).
bool isInstallation(const std::wstring& folder);
// Whether the folder holds an installation of the client (an install record) or the files of an
// older one: its client program or its launcher's version record. Not isInstallation: neither the
// journal of an installation under way nor a registry value alone counts.
bool holdsPreviousInstallation(const std::wstring& installPath);
// Whether the folder holds files but no previous installation: an installation there keeps them,
// and the wizard asks before it installs.
bool holdsOtherFiles(const std::wstring& folder);
