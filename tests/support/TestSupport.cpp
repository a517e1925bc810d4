/*
 * Gives tests disposable resources and ways to run the built programs. Temp folders and registry
 * keys get names made unique by process id, tick count and a shared counter, and are removed by
 * their destructors. The file helpers read and write raw bytes; readUtf16File, LogWatch and
 * lastLogMessage build on readFile to inspect UTF-16 logs. RunningProgram owns one child process,
 * and runProgram wraps it, so a child that outlives the timeout is killed by the destructor.
 */
#include "TestSupport.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

#include "Paths.h"
#include "ProcessList.h"

namespace test {

std::wstring binFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    // With no backslash in the path, find_last_of gives npos, and npos + 1 wraps to 0, so the
    // result is empty.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

namespace {
// Shared by every uniqueName call, so two names made in the same tick by one process still differ.
std::atomic<int> g_counter{0};

std::wstring uniqueName(const wchar_t* tag)
{
    return std::wstring(tag) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++g_counter);
}
} // namespace

TempFolder::TempFolder(const wchar_t* tag)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The trailing backslash lets callers append file names directly, as operator/ does;
    // SHCreateDirectory also creates the zorvi-tests parent on first use.
    m_path = std::wstring(temp) + L"zorvi-tests\\" + uniqueName(tag) + L"\\";
    SHCreateDirectory(nullptr, m_path.c_str());
}

TempFolder::~TempFolder()
{
    removeTree(m_path);
}

TestRegistryKey::TestRegistryKey() : m_subKey(L"Software\\ZorviTests\\" + uniqueName(L"key"))
{
    RegCreateKeyExW(HKEY_CURRENT_USER, m_subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, m_key.put(),
                    nullptr);
}

TestRegistryKey::~TestRegistryKey()
{
    // The object's handle is closed before the subtree is deleted by name, so no handle of this
    // object still refers to the key.
    m_key.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, m_subKey.c_str());
}

void removeTree(const std::wstring& path)
{
    std::wstring base = path;
    // Trailing backslashes are stripped so the search pattern and child paths built below get a
    // single separator.
    while (!base.empty() && base.back() == L'\\')
        base.pop_back();
    const DWORD attributes = GetFileAttributesW(base.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    // The read-only bit is cleared first because DeleteFileW fails on a read-only file.
    SetFileAttributesW(base.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW(base.c_str());
        return;
    }
    // A reparse point such as a junction is not descended into, so only the link itself is removed
    // below and its target's contents stay.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((base + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                if (name != L"." && name != L"..")
                    removeTree(base + L"\\" + name);
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
    }
    RemoveDirectoryW(base.c_str());
}

