/*
 * Chooses how one run of the uninstaller proceeds from its command line, and carries that run out.
 * uninstall picks a model with runModel, checks the target folder and takes the single-instance
 * lock, then shows a window, starts a self-copy or cleans on this thread. The core does the file,
 * registry and shortcut work, and the task threads report back through the sink callbacks, which
 * forward to the bridge. m_outcome records what happened; endRun waits for the tasks and logs it
 * after the message loop.
 */
#include "ZorviUninstallControl.h"

#include <shlwapi.h>

#include "CommandLine.h"
#include "InstallRecord.h"
#include "PathNames.h"
#include "Paths.h"
#include "ProtectedFolders.h"
#include "QuietLink.h"
#include "SetupLog.h"
#include "UninstallSwitches.h"
#include "ZorviUninstallCore.h"

namespace {
// How long the quiet copy waits for the quiet uninstaller to end once it has its result.
constexpr DWORD kParentEndTimeoutMs = 30000;
} // namespace

ZorviUninstallControl::ZorviUninstallControl(std::unique_ptr<IUninstallUI> ui)
    : m_core(std::make_unique<ZorviUninstallCore>(this)), m_ui(std::move(ui))
{
    // The bridge receives this controller, so its prompt can call startCheck.
    m_ui->setControl(this);
}

ZorviUninstallControl::~ZorviUninstallControl()
{
    // The task threads call back into this controller, and through it into the core and the
    // bridge: none of them may be touched by a thread once its destruction has begun.
    m_core->stopTasks();
    m_core.reset();
    m_ui.reset();
}

int ZorviUninstallControl::runModel(const wchar_t* commandLine, std::wstring* path)
{
    // Switch order decides ties: for example, "-silence -quiet" gives the quiet model, because
    // quiet is tested first.
    const UninstallSwitches switches = readUninstallSwitches(splitCommandLine(commandLine));
    // A deployment tool that asks for the quiet removal waits for its result: it wins.
    if (switches.quiet)
        return UninstallModelQuiet;
    if (switches.silence)
        return UninstallModelSilent;
    // Example: "-delete -path X" with X missing falls through to the normal model, because the
    // delete models need an existing folder.
    const bool pathExists = !switches.path.empty() && PathFileExistsW(switches.path.c_str());
    // path is written only for an existing folder, so callers otherwise keep an empty string.
    if (pathExists && path)
        *path = switches.path;
    if (switches.remove && pathExists)
        return UninstallModelDelete;
    if (switches.silenceDelete && pathExists)
        return UninstallModelSilentDelete;
    // Without an existing folder the quiet copy refuses: it never shows a window.
    if (switches.quietDelete)
        return UninstallModelQuietDelete;
    return UninstallModelNormal;
}

int ZorviUninstallControl::uninstall(const wchar_t* commandLine)
{
    std::wstring path;
    if (!commandLine)
        commandLine = GetCommandLineW();
    const int model = runModel(commandLine, &path);
    // Kept for endRun, which picks its cleanup steps by model.
    m_model = model;
    logPrint(L"ZorviUninstallControl::uninstall, run model is %d.", model);
    switch (model) {
    case UninstallModelSilent:
        if (_initPath()) {
            m_core->setSilent(true);
            // This process only starts the copy; the quit request is posted whether or not it
            // started.
            m_outcome = m_core->prepareUninstall() ? UninstallOutcome::CopyStarted : UninstallOutcome::CopyFailed;
        }
        PostQuitMessage(0);
        break;
    case UninstallModelDelete:
        // The folder is checked before the lock is taken, so a refused folder never takes the
        // lock.
        if (!_setDeletePath(path) || !_lockInstallations()) {
            PostQuitMessage(0);
            break;
        }
        m_ui->showMainUI();
        // The cleaner runs on its worker thread, so this thread returns to the message loop;
        // progress and the finish arrive through onCleanProgress and onCleanFinish.
        m_core->startClean(true);
        break;
    case UninstallModelSilentDelete:
        if (_setDeletePath(path) && _lockInstallations()) {
            m_core->setSilent(true);
            // setSilent cleared the task sinks, so onCleanFinish is not called in this model.
            m_core->startClean(false);
        }
        PostQuitMessage(0);
        break;
    case UninstallModelQuiet:
        // The posted quit code becomes the exit code, which carries the quiet result.
        PostQuitMessage(_runQuiet());
        break;
    case UninstallModelQuietDelete:
        PostQuitMessage(_runQuietDelete(path, commandLine));
        break;
    default:
        // The check starts later, when the prompt calls startCheck.
        if (_initPath())
            m_ui->showPromptUI();
        else
            PostQuitMessage(0);
        break;
    }
    return model;
}

