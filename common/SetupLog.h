#pragma once
// The setup log: one UTF-16 LE text file per program in the user's application-data folder
// ("<AppData>\tenvale\zorvi\setup\"), appended to across runs and restarted with a fresh
// byte-order mark once it has grown past 1 MiB. Every entry is one line
// "[yyyy-mm-dd hh:mm:ss] message\r\n" written with a single WriteFile call.
//
// The log never reports failures: when the folder or the file cannot be made, an entry is
// dropped and the next entry tries again. Each entry is appended at the file's current end, so
// several processes may log into the same file (the uninstaller and its copy do) without
// overwriting each other's lines.
//
// A writer waits at most kLockDeadlineMs for the log's lock. When a thread that hangs holds it
// (one stuck in a system call while it writes), the line is appended through a handle of its own
// to the file last opened, and later lines do so at once while the lock stays taken: logging never
// blocks a thread for good.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "LogPrint.h"
#include "UniqueResource.h"

class CSetupLog {
public:
    static constexpr unsigned long long kMaxAppendSize = 1048576;  // larger files restart
    static constexpr int kLineCapacity = 2048;                     // wide characters, terminator included
    static constexpr unsigned kLockDeadlineMs = 2000;

    CSetupLog();                                    // "<AppData>\tenvale\zorvi\setup\setupV2.log"
    explicit CSetupLog(const std::wstring& folder); // any folder ending in a backslash

    // Log file = log folder + name. Takes effect with the next entry.
    void setFileName(const wchar_t* name);
    // Log file = path (made absolute against the current folder), its folder created with its
    // parents, opened at once. False, with the reason in *problem, when it cannot be opened for
    // appending: a full path of MAX_PATH characters or more, a device ("NUL", "COM1", "\\.\..."),
    // a folder in its place, an existing file that is no UTF-16 log (neither empty nor starting with
    // the byte-order mark FF FE, or of an odd size), a folder that cannot be made, no access. Then
    // the log file stays the one it was, and the folders made for it are removed again.
    bool useFile(const std::wstring& path, std::wstring* problem);
    // Whether useFile chose the file.
    bool usesOwnFile() const { return m_ownFile; }
    void write(const wchar_t* message);
    // Takes the log's lock as a writer does and keeps it until the returned lock goes: a test's
    // stand-in for a thread that hangs while it writes.
    std::unique_lock<std::timed_mutex> holdLock();

    const std::wstring& folder() const { return m_folder; }
    const std::wstring& filePath() const { return m_logPath; }

    // "[yyyy-mm-dd hh:mm:ss] message\r\n", cut to kLineCapacity - 1 characters with the line end kept.
    static std::wstring formatLine(const SYSTEMTIME& time, const wchar_t* message);

private:
    // Takes the lock within kLockDeadlineMs (at once while an earlier wait has failed and the lock
    // is still taken); false when it stays taken.
    bool lockWithDeadline(std::unique_lock<std::timed_mutex>& guard);
    // Appends the line to the file last opened through a handle of its own, without the lock.
    void writeBeside(const std::wstring& line);
    bool ensureOpen();
    // Opens m_currentPath for appending: a new, empty or oversized file first gets the mark.
    bool openForAppending();

    std::timed_mutex m_lock;
    std::atomic<bool> m_lockStuck{false};
    std::shared_ptr<const std::wstring> m_openedPath;  // read and written with std::atomic_load/store
    UniqueFileHandle m_file;
    std::wstring m_currentPath;  // path of the open file
    bool m_opened = false;
    bool m_ownFile = false;
    std::wstring m_logPath;
    std::wstring m_folder;
};

// The process-wide log.
CSetupLog& setupLog();
void logSetFileName(const wchar_t* name);
// logPrint (LogPrint.h) writes an entry; messages longer than 2047 characters are cut.

// The "-log <file>" switch of a command line: the process-wide log moves to that file. Returns the
// line to log after the start banner when the switch names no usable file (the log then stays
// where it was); empty otherwise, also when there is no such switch.
std::wstring logUseCommandLineFile(const wchar_t* commandLine);
// "startup, <n> ms after the process began: <step>.": where the time goes until a program's first
// window can be used.
void logStartupStep(const wchar_t* step);
// The last line of every run: "RESULT code=<exit code> meaning=<meaning>", meaning one word of
// lower-case letters and hyphens.
void logResult(int exitCode, const wchar_t* meaning);
