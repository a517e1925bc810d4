#pragma once
// Helpers for tests that run under Wine: fresh folders, private registry keys, files as bytes and
// running the built programs.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "UniqueResource.h"

namespace test {

// Folder of the running test program (the build's bin folder), ending in a backslash.
std::wstring binFolder();
// A new, empty folder below %TEMP%, ending in a backslash; removed with its contents on destruction.
class TempFolder {
public:
    explicit TempFolder(const wchar_t* tag = L"t");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::wstring& path() const { return m_path; }
    std::wstring operator/(const std::wstring& name) const { return m_path + name; }

private:
    std::wstring m_path;
};

// A private key below HKCU\Software\ZorviTests, deleted with its subkeys on destruction.
class TestRegistryKey {
public:
    TestRegistryKey();
    ~TestRegistryKey();
    TestRegistryKey(const TestRegistryKey&) = delete;
    TestRegistryKey& operator=(const TestRegistryKey&) = delete;
    HKEY get() const { return m_key.get(); }

private:
    std::wstring m_subKey;
    UniqueRegKey m_key;
};

void removeTree(const std::wstring& path);
bool fileExists(const std::wstring& path);
bool folderExists(const std::wstring& path);
std::string readFile(const std::wstring& path);
bool writeFile(const std::wstring& path, const std::string& bytes);
// writeFile after creating the file's folder with its parents.
bool makeFile(const std::wstring& path, const std::string& bytes = "x");
// The path of a known folder (FOLDERID_...) without verifying it exists; empty when it has none.
std::wstring knownFolderPath(const GUID& id);
// A drive root ("Q:\\") that this machine does not have; empty when every letter is taken.
std::wstring missingDrive();
// UTF-16 LE text of a file, byte-order mark dropped.
std::wstring readUtf16File(const std::wstring& path);
// Every file below folder, as paths relative to it, sorted.
std::vector<std::wstring> listFiles(const std::wstring& folder);

// The text a log of the data folder's "setup" folder ("setupV2.log", "unistV2.log") gained since
// construction.
class LogWatch {
public:
    explicit LogWatch(const wchar_t* fileName);
    std::wstring text() const;

private:
    std::wstring m_path;
    size_t m_start;
};

// The message of a log text's last line (lines are "[yyyy-mm-dd hh:mm:ss] message\r\n"), without
// its time stamp; empty when the text holds no complete line.
std::wstring lastLogMessage(const std::wstring& text);

// One line for every file below folder: its path relative to the folder, its size and a hash of its
// bytes, sorted; for before-and-after comparisons that print readably.
std::vector<std::wstring> folderFingerprint(const std::wstring& folder);

// A program started and owned by the test, with no standard handles of the test's (a program that
// outlives its test must not keep the test runner's output open); killed on destruction if it
// still runs.
class RunningProgram {
public:
    explicit RunningProgram(const std::wstring& program, const std::wstring& arguments = L"");
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return m_process.valid(); }
    // CreateProcessW's last error when the program did not start; 0 otherwise.
    DWORD startError() const { return m_startError; }
    DWORD id() const { return m_id; }
    HANDLE handle() const { return m_process.get(); }
    bool running() const;
    bool endsWithin(DWORD timeoutMs) const { return waitExit(timeoutMs) != kStillRunning; }
    // Exit code once ended within timeoutMs; kStillRunning while it still runs.
    static constexpr int kStillRunning = -1000000;
    int waitExit(DWORD timeoutMs) const;
    // Waits at most timeoutMs for the file to appear (a stub's sign that it is up).
    bool waitForFile(const std::wstring& file, DWORD timeoutMs) const;

private:
    UniqueHandle m_process;
    DWORD m_id = 0;
    DWORD m_startError = 0;
};

struct ProcessResult {
    bool started = false;
    DWORD startError = 0;  // CreateProcessW's last error when not started
    bool finished = false;  // false: killed after the timeout
    int exitCode = 0;
};
// Runs program with the command line "\"program\" arguments" and waits at most timeoutMs.
ProcessResult runProgram(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMs = 60000);

// True while a process runs whose program lies below folder (a path ending in a backslash; any
// letter case).
bool anyProcessBelow(const std::wstring& folder);

// The text in double quotes, as one argument of a command line.
std::wstring quoted(const std::wstring& text);
// Calls done every 50 ms until it is true (true) or timeoutMs have passed (false).
bool waitUntil(const std::function<bool()>& done, DWORD timeoutMs);

} // namespace test