bool fileExists(const std::wstring& path)
{
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(const std::wstring& path)
{
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string readFile(const std::wstring& path)
{
    // Opened with every share mode so a file that another process still writes can be read.
    UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    std::string bytes;
    if (!file)
        return bytes;
    char buffer[65536];
    DWORD read = 0;
    // Reads 64 KiB at a time until a read returns zero bytes or fails; a missing file yields an
    // empty string.
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    return bytes;
}

bool writeFile(const std::wstring& path, const std::string& bytes)
{
    // CREATE_ALWAYS truncates an existing file; success needs every byte written.
    UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool makeFile(const std::wstring& path, const std::string& bytes)
{
    // The folder is everything before the last backslash; a failure here, such as an existing
    // folder, is ignored and writeFile decides the result.
    SHCreateDirectoryExW(nullptr, path.substr(0, path.find_last_of(L'\\')).c_str(), nullptr);
    return writeFile(path, bytes);
}

std::wstring missingDrive()
{
    const DWORD drives = GetLogicalDrives();
    // Only letters Q to Y are tried; bit 0 of GetLogicalDrives is A, so Q tests bit 16.
    for (wchar_t letter = L'Q'; letter <= L'Y'; ++letter)
        if (!(drives & (1u << (letter - L'A'))))
            return std::wstring(1, letter) + L":\\";
    return L"";
}

std::wstring readUtf16File(const std::wstring& path)
{
    const std::string bytes = readFile(path);
    // Only the little-endian mark FF FE is skipped; without it the bytes are read as UTF-16 LE
    // from the start.
    size_t start = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                           static_cast<unsigned char>(bytes[1]) == 0xFE
                       ? 2
                       : 0;
    // Integer halving drops an odd trailing byte: 7 bytes after the mark give 3 characters.
    std::wstring text((bytes.size() - start) / 2, L'\0');
    memcpy(text.data(), bytes.data() + start, text.size() * 2);
    return text;
}

namespace {
// Depth-first walk where folder is the absolute path ending in a backslash and prefix the same
// path relative to the start, so b.txt in sub comes out as sub\b.txt.
void collect(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>* out)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            collect(folder + name + L"\\", prefix + name + L"\\", out);
        else
            out->push_back(prefix + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}
} // namespace

std::vector<std::wstring> listFiles(const std::wstring& folder)
{
    std::vector<std::wstring> files;
    std::wstring base = folder;
    // An empty folder stays empty, so collect searches the pattern * in the current folder.
    if (!base.empty() && base.back() != L'\\')
        base += L'\\';
    collect(base, L"", &files);
    std::sort(files.begin(), files.end());
    return files;
}

RunningProgram::RunningProgram(const std::wstring& program, const std::wstring& arguments)
{
    // The program is quoted so a path with spaces stays one argument; arguments are appended
    // unquoted.
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // null standard handles
    PROCESS_INFORMATION info = {};
    // CreateProcessW needs a writable command-line buffer, hence data() on a non-const string;
    // handles are not inherited.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        m_startError = GetLastError();
        return;
    }
    CloseHandle(info.hThread);
    m_process.reset(info.hProcess);
    m_id = info.dwProcessId;
}

RunningProgram::~RunningProgram()
{
    if (running()) {
        TerminateProcess(m_process.get(), 1);
        // Waits up to 5 s so the killed process has normally exited before the destructor returns.
        WaitForSingleObject(m_process.get(), 5000);
    }
}

bool RunningProgram::running() const
{
    return m_process && WaitForSingleObject(m_process.get(), 0) == WAIT_TIMEOUT;
}

int RunningProgram::waitExit(DWORD timeoutMs) const
{
    if (!m_process)
        return kStillRunning;
    // The deadline is kept on the tick count: a wait that reports its timeout before the deadline
    // has come (seen under Wine, rarely, after a second or two of a two-minute wait) waits on for
    // the rest, and says so.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    DWORD waited = WAIT_TIMEOUT;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        // left is recomputed each round: with a 120000 ms timeout and a wait returning after 2000
        // ms, the next wait gets about 118000 ms.
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        waited = WaitForSingleObject(m_process.get(), left);
        const ULONGLONG after = GetTickCount64();
        if (waited != WAIT_TIMEOUT || after >= deadline)
            break;
        std::fprintf(stderr, "waiting for process %lu: the wait timed out %llu ms before its deadline; waiting on\n",
                     static_cast<unsigned long>(m_id), static_cast<unsigned long long>(deadline - after));
    }
    if (waited != WAIT_OBJECT_0) {
        // Anything but the deadline is a fault of the wait itself, which the caller's "still
        // runs" would hide.
        if (waited != WAIT_TIMEOUT)
            ADD_FAILURE() << "waiting for process " << m_id << " returned " << waited << " (error " << GetLastError()
                          << ")";
        return kStillRunning;
    }
    DWORD code = 0;
    GetExitCodeProcess(m_process.get(), &code);
    return static_cast<int>(code);
}

bool RunningProgram::waitForFile(const std::wstring& file, DWORD timeoutMs) const
{
    for (DWORD waited = 0; waited < timeoutMs; waited += 20) {
        if (fileExists(file))
            return true;
        Sleep(20);
    }
    return fileExists(file);
}

ProcessResult runProgram(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMs)
{
    ProcessResult result;
    RunningProgram run(program, arguments);
    result.started = run.started();
    result.startError = run.startError();
    if (!result.started)
        return result;
    // If the program does not end in time, run's destructor kills it as this function returns, and
    // exitCode stays 0.
    const int code = run.waitExit(timeoutMs);
    result.finished = code != RunningProgram::kStillRunning;
    result.exitCode = result.finished ? code : 0;
    return result;
}

std::wstring knownFolderPath(const GUID& id)
{
    wchar_t* path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path)
        result = path;
    CoTaskMemFree(path);
    return result;
}

// m_start is the character count the log already holds, so text() returns only what is written
// afterwards.
LogWatch::LogWatch(const wchar_t* fileName)
    : m_path(getDataFolder() + L"setup\\" + fileName), m_start(readUtf16File(m_path).size())
{
}

std::wstring LogWatch::text() const
{
    const std::wstring all = readUtf16File(m_path);
    // A log now shorter than m_start, such as one recreated, gives an empty string.
    return m_start < all.size() ? all.substr(m_start) : std::wstring();
}

std::wstring lastLogMessage(const std::wstring& text)
{
    // Example: "a\r\n[t] b\r\n" drops its final line end, finds the previous one, keeps "[t] b"
    // and returns "b".
    if (text.size() < 2 || text.compare(text.size() - 2, 2, L"\r\n") != 0)
        return {};
    const std::wstring body = text.substr(0, text.size() - 2);
    const size_t previous = body.rfind(L"\r\n");
    const std::wstring line = previous == std::wstring::npos ? body : body.substr(previous + 2);
    const size_t stamp = line.find(L"] ");
    return stamp == std::wstring::npos ? line : line.substr(stamp + 2);
}

std::vector<std::wstring> folderFingerprint(const std::wstring& folder)
{
    std::vector<std::wstring> lines;
    const std::wstring base = folder.empty() || folder.back() == L'\\' ? folder : folder + L"\\";
    for (const std::wstring& file : listFiles(base)) {
        const std::string bytes = readFile(base + file);
        // Each line is the relative path, byte count and std::hash of the bytes, separated by
        // tabs.
        lines.push_back(file + L"\t" + std::to_wstring(bytes.size()) + L"\t" +
                        std::to_wstring(std::hash<std::string>{}(bytes)));
    }
    return lines;
}

bool anyProcessBelow(const std::wstring& folder)
{
    bool found = false;
    forEachProcess([&](const PROCESSENTRY32W& process) {
        const std::wstring program = processImagePath(process.th32ProcessID);
        // A match needs a strictly longer image path whose first folder.size() characters equal
        // folder, ignoring case.
        found = program.size() > folder.size() &&
                CompareStringOrdinal(program.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                                     static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
        // Each call overwrites found with its own test and returns false after a match.
        return !found;
    });
    return found;
}

std::wstring quoted(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

bool waitUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        // done is tried before the deadline check, so it runs at least once even with a timeout of
        // 0.
        if (done())
            return true;
        if (GetTickCount64() >= end)
            return false;
        Sleep(50);
    }
}

} // namespace test
