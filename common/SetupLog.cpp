/*
 * Runs the process-wide setup log, which appends one line per entry. logPrint formats a message
 * into a bounded buffer, and write stamps it with local time through formatLine. write then takes
 * m_lock with a deadline and lets ensureOpen reopen the file whenever m_logPath no longer matches
 * m_currentPath. The line goes out through an append-only handle. When the lock cannot be taken,
 * writeBeside appends through m_openedPath, the path of the last file that opened, published
 * atomically so it can be read without the lock. setFileName and useFile change m_logPath under
 * the same lock; useFile checks the path first and puts back the old path and any folders it made
 * when opening fails.
 */
#include "SetupLog.h"

#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "CommandLine.h"
#include "PathNames.h"

namespace {

std::wstring defaultLogFolder()
{
    // Zero-filled, so the returned text ends at the folder even if the call writes nothing.
    wchar_t appData[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE);
    // Ends in a backslash, so the constructor can append the file name directly.
    return std::wstring(appData) + L"\\tenvale\\zorvi\\setup\\";
}

void createFolder(const std::wstring& folder)
{
    // An empty folder is skipped. SHCreateDirectory also creates missing parents, and its result
    // is ignored: a folder that cannot be made shows only when the file fails to open.
    if (!folder.empty())
        SHCreateDirectory(nullptr, folder.c_str());
}

// The folder part of a file path, ending in a backslash; empty when there is none.
std::wstring folderOf(const std::wstring& path)
{
    // For example, "C:\logs\a.log" gives "C:\logs\", and "a.log" gives an empty string.
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring fullPathOf(const std::wstring& path)
{
    // A call with no buffer returns the size needed, terminator included. The second call returns
    // the characters copied without it, so a value at or above the buffer size means the path did
    // not fit.
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::vector<wchar_t> buffer(size + 1, L'\0');
    const DWORD used = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    return used == 0 || used >= buffer.size() ? std::wstring() : std::wstring(buffer.data(), used);
}

// The file counts as existing when a search finds it, it is no directory and its last-write time
// gives a valid MS-DOS date or time.
bool logFileExists(const std::wstring& path)
{
    WIN32_FIND_DATAW data;
    UniqueFindHandle find(FindFirstFileW(path.c_str(), &data));
    if (!find || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    FILETIME local;
    // Both start at 0xFFFF. If FileTimeToLocalFileTime fails they keep that value, and the file
    // counts as missing.
    WORD dosDate = 0xFFFF;
    WORD dosTime = 0xFFFF;
    if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local))
        FileTimeToDosDateTime(&local, &dosDate, &dosTime);
    return dosDate != 0xFFFF || dosTime != 0xFFFF;
}

// Whether the path names a device: a "\\.\" or "\\?\" path (the full path of "NUL" or "COM1" is
// "\\.\NUL", "\\.\COM1"), or one of its names that Windows reads as a device ("C:\logs\nul.txt").
bool namesDevice(const std::wstring& full)
{
    // Only the first four characters are compared, so shorter paths simply fail to match.
    if (full.compare(0, 4, L"\\\\.\\") == 0 || full.compare(0, 4, L"\\\\?\\") == 0)
        return true;
    size_t start = 0;
    while (start < full.size()) {
        // Each backslash-separated component is tested on its own. "C:\logs\nul.txt" yields "C:",
        // "logs" and "nul.txt". The last one has no backslash after it, so end becomes
        // full.size().
        const size_t end = std::min(full.find(L'\\', start), full.size());
        if (isReservedDeviceName(full.substr(start, end - start)))
            return true;
        // Skips the backslash. After the last component start passes the end, so an empty trailing
        // component is never tested.
        start = end + 1;
    }
    return false;
}

// Whether an existing file can take UTF-16 lines: empty, or starting with the mark FF FE and of an
// even size. A file that cannot be read counts as one; opening it tells the rest.
bool isUtf16Log(const std::wstring& path)
{
    // Every share mode is granted, so a log another process holds open for writing can still be
    // read.
    UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    // A file that cannot be opened or measured passes; openForAppending reports the real error.
    if (!file || !GetFileSizeEx(file.get(), &size))
        return true;
    if (size.QuadPart == 0)
        return true;
    unsigned char mark[2] = {};
    DWORD read = 0;
    // The odd-size test comes first, so such a file is rejected without reading its mark.
    return size.QuadPart % 2 == 0 && ReadFile(file.get(), mark, sizeof mark, &read, nullptr) && read == 2 &&
           mark[0] == 0xFF && mark[1] == 0xFE;
}

// Creates the missing folders of folder (ending in a backslash) from the top down; returns those it
// made, outermost first.
std::vector<std::wstring> createMissingFolders(const std::wstring& folder)
{
    std::vector<std::wstring> missing;
    std::wstring current = folder;
    // Trailing backslashes go first, so the loop below starts at the innermost folder name.
    while (!current.empty() && current.back() == L'\\')
        current.pop_back();
    // Walks upward while folders are missing, stopping at three characters or fewer so a drive
    // such as "C:" is never queued. For "C:\a\b\" with only "C:\a" present, missing ends as
    // {"C:\a\b"}.
    while (current.size() > 3 && GetFileAttributesW(current.c_str()) == INVALID_FILE_ATTRIBUTES) {
        missing.push_back(current);
        const size_t slash = current.find_last_of(L'\\');
        if (slash == std::wstring::npos)
            break;
        current.erase(slash);
    }
    std::vector<std::wstring> made;
    // Creates outermost first, since a folder needs its parent. Creation stops at the first
    // failure, so made lists only folders this call actually created.
    for (auto it = missing.rbegin(); it != missing.rend() && CreateDirectoryW(it->c_str(), nullptr); ++it)
        made.push_back(*it);
    return made;
}

void removeFolders(const std::vector<std::wstring>& outermostFirst)
{
    // Innermost first, because RemoveDirectoryW removes only empty folders.
    for (auto it = outermostFirst.rbegin(); it != outermostFirst.rend(); ++it)
        RemoveDirectoryW(it->c_str());
}

} // namespace

