/*
 * Reads and writes the install record and asks the registry and the file system whether a folder
 * holds an installation. readInstallRecord and writeInstallRecord share one format: a header line,
 * then one UTF-8 entry per CRLF-ended line, at the path that installRecordPath builds.
 * registeredInstallFolders reads three registry values through registryString. isInstallation
 * combines the record, those values and the rollback journal of CInstallTransaction.
 * holdsPreviousInstallation and holdsOtherFiles look only at the record and at files that the
 * client leaves behind.
 */
#include "InstallRecord.h"

#include <algorithm>

#include "InstallTransaction.h"
#include "PathNames.h"
#include "Paths.h"
#include "SetupLog.h"
#include "Text.h"
#include "UniqueResource.h"

namespace {

// The first line must equal this exactly once a trailing carriage return is removed;
// writeInstallRecord writes it first.
constexpr char kRecordHeader[] = "Zorvi install record 1";
// A record larger than this is no record of ours.
constexpr LONGLONG kMaxRecordBytes = 16 * 1024 * 1024;

// Gives empty text when the key cannot be opened for reading, just as registryString does for a
// missing value or one that is not a string.
std::wstring registryText(HKEY root, const wchar_t* subKey, const wchar_t* name)
{
    UniqueRegKey key;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return {};
    return registryString(key.get(), name);
}

} // namespace

std::wstring registryString(HKEY key, const wchar_t* name)
{
    DWORD type = 0;
    DWORD bytes = 0;
    // The first query asks only for the type and the size in bytes. Other types, empty values and
    // values over 65536 bytes give empty text.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || bytes == 0 || bytes > 65536)
        return {};
    // One character more than the value holds, zero-filled, so the text is terminated even when
    // the stored value lacks a terminator. For example, 10 bytes give 6 characters.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) != ERROR_SUCCESS)
        return {};
    // Cuts at the first terminator, which drops the stored terminator and the spare zero
    // character.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

std::wstring installRecordPath(const std::wstring& installFolder)
{
    return withBackslash(installFolder) + kInstallRecordName;
}

bool readInstallRecord(const std::wstring& installFolder, std::vector<std::wstring>* entries)
{
    const std::wstring file = installRecordPath(installFolder);
    UniqueFileHandle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle)
        return false;
    LARGE_INTEGER size = {};
    // The size is checked before the buffer is allocated, so a large file is refused without
    // reading it.
    if (!GetFileSizeEx(handle.get(), &size) || size.QuadPart > kMaxRecordBytes) {
        logPrint(L"readInstallRecord, %ls cannot be read or is too large.", file.c_str());
        return false;
    }
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file skips the read and is then refused below, because it has no header line.
    if (!bytes.empty() && (!ReadFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size())) {
        logPrint(L"readInstallRecord, %ls cannot be read, last error is %d.", file.c_str(),
                 static_cast<int>(GetLastError()));
        return false;
    }
    std::vector<std::wstring> result;
    // Stays true until the first line has been checked. If the file has no line at all, it is
    // still true at the end and the file is refused.
    bool header = true;
    size_t start = 0;
    // Lines end at "\n", and a last line without one still counts. For example, the header, then
    // "a\" and "b" give one folder entry and one file entry.
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (header) {
            if (line != kRecordHeader) {
                logPrint(L"readInstallRecord, %ls is not an install record.", file.c_str());
                return false;
            }
            header = false;
            continue;
        }
        if (line.empty())
            continue;
        const std::wstring entry = multiByteToWide(line.data(), static_cast<int>(line.size()), CP_UTF8);
        // Only the safety check sees a folder entry without its trailing backslash; the entry is
        // stored with it.
        const bool folder = !entry.empty() && entry.back() == L'\\';
        if (!isSafeRelativePath(folder ? entry.substr(0, entry.size() - 1) : entry)) {
            logPrint(L"readInstallRecord, the entry %ls would leave the install folder, skipped.", entry.c_str());
            continue;
        }
        result.push_back(entry);
    }
    if (header) {
        logPrint(L"readInstallRecord, %ls is not an install record.", file.c_str());
        return false;
    }
    *entries = std::move(result);
    return true;
}