bool ZorviUninstallControl::_initPath()
{
    std::wstring folder = currentProgramPath();
    folder.erase(folder.find_last_of(L'\\') + 1);
    logPrint(L"ZorviUninstallControl::_initPath, current path is : %ls", folder.c_str());
    if (folder.empty()) {
        logPrint(L"ZorviUninstallControl::_initPath, the program's own path cannot be read, nothing is removed.");
        m_outcome = UninstallOutcome::Refused;
        return false;
    }
    if (isProtectedFolder(folder)) {
        logPrint(L"ZorviUninstallControl::_initPath, %ls is a protected folder, nothing is removed.", folder.c_str());
        m_outcome = UninstallOutcome::Refused;
        return false;
    }
    // _isInstallation sets the Refused outcome itself.
    if (!_isInstallation(folder))
        return false;
    m_core->setPath(folder);
    return true;
}

bool ZorviUninstallControl::_isInstallation(const std::wstring& folder)
{
    if (isInstallation(folder))
        return true;
    logPrint(L"ZorviUninstallControl::uninstall, %ls holds no installation of the client (no install record, and the "
             L"registry names another folder), nothing is removed.",
             folder.c_str());
    m_outcome = UninstallOutcome::Refused;
    return false;
}

bool ZorviUninstallControl::_lockInstallations()
{
    // The lock is a member, so once taken it is held until this controller is destroyed.
    if (m_lock.acquire())
        return true;
    logPrint(L"ZorviUninstallControl::uninstall, an installer or another uninstaller is running, nothing is removed.");
    m_outcome = UninstallOutcome::Busy;
    return false;
}

bool ZorviUninstallControl::_setDeletePath(const std::wstring& path)
{
    // "C:" names the current folder of drive C, but with a backslash appended it would be the
    // root: both readings are checked, and the absolute one is used.
    const std::wstring absolute = canonicalFolderPath(path);
    // An empty absolute path means the -path value could not be made absolute, and it is refused.
    if (absolute.empty() || isProtectedFolder(path) || isProtectedFolder(path + L"\\")) {
        logPrint(L"ZorviUninstallControl::uninstall, %ls is a protected folder, nothing is removed.", path.c_str());
        m_outcome = UninstallOutcome::Refused;
        return false;
    }
    if (!_isInstallation(absolute))
        return false;
    m_core->setPath(absolute);
    return true;
}

void ZorviUninstallControl::startCheck()
{
    m_core->startCheck();
}

void ZorviUninstallControl::onClientRunning()
{
    m_ui->showClientRunning();
}

void ZorviUninstallControl::onCheckPassed()
{
    m_ui->closePrompt();
    // The prompt closes before the copy starts, and the outcome records whether the copy started.
    m_outcome = m_core->prepareUninstall() ? UninstallOutcome::CopyStarted : UninstallOutcome::CopyFailed;
}

void ZorviUninstallControl::onCleanProgress(const std::wstring& name, int done, int total)
{
    Sleep(1);
    m_ui->setProgress(name, done, total);
}