CSetupLog::CSetupLog() : CSetupLog(defaultLogFolder()) {}

CSetupLog::CSetupLog(const std::wstring& folder) : m_folder(folder)
{
    // The folder is created at construction so the first entry can open the file at once.
    createFolder(m_folder);
    m_logPath = m_folder + L"setupV2.log";
}

void CSetupLog::setFileName(const wchar_t* name)
{
    // Deferred, so lockWithDeadline decides between a timed wait and a single try.
    std::unique_lock<std::timed_mutex> guard(m_lock, std::defer_lock);
    // When the lock stays taken, the new name is dropped.
    if (!lockWithDeadline(guard))
        return;
    // A null name leaves m_logPath equal to the folder itself.
    m_logPath = m_folder + (name ? name : L"");
}

std::wstring CSetupLog::formatLine(const SYSTEMTIME& t, const wchar_t* message)
{
    wchar_t line[kLineCapacity];
    // At most 2047 characters. Microsoft's _snwprintf returns a negative value when the text does
    // not fit.
    int used = _snwprintf(line, kLineCapacity - 1, L"[%4d-%.2d-%.2d %.2d:%.2d:%.2d] ", t.wYear,
                          t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    if (used < 0)
        used = 0;
    std::wstring result(line, static_cast<size_t>(used));
    // Room for the message after the stamp and the two line-end characters. A four-digit year
    // makes the stamp 22 characters, so room is 2047 - 22 - 2 = 2023 and the whole line is 2047
    // characters.
    const size_t room = static_cast<size_t>(kLineCapacity - 1) - result.size() - 2;
    const std::wstring text = message ? message : L"";
    result.append(text, 0, room);
    result += L"\r\n";
    return result;
}

bool CSetupLog::ensureOpen()
{
    // Reopens only after a path change or a failed open, so a failure is retried with each entry.
    if (m_opened && m_currentPath == m_logPath)
        return true;
    // The old handle is closed before the new file is opened.
    m_file.reset();
    m_currentPath = m_logPath;
    m_opened = openForAppending();
    if (m_opened)
        std::atomic_store(&m_openedPath, std::make_shared<const std::wstring>(m_currentPath));
    return m_opened;
}

bool CSetupLog::lockWithDeadline(std::unique_lock<std::timed_mutex>& guard)
{
    // After a timed wait has failed, later callers only try once until someone gets the lock. That
    // spares each entry another 2000 ms wait behind a hung writer.
    const bool taken = m_lockStuck.load() ? guard.try_lock()
                                          : guard.try_lock_for(std::chrono::milliseconds(kLockDeadlineMs));
    // A successful take clears the flag again.
    m_lockStuck.store(!taken);
    return taken;
}

void CSetupLog::writeBeside(const std::wstring& line)
{
    // The snapshot keeps the string alive even if ensureOpen publishes a new one meanwhile.
    const std::shared_ptr<const std::wstring> path = std::atomic_load(&m_openedPath);
    if (!path)
        return;
    // OPEN_EXISTING never creates a file. If it cannot be opened, the line is dropped.
    UniqueFileHandle file(CreateFileW(path->c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file)
        WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
}

std::unique_lock<std::timed_mutex> CSetupLog::holdLock()
{
    // Waits without a deadline, unlike lockWithDeadline.
    return std::unique_lock<std::timed_mutex>(m_lock);
}

bool CSetupLog::openForAppending()
{
    const bool exists = logFileExists(m_currentPath);
    // Only a missing file gets its folder created here. The handle below then uses CREATE_ALWAYS
    // for it and OPEN_EXISTING otherwise.
    if (!exists)
        createFolder(folderOf(m_currentPath));  // the folder may have been unavailable when the log was made
    {
        // Appending or restarting is decided through a handle that may write anywhere.
        UniqueFileHandle file(CreateFileW(m_currentPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, exists ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                          nullptr));
        if (!file)
            return false;
        LARGE_INTEGER size = {};
        GetFileSizeEx(file.get(), &size);
        // A new or empty file, or one larger than kMaxAppendSize (1048577 bytes or more), is cut
        // to zero and given the mark FF FE. A file of exactly 1048576 bytes is still appended to.
        if (size.QuadPart <= 0 || static_cast<unsigned long long>(size.QuadPart) > kMaxAppendSize) {
            SetEndOfFile(file.get());  // the pointer is at the start
            static const unsigned char bom[2] = {0xFF, 0xFE};
            DWORD written = 0;
            WriteFile(file.get(), bom, sizeof bom, &written, nullptr);
        }
    }
    // Entries go through a handle that may only append: every line lands at the end of the file
    // as it is then, whichever process wrote last.
    m_file.reset(CreateFileW(m_currentPath.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // This handle replaces whatever m_file held; the writing handle above is already closed.
    return m_file.valid();
}

bool CSetupLog::useFile(const std::wstring& path, std::wstring* problem)
{
    // Lengths are checked before any path function sees the name.
    const std::wstring full = path.empty() || path.size() >= MAX_PATH ? std::wstring() : fullPathOf(path);
    // The checks below run in order, and the first that applies gives the reason. Devices are
    // caught before attributes are trusted, and folders before the UTF-16 test reads the file.
    std::wstring reason;
    // Read once for the folder and UTF-16 tests. It stays invalid when there is no usable full
    // path.
    const DWORD attributes = full.empty() || full.size() >= MAX_PATH ? INVALID_FILE_ATTRIBUTES
                                                                     : GetFileAttributesW(full.c_str());
    if (path.empty()) {
        reason = L"no file is named";
    } else if (path.size() >= MAX_PATH || full.size() >= MAX_PATH) {
        reason = L"its path is longer than " + std::to_wstring(MAX_PATH - 1) + L" characters";
    } else if (full.empty()) {
        reason = L"it cannot be resolved to a full path";
    } else if (namesDevice(full)) {
        reason = L"it names a device";
    } else if (full.back() == L'\\' || (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
        reason = L"it names a folder";
    } else if (attributes != INVALID_FILE_ATTRIBUTES && !isUtf16Log(full)) {
        reason = L"the existing file is no UTF-16 log: it lacks the byte-order mark or has an odd size";
    } else {
        // Folders are made before the lock is taken, so they are removed on every failure below.
        const std::vector<std::wstring> made = createMissingFolders(folderOf(full));
        std::unique_lock<std::timed_mutex> guard(m_lock, std::defer_lock);
        if (!lockWithDeadline(guard)) {
            reason = L"the log is busy";
        } else {
            // Kept so a failed open leaves the log on its earlier file.
            const std::wstring previous = m_logPath;
            m_logPath = full;
            if (ensureOpen()) {
                // Set only here, so usesOwnFile reports a file that actually opened.
                m_ownFile = true;
                return true;
            }
            // GetLastError is read right after ensureOpen, before other calls can change it.
            reason = L"it cannot be created or opened, last error is " + std::to_wstring(GetLastError());
            // m_currentPath still names the rejected file, so the next entry's ensureOpen reopens
            // the restored one.
            m_logPath = previous;
        }
        removeFolders(made);
    }
    if (problem)
        *problem = reason;
    return false;
}

void CSetupLog::write(const wchar_t* message)
{
    SYSTEMTIME now;
    // The time is read before the lock wait, so the stamp shows when the entry was made.
    GetLocalTime(&now);
    const std::wstring line = formatLine(now, message);

    std::unique_lock<std::timed_mutex> guard(m_lock, std::defer_lock);
    if (!lockWithDeadline(guard)) {
        // The line is not lost while a hung writer holds the lock.
        writeBeside(line);
        return;
    }
    // The entry is dropped, and the next write tries to open the file again.
    if (!ensureOpen())
        return;
    DWORD written = 0;
    // One WriteFile per line on an append-only handle keeps the lines of several processes whole.
    // The length is given in bytes.
    WriteFile(m_file.get(), line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written,
              nullptr);
}

CSetupLog& setupLog()
{
    // Constructed on first use, which C++ makes thread-safe.
    static CSetupLog log;
    return log;
}

void logSetFileName(const wchar_t* name)
{
    setupLog().setFileName(name);
}

void logStartupStep(const wchar_t* step)
{
    // The process's creation time and the clock read here are both in 100-ns units.
    FILETIME created = {};
    FILETIME unused = {};
    FILETIME now = {};
    unsigned long long ms = 0;
    // Only the creation time is used; the other outputs share a scratch variable.
    if (GetProcessTimes(GetCurrentProcess(), &created, &unused, &unused, &unused)) {
        GetSystemTimeAsFileTime(&now);
        const auto ticks = [](const FILETIME& t) {
            // Joins the two 32-bit halves into one count of 100-ns units.
            return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
        };
        // If the clock reads earlier than the creation time, ms stays 0 instead of wrapping.
        // Dividing by 10000 turns 25,000,000 units into 2500 ms.
        if (ticks(now) > ticks(created))
            ms = (ticks(now) - ticks(created)) / 10000;
    }
    logPrint(L"startup, %llu ms after the process began: %ls.", ms, step);
}

void logResult(int exitCode, const wchar_t* meaning)
{
    // A null meaning is logged as "unknown".
    logPrint(L"RESULT code=%d meaning=%ls", exitCode, meaning ? meaning : L"unknown");
}

std::wstring logUseCommandLineFile(const wchar_t* commandLine)
{
    bool present = false;
    // present tells apart a missing switch from one given with an empty or unusable file.
    const std::wstring file = logFileOption(splitCommandLine(commandLine), &present);
    if (!present)
        return {};
    std::wstring problem;
    // An empty return means the switch worked; the caller logs nothing extra.
    if (setupLog().useFile(file, &problem))
        return {};
    return L"CSetupLog::useFile, the log file \"" + file + L"\" given with -log cannot be used (" + problem +
           L"), the log stays here.";
}

void logPrint(const wchar_t* format, ...)
{
    // Same capacity as a log line, so formatLine can cut the message further for its stamp.
    wchar_t message[CSetupLog::kLineCapacity];
    va_list args;
    va_start(args, format);
    // Microsoft's _vsnwprintf returns a negative value and may leave the buffer unterminated when
    // the text does not fit, so the next two steps end it explicitly.
    int used = _vsnwprintf(message, CSetupLog::kLineCapacity - 1, format, args);
    va_end(args);
    message[CSetupLog::kLineCapacity - 1] = L'\0';
    // After truncation the length is whatever fits before the forced terminator, 2047 at most.
    if (used < 0)
        used = static_cast<int>(wcslen(message));
    message[used] = L'\0';
    setupLog().write(message);
}
