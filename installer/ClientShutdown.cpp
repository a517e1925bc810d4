/*
 * Finds the processes running the client executable of one install folder and stops them, and
 * terminates every process started directly from that folder's version subfolder. _isZorviRunning
 * scans the process list for a matching executable name whose image path is the folder's client.
 * _quitZorvi posts the quit message to that process's window and terminates the process if it has
 * not already exited. closeRunningClients alternates the two until no client is found or a round
 * limit is reached; terminateVersionFolderProcesses is a separate single pass.
 */
#include "ClientShutdown.h"

#include "PathNames.h"
#include "Paths.h"
#include "ProcessList.h"
#include "SetupLog.h"
#include "UniqueResource.h"

namespace {

// SYNCHRONIZE lets the handle be waited on, and PROCESS_TERMINATE lets the process be terminated.
constexpr DWORD kProcessAccess = SYNCHRONIZE | PROCESS_TERMINATE;

} // namespace

bool ZorviClientShutdown::_isZorviRunning(DWORD* pid) const
{
    const std::wstring client = m_installPath + L"Zorvi.exe";
    bool found = false;
    forEachProcess([&](const PROCESSENTRY32W& entry) {
        // Names and paths as the file system compares them: "c:\zr\ZORVI.EXE" is the same client.
        if (!equalsIgnoreCase(entry.szExeFile, L"Zorvi.exe") || !samePath(processImagePath(entry.th32ProcessID), client))
            return true;
        if (pid)
            *pid = entry.th32ProcessID;
        found = true;
        // The first match is enough, so the walk ends here; every other path returns true to keep
        // going.
        return false;
    });
    return found;
}

void ZorviClientShutdown::_quitZorvi(DWORD pid) const
{
    if (HWND window = findProcessWindow(pid, kClientWindowClass)) {
        PostMessageW(window, kQuitMessage, 0, 0);
        logPrint(L"ZorviSetupDecompressor::_quitZorvi, post message (WM_APP + 601) to Zorvi for quit.");
    }
    UniqueHandle process(OpenProcess(kProcessAccess, FALSE, pid));
    if (!process) {
        logPrint(L"ZorviSetupDecompressor::_quitZorvi, OpenProcess return NULL, Zorvi already quit.");
        return;
    }
    // A zero timeout only polls, so a client that has not exited at the moment of the check is
    // terminated.
    if (WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
        logPrint(L"ZorviSetupDecompressor::_quitZorvi, WaitForSingleObject time-out, will terminate process.");
        TerminateProcess(process.get(), 0);
        // Let the process leave the snapshot before the caller looks again.
        WaitForSingleObject(process.get(), 5000);
    }
}

void ZorviClientShutdown::closeRunningClients() const
{
    // A client that cannot be terminated (access denied) would be found forever: give up after a
    // bounded number of rounds instead of hanging the installation.
    constexpr int kMaxRounds = 64;
    DWORD pid = 0;
    for (int round = 0; round < kMaxRounds; ++round) {
        if (!_isZorviRunning(&pid))
            return;
        _quitZorvi(pid);
    }
    logPrint(L"ZorviSetupDecompressor::closeRunningClients, a client still runs after %d rounds.", kMaxRounds);
}

void ZorviClientShutdown::terminateVersionFolderProcesses() const
{
    if (m_installPath.empty())
        return;
    const std::wstring versionFolder = m_installPath + kVersionFolder + L"\\";
    const DWORD self = GetCurrentProcessId();
    forEachProcess([&](const PROCESSENTRY32W& entry) {
        // The installer's own process and process identifier 0 are never touched.
        if (entry.th32ProcessID == self || entry.th32ProcessID == 0)
            return true;
        const std::wstring program = processImagePath(entry.th32ProcessID);
        const size_t slash = program.find_last_of(L'\\');
        if (slash == std::wstring::npos)
            return true;
        // The folder keeps its trailing backslash, so only programs directly inside match:
        // "C:\App\v\sub\x.exe" gives "C:\App\v\sub\", which differs from "C:\App\v\".
        const std::wstring folder = program.substr(0, slash + 1);
        if (!samePath(folder, versionFolder))
            return true;
        UniqueHandle process(OpenProcess(kProcessAccess, FALSE, entry.th32ProcessID));
        if (!process)
            return true;
        if (TerminateProcess(process.get(), 0)) {
            WaitForSingleObject(process.get(), 5000);
            logPrint(L"Terminate %ls success.\n", program.c_str());
        } else {
            logPrint(L"Terminate %ls fail.\n", program.c_str());
        }
        return true;
    });
}
