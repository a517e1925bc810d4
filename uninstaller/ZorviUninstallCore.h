#pragma once
// The uninstaller's core: the install folder, the silent flag, the self-copy and restart, the
// removal of registry entries and shortcuts, and the two tasks (client check, file cleaner), which
// it owns and stops on destruction.

#include <windows.h>

#include <initializer_list>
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
    // The file cleaner spares this process and its program (see ZorviFileCleaner::setSparedProcess).
    void setSparedProcess(DWORD processId, const std::wstring& program);
    // After the cleaning: what stayed of the installation (ZorviFileCleaner::remaining), but the
    // file except and where a rollback moved it aside while it ran.
    std::vector<std::wstring> remainingEntries(const std::wstring& except) const;
    // After the quiet uninstaller has ended: deletes its program file when it lies in the install
    // folder, and the installed files that stayed (the ended program may have held one: its own
    // file, moved aside by a rollback while it ran), retrying for a few seconds while the system
    // still holds the ended program's image; then updates the install record and removes the
    // install folder when it is empty (retrying likewise while it is in use) and an empty "tenvale"
    // folder above it. True when nothing of the installation remains (files the installation did
    // not put there may keep the folder).
    bool removeUninstallerAndFolder(const std::wstring& uninstallerProgram);

    // Removes, in HKEY_CURRENT_USER, the Run value "Zorvi" when it starts a program of the install
    // folder, the key "Software\tenvale\zorvi" (only when it has no subkeys) when its "RootPath"
    // (else "InstallDir") names the install folder, and the uninstall entry when its
    // "InstallLocation" (else "UninstallString") does; a key that names no folder goes too.
    // Whatever names another folder stays, with a log line. Failures leave the item alone.
    void _deleteRegedit();
    // Removes the client's shortcuts from the user's desktop, programs and start-menu folders when
    // their target or icon lies in the install folder, and the programs subfolder "Tenvale" when it is left
    // empty. Nothing at all when the desktop folder cannot be located.
    void _deleteShortcut();

    // "<data folder>setup\uninstall\".
    static std::wstring uninstallWorkFolder();
    // When this program is a self-copy in a folder of its own below the work folder: starts the
    // system's command processor, without a window, to remove that folder once this program has
    // ended (it tries for about a quarter of a minute). Logged; nothing happens for a program
    // elsewhere.
    static void scheduleOwnFolderRemoval();
    // When this program is the install folder's own uninstaller and its file is all that is left
    // of the installation: the same for that file, the install record, the install folder and an
    // empty publisher folder above it (each only when it is empty by then). True when scheduled;
    // false (nothing changes) otherwise.
    bool scheduleOwnFileRemoval();

private:
    // Starts the command processor, without a window, to take the steps (commands joined by "&")
    // after pauses of about 1, 2, 4 and 8 seconds, so that they succeed once this program has ended.
    // Logs "<caller>, <what> is removed once this program has ended."; false (logged) when the
    // command processor does not start.
    static bool _runAfterExit(const std::wstring& steps, const wchar_t* caller, const std::wstring& what);
    // Whether a path, or the program of a command line, lies in the install folder.
    bool _pointsIntoInstallFolder(const std::wstring& path) const;
    // Whether the first of the named values that the key holds names the install folder (a value
    // ending in "\" as the folder itself, another as a path or command inside it); true when the key
    // holds none of them; false when it cannot be opened.
    bool _registryNamesInstallFolder(const wchar_t* subKey, std::initializer_list<const wchar_t*> names) const;
    // Deletes folder\name.lnk when its target or its icon lies in the install folder.
    void _deleteShortcutFile(const std::wstring& folder, const wchar_t* name) const;

    // The copy of this program below the work folder (the copy may have failed: logged).
    std::wstring _copySelf();
    // switchName, then "-path" with the install folder, then "-log" when the log has its own file.
    std::wstring _copyParameters(const wchar_t* switchName) const;

    std::unique_ptr<ZorviUninstallChecker> m_checker;
    std::unique_ptr<ZorviFileCleaner> m_cleaner;
    std::wstring m_path;
    bool m_silent = false;
};
