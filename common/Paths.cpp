/*
 * Builds the per-user folders and tests install paths on top of PathText and PathNames.
 * setupPathProblem runs its checks from cheap to costly: the text through driveAbsolutePath and
 * setupPathTextProblem, then the canonical folder from setupFolderOf, its length, the drive,
 * isProtectedFolder, and last a probe that opens the nearest existing folder for adding files
 * without creating anything. Cache folders are keyed by pathDigest, so spellings that
 * normalizePath makes equal share one cache. forEachFolderEntry is the listing that
 * folderHoldsAnything and the recursive deleteFolderContents share.
 */
#include "Paths.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>

#include "Md5.h"
#include "ProtectedFolders.h"
#include "Text.h"
#include "UniqueResource.h"

std::wstring getDataFolder()
{
    wchar_t appData[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE);
    std::wstring folder = std::wstring(appData) + L"\\tenvale\\zorvi\\";
    // SHCreateDirectory makes every missing level; a folder that already exists is the usual case
    // on later calls.
    SHCreateDirectory(nullptr, folder.c_str());
    return folder;
}

std::wstring getSetupCacheFolder(const std::wstring& installPath)
{
    return getDataFolder() + L"setup\\" + pathDigest(installPath) + L"\\";
}

std::wstring getUpdateCacheFolder(const std::wstring& installPath)
{
    return getDataFolder() + L"update\\" + pathDigest(installPath) + L"\\";
}

std::wstring currentProgramPath()
{
    // The buffer grows until the name fits: a cut name would name another file or folder.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::wstring buffer(size, L'\0');
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0)
            return {};
        if (length < size) {
            buffer.resize(length);
            return buffer;
        }
    }
    return {};
}

std::wstring pathDigest(const std::wstring& path)
{
    // Normalising first keeps case and separator spelling out of the digest: "c:/Games//Zorvi\"
    // and "C:\GAMES\ZORVI" give the same one.
    const std::wstring normalized = normalizePath(path);
    if (normalized.empty())
        return {};
    const std::string bytes = wideToMultiByte(normalized.c_str(), static_cast<int>(normalized.size()), CP_ACP);
    CMd5 md5;
    Md5_Init(&md5);
    Md5_Update(&md5, reinterpret_cast<const Byte*>(bytes.data()), bytes.size());
    Byte digest[MD5_DIGEST_SIZE];
    Md5_Final(&md5, digest);
    char hex[2 * MD5_DIGEST_SIZE + 1] = {};
    // Each byte becomes two hex digits; the size 3 leaves room for the terminating null, which the
    // next write overwrites.
    for (int i = 0; i < MD5_DIGEST_SIZE; ++i)
        snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return multiByteToWide(hex, -1, CP_ACP);
}

