/*
 * Decides protection by handing a canonical path to protectsFolder up to three times: first with
 * empty lists, then with the known folders and protected trees, then with the path's link target.
 * Both lists are built anew on every call from the shell's known-folder manager, the CSIDL
 * identifiers, environment variables and the temporary folder. Each entry is canonicalised and
 * upper-cased, and when a folder is a directory link its resolved target is added as well, so a
 * link and what it points to both count.
 */
#include "ProtectedFolders.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <vector>

#include "ComSupport.h"
#include "FolderRules.h"
#include "UniqueResource.h"

namespace {

constexpr DWORD kLongPath = 32768;

// The target of a directory link, or the folder itself; empty when it cannot be opened.
std::wstring finalPath(const std::wstring& path)
{
    // Access 0 with backup semantics opens a folder only to read its name, and full sharing keeps
    // the open from blocking anyone else.
    UniqueFileHandle folder(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder)
        return {};
    std::vector<wchar_t> buffer(kLongPath);
    // VOLUME_NAME_DOS gives a drive-letter path with a "\\?\" prefix, which canonicalFolderPath
    // then strips.
    const DWORD length =
        GetFinalPathNameByHandleW(folder.get(), buffer.data(), kLongPath, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // A length at or above the buffer size is the size the name would need, so the name did not
    // fit.
    if (length == 0 || length >= kLongPath)
        return {};
    return canonicalFolderPath(std::wstring(buffer.data(), length));
}

// Every known folder the shell lists that has a file-system path (virtual folders have none).
void addKnownFolders(std::vector<std::wstring>* folders)
{
    // COM stays initialised only for this function's scope, which covers every interface used
    // below.
    ScopedCoInitialize com;
    ComPtr<IKnownFolderManager> manager;
    if (FAILED(CoCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER, IID_IKnownFolderManager,
                                reinterpret_cast<void**>(manager.put()))))
        return;
    KNOWNFOLDERID* ids = nullptr;
    UINT count = 0;
    if (FAILED(manager->GetFolderIds(&ids, &count)) || !ids)
        return;
    for (UINT i = 0; i < count; ++i) {
        ComPtr<IKnownFolder> folder;
        if (FAILED(manager->GetFolder(ids[i], folder.put())))
            continue;
        wchar_t* path = nullptr;
        // KF_FLAG_DONT_VERIFY returns the path even when the folder does not exist yet; virtual
        // folders fail or give no path and are skipped.
        if (SUCCEEDED(folder->GetPath(KF_FLAG_DONT_VERIFY, &path)) && path && path[0])
            folders->push_back(path);
        // CoTaskMemFree accepts null, so a failed GetPath needs no separate branch.
        CoTaskMemFree(path);
    }
    CoTaskMemFree(ids);
}

void addEnvironmentFolder(const wchar_t* name, std::vector<std::wstring>* folders)
{
    wchar_t value[MAX_PATH] = {};
    // Zero means the variable is unset; a value that does not fit returns its required size, which
    // is MAX_PATH or more.
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        folders->push_back(value);
}

// The folders whose whole subtree is protected: the Windows folder and the data folder
// "<AppData>\tenvale\zorvi" (logs, caches and the uninstaller's copies live there).
std::vector<std::wstring> protectedTrees()
{
    std::vector<std::wstring> trees;
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemWindowsDirectoryW(path, MAX_PATH);
    // Upper-cased like every list entry; an empty canonical result is removed below.
    if (length > 0 && length < MAX_PATH)
        trees.push_back(upperCase(canonicalFolderPath(path)));
    wchar_t appData[MAX_PATH] = {};
    if (SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE) && appData[0]) {
        const std::wstring data = std::wstring(appData) + L"\\tenvale\\zorvi";
        trees.push_back(upperCase(canonicalFolderPath(data)));
        // The data folder's link target is protected as well, so reaching it through a link does
        // not escape the tree.
        const std::wstring target = upperCase(finalPath(data));
        if (!target.empty())
            trees.push_back(target);
    }
    // Removes the empty strings left by paths that could not be resolved.
    trees.erase(std::remove(trees.begin(), trees.end(), std::wstring()), trees.end());
    return trees;
}

std::vector<std::wstring> wellKnownFolders()
{
    std::vector<std::wstring> folders;
    addKnownFolders(&folders);
    // The same folders by their old identifiers, for a shell that cannot list its known folders.
    static const int csidls[] = {
        CSIDL_WINDOWS,          CSIDL_SYSTEM,           CSIDL_SYSTEMX86,         CSIDL_PROGRAM_FILES,
        CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROFILE,       CSIDL_DESKTOPDIRECTORY,
        CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_PERSONAL,  CSIDL_COMMON_DOCUMENTS,  CSIDL_APPDATA,
        CSIDL_LOCAL_APPDATA,    CSIDL_COMMON_APPDATA,   CSIDL_STARTMENU,         CSIDL_COMMON_STARTMENU,
        CSIDL_PROGRAMS,         CSIDL_COMMON_PROGRAMS,  CSIDL_FONTS,             CSIDL_FAVORITES,
    };
    for (int csidl : csidls) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE) && path[0])
            folders.push_back(path);
    }
    wchar_t appData[MAX_PATH] = {};
    if (SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE) && appData[0])
        folders.push_back(std::wstring(appData) + L"\\tenvale\\zorvi");
    // The temporary folders, and the native Program Files folders, which a 32-bit program on a
    // 64-bit system is not told about.
    wchar_t temp[MAX_PATH + 1] = {};
    // The buffer has one extra unit because the temporary path ends in a backslash; a length above
    // MAX_PATH means it did not fit.
    const DWORD tempLength = GetTempPathW(MAX_PATH + 1, temp);
    if (tempLength > 0 && tempLength <= MAX_PATH)
        folders.push_back(temp);
    for (const wchar_t* name : {L"TEMP", L"TMP", L"ProgramW6432", L"CommonProgramW6432"})
        addEnvironmentFolder(name, &folders);

    std::vector<std::wstring> result;
    for (const std::wstring& folder : folders) {
        const std::wstring canonical = upperCase(canonicalFolderPath(folder));
        if (!canonical.empty())
            result.push_back(canonical);
        const std::wstring target = upperCase(finalPath(folder));
        // The target is added only when it differs from the canonical form, so a folder that is no
        // link appears once.
        if (!target.empty() && target != canonical)
            result.push_back(target);
    }
    return result;
}

} // namespace

bool isProtectedFolder(const std::wstring& path)
{
    const std::wstring canonical = canonicalFolderPath(path);
    // The call with empty lists comes first, so an answer that needs no folder list is reached
    // without asking the shell.
    if (protectsFolder(canonical, {}, {}))
        return true;
    const std::vector<std::wstring> known = wellKnownFolders();
    const std::vector<std::wstring> trees = protectedTrees();
    if (protectsFolder(canonical, known, trees))
        return true;
    // The candidate's link target is judged too, so a link pointing into a protected folder is
    // protected.
    const std::wstring target = finalPath(canonical);
    return !target.empty() && target != canonical && protectsFolder(target, known, trees);
}