bool writeInstallRecord(const std::wstring& installFolder, std::vector<std::wstring> entries)
{
    // Sorting and then removing adjacent duplicates leaves each entry once. The comparison is
    // exact, so entries that differ only in letter case both stay.
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    std::string text = std::string(kRecordHeader) + "\r\n";
    for (const std::wstring& entry : entries)
        text += wideToMultiByte(entry.c_str(), static_cast<int>(entry.size()), CP_UTF8) + "\r\n";

    const std::wstring file = installRecordPath(installFolder);
    const std::wstring temporary = file + L".new";
    bool written = false;
    {
        // The file is opened without sharing and closed when this block ends, before the move
        // renames it.
        UniqueFileHandle handle(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD done = 0;
        // The data is flushed to disk before the rename makes it the record, so the record is
        // replaced only by a complete file.
        written = handle && WriteFile(handle.get(), text.data(), static_cast<DWORD>(text.size()), &done, nullptr) &&
                  done == text.size() && FlushFileBuffers(handle.get());
    }
    if (written)
        written = MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!written) {
        logPrint(L"writeInstallRecord, %ls cannot be written, last error is %d.", file.c_str(),
                 static_cast<int>(GetLastError()));
        // The temporary file is removed on any failure; the old record was never opened for
        // writing.
        DeleteFileW(temporary.c_str());
        return false;
    }
    logPrint(L"writeInstallRecord, %ls records %d entries.", file.c_str(), static_cast<int>(entries.size()));
    return true;
}

std::vector<std::wstring> registeredInstallFolders()
{
    std::vector<std::wstring> folders;
    // An absent value reads as empty, and blank values are skipped. Values are kept as stored,
    // untrimmed.
    for (const std::wstring& folder : {registryText(HKEY_CURRENT_USER, kUninstallEntryKey, L"InstallLocation"),
                                       registryText(HKEY_CURRENT_USER, kZorviRegistryKey, L"RootPath"),
                                       registryText(HKEY_CURRENT_USER, kZorviRegistryKey, L"InstallDir")})
        if (!trimBlanks(folder).empty())
            folders.push_back(folder);
    return folders;
}

bool isRegisteredInstallFolder(const std::wstring& folder)
{
    const std::vector<std::wstring> folders = registeredInstallFolders();
    return std::any_of(folders.begin(), folders.end(),
                       [&](const std::wstring& registered) { return samePath(registered, folder); });
}

bool isInstallation(const std::wstring& folder)
{
    std::vector<std::wstring> entries;
    // begin creates this journal and a successful commit or rollback deletes it, so it exists only
    // while an installation into the folder is under way or after one was interrupted.
    const std::wstring journal = CInstallTransaction::rollbackFolder(withBackslash(folder)) + L"journal.txt";
    return readInstallRecord(folder, &entries) || isRegisteredInstallFolder(folder) ||
           GetFileAttributesW(journal.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool holdsPreviousInstallation(const std::wstring& installPath)
{
    // Not isInstallation: the journal of the installation under way does not count, and neither does
    // a registry value alone (an installation made before records has its client program).
    std::vector<std::wstring> record;
    if (readInstallRecord(installPath, &record))
        return true;
    const std::wstring base = withBackslash(installPath);
    for (const wchar_t* name : {L"Zorvi.exe", L"Launcher.xml"}) {
        const DWORD attributes = GetFileAttributesW((base + name).c_str());
        // A folder that merely carries one of these names does not count.
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return true;
    }
    return false;
}

bool holdsOtherFiles(const std::wstring& folder)
{
    // An empty name, or a folder that holds a previous installation, gives false whatever else the
    // folder holds.
    return !folder.empty() && !holdsPreviousInstallation(folder) && folderHoldsAnything(folder);
}