void ZorviUninstallControl::onCleanFinish()
{
    // Reached only when the cleaner reports its finish, so registry entries and shortcuts go after
    // the files.
    m_core->_deleteRegedit();
    m_core->_deleteShortcut();
    m_ui->showCleanFinish();
}

int ZorviUninstallControl::_runQuiet()
{
    if (!_initPath())
        return kUninstallExitRefused;
    m_core->setSilent(true);
    // Blocks until the copy reports its result or fails to.
    const int code = m_core->quietUninstall();
    m_outcome = uninstallOutcomeOf(code);
    return code;
}

int ZorviUninstallControl::_runQuietDelete(const std::wstring& path, const wchar_t* commandLine)
{
    CQuietParentLink parent(splitCommandLine(commandLine));
    if (path.empty())
        logPrint(L"ZorviUninstallControl::_runQuietDelete, -path names no existing folder, nothing is removed.");
    // Each early return reports its code to the parent first, so the waiting quiet uninstaller
    // receives a result.
    if (path.empty() || !_setDeletePath(path)) {
        m_outcome = UninstallOutcome::Refused;
        parent.report(kUninstallExitRefused);
        return kUninstallExitRefused;
    }
    if (!_lockInstallations()) {
        parent.report(kUninstallExitBusy);
        return kUninstallExitBusy;
    }
    m_core->setSilent(true);
    // The parent is still running, so the cleaner must spare it and its program file.
    m_core->setSparedProcess(parent.parentId(), parent.parentProgram());
    m_core->startClean(false);
    // The sinks are cleared in silent mode, so registry and shortcut removal are called directly
    // after the synchronous clean.
    m_core->_deleteRegedit();
    m_core->_deleteShortcut();

    // The quiet uninstaller's own program file stays until it has ended.
    const std::vector<std::wstring> remaining = m_core->remainingEntries(parent.parentProgram());
    for (const std::wstring& entry : remaining)
        logPrint(L"ZorviUninstallControl::_runQuietDelete, %ls remains.", entry.c_str());
    m_outcome = remaining.empty() ? UninstallOutcome::Removed : UninstallOutcome::FilesRemained;
    parent.report(uninstallExitCode(m_outcome));

    // Without a parent nothing waits, and no foreign program file needs removing.
    if (!parent.hasParent())
        return uninstallExitCode(m_outcome);
    // The parent's file can go only after it has ended; after 30 seconds of waiting it stays, and
    // the outcome becomes FilesRemained.
    if (!parent.waitForParentEnd(kParentEndTimeoutMs)) {
        logPrint(L"ZorviUninstallControl::_runQuietDelete, the uninstaller has not ended, its file stays.");
        m_outcome = UninstallOutcome::FilesRemained;
    } else if (!m_core->removeUninstallerAndFolder(parent.parentProgram()))
        m_outcome = UninstallOutcome::FilesRemained;
    return uninstallExitCode(m_outcome);
}

void ZorviUninstallControl::endRun(int exitCode)
{
    // Stopping the tasks first means no report can change the outcome below.
    m_core->stopTasks();
    // A self-copy leaves nothing of itself behind.
    if (m_model == UninstallModelDelete || m_model == UninstallModelSilentDelete || m_model == UninstallModelQuietDelete)
        ZorviUninstallCore::scheduleOwnFolderRemoval();
    const bool removing = m_model == UninstallModelDelete || m_model == UninstallModelSilentDelete;
    // Refused and Busy runs removed nothing, so they keep their outcome.
    if (removing && m_outcome != UninstallOutcome::Refused && m_outcome != UninstallOutcome::Busy) {
        // Started from the install folder itself, the program's own file is the one that cannot go
        // while it runs: it follows once the program has ended.
        const bool complete = m_core->remainingEntries(L"").empty() || m_core->scheduleOwnFileRemoval();
        m_outcome = complete ? UninstallOutcome::Removed : UninstallOutcome::FilesRemained;
    }
    logResult(exitCode, uninstallOutcomeMeaning(m_outcome));
}
