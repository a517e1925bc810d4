#pragma once
// The uninstall controller: chooses the run model from the command line, refuses to remove a
// protected folder (a drive root, the Windows folder or anything in it, a known folder of the
// machine or the user, the temporary folder, or a folder holding one of them; isProtectedFolder)
// and a folder that holds no installation of the client (isInstallation), takes the installers'
// single-instance lock in the models that remove (refusing while an installer runs), and turns
// what the tasks report into window messages. The process exit code is 0 in every model
// but the quiet ones, whose codes UninstallResult.h lists.

#include <memory>
#include <string>

#include "SetupInstance.h"
#include "UninstallInterfaces.h"
#include "UninstallResult.h"

class ZorviUninstallCore;

class ZorviUninstallControl final : public IUninstallControl, public IUninstallControlSink {
public:
    // Drives the uninstaller windows through the given bridge, which it owns.
    explicit ZorviUninstallControl(std::unique_ptr<IUninstallUI> ui);
    // First waits, without limit, for the check pass and the file cleaner, which report into the
    // core and the bridge; only then are those destroyed. So a delete run ends the same way
    // whether or not a progress window kept the message loop running: the cleaning, the registry
    // and shortcut removal and the finish report are complete when this returns.
    ~ZorviUninstallControl() override;
    ZorviUninstallControl(const ZorviUninstallControl&) = delete;
    ZorviUninstallControl& operator=(const ZorviUninstallControl&) = delete;

    // Reads the command line (the process's own when null) and runs the chosen model; returns it.
    // In the silent models all work, and the quit request, happens before this returns. A refused
    // folder is logged, nothing is started and the quit request follows at once.
    int uninstall(const wchar_t* commandLine = nullptr);

    // IUninstallControl
    void startCheck() override;

    // IUninstallControlSink
    void onClientRunning() override;
    void onCheckPassed() override;
    void onCleanProgress(const std::wstring& name, int done, int total) override;
    void onCleanFinish() override;

    ZorviUninstallCore& core() { return *m_core; }

    // Run model of a command line: 4 for "-quiet"; else 1 for "-silence"; 2, 3 or 5 for "-delete",
    // "-silencedelete" or "-quietdelete" with a "-path" value that exists (path receives it);
    // otherwise 0.
    static int runModel(const wchar_t* commandLine, std::wstring* path);

    // After the message loop: waits for the tasks, then logs the run's result line with exitCode
    // and what the run did. Nothing reaches the windows afterwards.
    void endRun(int exitCode);
    UninstallOutcome outcome() const { return m_outcome; }

private:
    // Install folder := the program's own folder. False (logged) when that folder is protected or
    // holds no installation.
    bool _initPath();
    // Install folder := the -path value made absolute. False (logged) when it is protected or holds
    // no installation.
    bool _setDeletePath(const std::wstring& path);
    // False (logged, outcome Refused) when folder holds no installation of the client.
    bool _isInstallation(const std::wstring& folder);
    // Takes the single-instance lock of installers and uninstallers for the rest of the process.
    // False (logged, outcome Busy) when another one holds it.
    bool _lockInstallations();
    // The quiet model: the self-copy does the removal; its result is returned as the exit code.
    int _runQuiet();
    // The quiet copy: the whole removal on this thread, the result sent to the quiet uninstaller
    // named on the command line, and after its end its program file and the install folder.
    int _runQuietDelete(const std::wstring& path, const wchar_t* commandLine);

    UninstallOutcome m_outcome = UninstallOutcome::Cancelled;
    int m_model = UninstallModelNormal;

    CSetupInstanceLock m_lock;
    std::unique_ptr<ZorviUninstallCore> m_core;
    std::unique_ptr<IUninstallUI> m_ui;
};
