#pragma once
// The uninstaller's core: the install folder, the silent flag, the self-copy and restart, the
// removal of registry entries and shortcuts, and the two tasks (client check, file cleaner), which
// it owns and stops on destruction.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "UninstallInterfaces.h"

class ZorviUninstallChecker;
class ZorviFileCleaner;

class ZorviUninstallCore {
public:
    explicit ZorviUninstallCore(IUninstallControlSink* sink);
    ~ZorviUninstallCore();  // stopTasks()
    ZorviUninstallCore(const ZorviUninstallCore&) = delete;
    ZorviUninstallCore& operator=(const ZorviUninstallCore&) = delete;

    // Install folder = path with a trailing backslash.
    void setPath(const std::wstring& path);
    const std::wstring& path() const { return m_path; }
    // Silent: neither task reports anything from now on (so no registry or shortcut removal).
    void setSilent(bool silent);
    bool silent() const { return m_silent; }

    // Stops the check task, then the file cleaner, each waiting for its thread without time limit
    // (a started cleaning always runs to its end). Afterwards no task thread runs and nothing more
    // reaches the sink; the tasks stay as they are otherwise.
    void stopTasks();

    // A new client-check pass for the install folder on its own thread.
    void startCheck();
    // Runs the file cleaner on its worker thread (async) or on the calling thread.
    void startClean(bool async);

    // Copies this program into a new GUID-named folder below "<data folder>setup\uninstall\" (after
    // emptying that folder of earlier copies) and starts the copy with "-delete" or
    // "-silencedelete" and "-path" naming the install folder (and "-log" naming the log file when
    // the log has a file of its own). Failures are logged; nothing waits for the copy. True when
    // the copy started.
    bool prepareUninstall();

    // ---- Quiet removal -------------------------------------------------------------------------
    // The same self-copy, started with "-quietdelete" and the handles of a CQuietCopyStarter; waits
    // for the copy's result and returns it as an exit code (UninstallResult.h).
    int quietUninstall();
    // The file cleaner spares this process (see ZorviFileCleaner::setSparedProcess).
    void setSparedProcess(DWORD processId);
    // What is left below the install folder, but the file except: every file, and every folder
    // (or directory link) that holds nothing listed. Links are not entered.
    std::vector<std::wstring> remainingEntries(const std::wstring& except) const;
    // After the quiet uninstaller has ended: deletes its program file when it lies in the install
    // folder (retrying for a few seconds while the system still holds the ended program's image),
    // then removes the install folder when it is empty (retrying likewise while it is in use). True
    // when the install folder is gone.
    bool removeUninstallerAndFolder(const std::wstring& uninstallerProgram);

    // Removes the Run value "Zorvi", the key "Software\tenvale\zorvi" (only when it has no
    // subkeys) and the uninstall entry, all in HKEY_CURRENT_USER. Failures leave the item alone.
    void _deleteRegedit();
    // Removes the client's shortcuts from the user's desktop, programs and start-menu folders, and
    // the programs subfolder "Tenvale" when it is left empty. Nothing at all when the desktop
    // folder cannot be located.
    void _deleteShortcut();

    // "<data folder>setup\uninstall\".
    static std::wstring uninstallWorkFolder();

private:
    // The copy of this program below the work folder (the copy may have failed: logged).
    std::wstring _copySelf();
    // switchName, then "-path" with the install folder, then "-log" when the log has its own file.
    std::wstring _copyParameters(const wchar_t* switchName) const;

    std::unique_ptr<ZorviUninstallChecker> m_checker;
    std::unique_ptr<ZorviFileCleaner> m_cleaner;
    std::wstring m_path;
    bool m_silent = false;
};