namespace {

std::wstring parentFolder(const std::wstring& folder)
{
    // The search starts before the last character so the folder's own trailing backslash is
    // skipped: "D:\a\b\" gives "D:\a\"; the root "D:\" gives empty.
    const size_t slash = folder.find_last_of(L'\\', folder.size() - 2);
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

} // namespace

std::wstring setupFolderOf(const std::wstring& path)
{
    const std::wstring text = driveAbsolutePath(path);
    if (text.empty())
        return {};
    std::wstring folder = canonicalFolderPath(text);
    if (folder.empty())
        return {};
    folder = withBackslash(folder);
    // A size of 3 means a bare root such as "D:\", which gets the data-folder-style subfolder
    // rather than being used itself.
    if (folder.size() == 3)
        folder += L"tenvale\\zorvi\\";
    return folder;
}

std::wstring setupPathProblem(const std::wstring& path)
{
    const std::wstring text = driveAbsolutePath(path);
    if (text.empty())
        return L"it is not an absolute path on a drive";
    const std::wstring textProblem = setupPathTextProblem(text);
    if (!textProblem.empty())
        return textProblem;
    const std::wstring folder = setupFolderOf(text);
    if (folder.empty())
        return L"it cannot be resolved to a full path";
    // The minus one leaves out the trailing backslash that setupFolderOf adds.
    if (folder.size() - 1 > kMaxSetupFolderLength)
        return L"it is longer than " + std::to_wstring(kMaxSetupFolderLength) + L" characters";
    ULARGE_INTEGER available, total, free;
    // The first three characters are the root "D:\"; a missing or unready drive is reported before
    // any folder on it is looked at.
    if (GetDiskFreeSpaceExW(folder.substr(0, 3).c_str(), &available, &total, &free) != 1)
        return L"its drive does not answer";
    if (isProtectedFolder(folder))
        return L"it is a protected system or user folder, or holds one";
    // The folder itself, or its nearest existing parent, must be a folder this process can add to.
    // Attributes are asked without the trailing backslash, which a file would not answer to.
    const auto attributesOf = [](const std::wstring& folderPath) {
        return GetFileAttributesW(folderPath.size() > 3 ? folderPath.substr(0, folderPath.size() - 1).c_str()
                                                        : folderPath.c_str());
    };
    std::wstring existing = folder;
    DWORD attributes = attributesOf(existing);
    // Climbs until something answers: for a missing "D:\new\sub\" it tries "D:\new\" and then
    // "D:\"; past the root parentFolder gives empty.
    while (attributes == INVALID_FILE_ATTRIBUTES) {
        existing = parentFolder(existing);
        if (existing.empty())
            return L"none of its folders can be read";
        attributes = attributesOf(existing);
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return L"the file " + existing.substr(0, existing.size() - 1) + L" stands in its way";
    // Asking for add-file and add-subfolder access lets the system's own access check decide;
    // backup semantics is needed to open a folder at all, and the handle closes when it goes out
    // of scope.
    UniqueFileHandle handle(CreateFileW(existing.c_str(), FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle)
        return L"files cannot be created in " + existing + L" (error " + std::to_wstring(GetLastError()) + L")";
    return {};
}

bool isValidSetupPath(const std::wstring& path)
{
    return setupPathProblem(path).empty();
}

double getFreeSpaceMB(const std::wstring& path)
{
    // Blanks before the drive letter are dropped, as the validity check and the install do: the
    // drive is the one the files would go to.
    const std::wstring absolute = driveAbsolutePath(path);
    // Without a drive-absolute form the first three characters of the raw path are used as the
    // root.
    const std::wstring root = (absolute.empty() ? path : absolute).substr(0, 3);
    ULARGE_INTEGER available, total, free;
    if (root.empty() || !GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free))
        return 0.0;
    // 1048576 is 1024 times 1024, so the bytes become megabytes.
    return static_cast<double>(available.QuadPart) / 1048576.0;
}

void forEachFolderEntry(const std::wstring& folder,
                        const std::function<void(const std::wstring& path, const WIN32_FIND_DATAW& entry)>& visit)
{
    if (folder.empty())
        return;
    // With the backslash ensured, "C:\x" and "C:\x\" give the same child paths.
    const std::wstring base = withBackslash(folder);
    WIN32_FIND_DATAW data;
    UniqueFindHandle find(FindFirstFileW((base + L"*.*").c_str(), &data));
    if (!find)
        return;
    do {
        const std::wstring name = data.cFileName;
        // Skipping "." and ".." keeps the recursion in deleteFolderContents from visiting the
        // folder itself or its parent.
        if (name != L"." && name != L"..")
            visit(base + name, data);
    } while (FindNextFileW(find.get(), &data));
}

bool folderHoldsAnything(const std::wstring& folder)
{
    bool any = false;
    // The listing runs to its end even after the first entry has set any.
    forEachFolderEntry(folder, [&any](const std::wstring&, const WIN32_FIND_DATAW&) { any = true; });
    return any;
}

void deleteFolderContents(const std::wstring& folder, const DeletionReport& report,
                          const std::function<bool()>& stopped)
{
    forEachFolderEntry(folder, [&](const std::wstring& child, const WIN32_FIND_DATAW& data) {
        // Once stopped answers true, each remaining entry returns here without deleting; nested
        // calls ask again at each of their own entries.
        if (stopped && stopped())
            return;
        bool removed = false;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A directory link is not entered, so RemoveDirectoryW removes only the link and
            // leaves its target alone.
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                deleteFolderContents(child, report, stopped);
            // A folder that still holds an undeleted file cannot be removed and is reported with
            // removed false.
            removed = RemoveDirectoryW(child.c_str()) != FALSE;
        } else {
            removed = DeleteFileW(child.c_str()) != FALSE;
        }
        if (report)
            report(child, removed);
    });
}

namespace {
// Carries both the criteria and the result through the LPARAM of EnumWindows.
struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId)
        return TRUE;
    // Window class names are at most 256 characters, so this buffer holds any of them.
    wchar_t name[261] = {};
    GetClassNameW(window, name, 261);
    if (wcscmp(name, search->className) != 0)
        return TRUE;
    search->found = window;
    // Returning FALSE ends the enumeration at the first match.
    return FALSE;
}
} // namespace

HWND findProcessWindow(DWORD processId, const wchar_t* className)
{
    // A null className is compared as the empty string.
    WindowSearch search{processId, className ? className : L"", nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
