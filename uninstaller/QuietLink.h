#pragma once
// The two ends of a quiet uninstallation. The quiet uninstaller runs from the install folder, so
// its copy does the removal; the uninstaller waits for the copy's result and returns it as its own
// exit code. The copy inherits exactly two handles, named on its command line: the write end of a
// pipe on which it reports its result ("-notify"), and a handle to the uninstaller ("-parent"),
// for whose end it waits before it removes the uninstaller's own program file and the folder.

#include <windows.h>

#include <string>
#include <vector>

#include "UniqueResource.h"

// The uninstaller's end.
class CQuietCopyStarter {
public:
    CQuietCopyStarter() = default;
    CQuietCopyStarter(const CQuietCopyStarter&) = delete;
    CQuietCopyStarter& operator=(const CQuietCopyStarter&) = delete;

    // Starts program (as application name) with parameters followed by the two switches as its
    // whole command line, in the caller's environment and current folder, handing it only the two
    // handles. False, logged, when the pipe or the process cannot be made.
    bool start(const std::wstring& program, const std::wstring& parameters);
    // After a successful start: waits without time limit for the copy's report. False, logged,
    // when the copy ended without one.
    bool waitForResult(int* code);

private:
    UniqueHandle m_read;
};

// The copy's end.
class CQuietParentLink {
public:
    // The handles that "-notify" and "-parent" of the command line name; each is left out when it
    // is missing or is no pipe or no process.
    explicit CQuietParentLink(const std::vector<std::wstring>& tokens);
    CQuietParentLink(const CQuietParentLink&) = delete;
    CQuietParentLink& operator=(const CQuietParentLink&) = delete;

    bool hasParent() const { return m_parent.valid(); }
    // The uninstaller's process id and program file; 0 and empty without a parent.
    DWORD parentId() const { return m_parentId; }
    const std::wstring& parentProgram() const { return m_parentProgram; }

    // Sends the result once and closes the pipe; the uninstaller then returns it. Nothing without
    // a pipe or after the first call.
    void report(int code);
    // Waits at most timeoutMs for the uninstaller to end; true when it has ended (or there is none).
    bool waitForParentEnd(DWORD timeoutMs) const;

private:
    UniqueHandle m_notify;
    UniqueHandle m_parent;
    DWORD m_parentId = 0;
    std::wstring m_parentProgram;
};
