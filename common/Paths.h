#pragma once
// Folders and paths both programs share: the per-user data folder, the per-install-path cache
// folders below it (named by the MD5 digest of the normalised install path), the install-path test,
// free disk space, emptying a folder and finding a process's window.

#include <windows.h>

#include <functional>
#include <string>

#include "PathText.h"

// "<AppData>\tenvale\zorvi\", created with its parents on every call.
std::wstring getDataFolder();
// Data folder + "setup\" + pathDigest(path) + "\"; only the data folder is created (what writes
// into it makes it, so that a refused installation leaves none behind).
std::wstring getSetupCacheFolder(const std::wstring& installPath);
// Data folder + "update\" + pathDigest(path) + "\"; only the data folder is created.
std::wstring getUpdateCacheFolder(const std::wstring& installPath);

// The full path of this process's program file, however long; empty when it cannot be read.
std::wstring currentProgramPath();

// withBackslash and normalizePath: PathText.h.
// 32 lower-case hex digits of the MD5 of the normalised path in the ANSI code page; "" for "".
std::wstring pathDigest(const std::wstring& path);

// The longest install folder accepted (without its trailing backslash), so that the client's own
// names below it still fit in MAX_PATH.
constexpr size_t kMaxSetupFolderLength = 160;

// The install folder that a setup path names: absolute and canonical ("/" read as "\", "." and ".."
// resolved, long names), ending in a backslash, with "tenvale\zorvi\" appended to a bare drive
// root. Leading blanks are ignored. Empty when the path is not an absolute path on a drive (a bare
// "D:" counts as "D:\").
std::wstring setupFolderOf(const std::wstring& path);
// Why the path cannot be used as install folder, in a few words for the log; empty when it can.
// Refused: a path that is not absolute on a drive; a text of MAX_PATH characters or more (checked
// before any path function sees it); characters that names cannot hold; a folder
// name that ends in a blank or a dot or names a device; an install folder longer than
// kMaxSetupFolderLength; a drive that does not answer; a protected folder (isProtectedFolder); a
// file where the folder or one of its parents should be; a folder (or its nearest existing parent)
// that this process may not create files in. Creates nothing.
std::wstring setupPathProblem(const std::wstring& path);
// setupPathProblem(path) is empty.
bool isValidSetupPath(const std::wstring& path);
// Free megabytes available to the caller on the drive of the path's first 3 characters (after any
// blanks before the drive letter); 0 on failure.
double getFreeSpaceMB(const std::wstring& path);

// Calls visit(folder + "\" + name, entry) for each entry of folder but "." and "..", in listing
// order. Does nothing when the folder cannot be listed.
void forEachFolderEntry(const std::wstring& folder,
                        const std::function<void(const std::wstring& path, const WIN32_FIND_DATAW& entry)>& visit);

// Whether the folder exists and holds at least one entry.
bool folderHoldsAnything(const std::wstring& folder);

// Deletes everything below folder, depth first, ignoring failures: read-only files stay, and so do
// the folders that still hold them. A directory link (junction or symbolic link) is removed as a
// link; what it points to is never entered. The folder itself stays. report, when given, hears of
// every file and folder below it: whether it was removed. stopped, when given, is asked before each
// entry: once it answers true, nothing more is deleted (what is left stays as it is).
using DeletionReport = std::function<void(const std::wstring& path, bool removed)>;
void deleteFolderContents(const std::wstring& folder, const DeletionReport& report = nullptr,
                          const std::function<bool()>& stopped = nullptr);

// The first top-level window (EnumWindows order) of the process whose class name equals className.
HWND findProcessWindow(DWORD processId, const wchar_t* className);
