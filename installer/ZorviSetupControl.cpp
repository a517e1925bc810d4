/*
 * Drives the installer between the UI, the core and its tasks. startSetup reads the switches and
 * starts the check task, on this thread in silent mode and on a worker otherwise. The task reports
 * through onCheckResult, which shows the main UI or starts decompression. The decompression
 * callbacks then either update the UI or end the process with an exit code. In silent mode these
 * callbacks skip the UI, and each outcome has its own exit code, which resultMeaning turns back
 * into a word for the result log.
 */
#include "ZorviSetupControl.h"

#include "CommandLine.h"
#include "InitialSetupPath.h"
#include "Paths.h"
#include "SetupLog.h"
#include "SetupSwitches.h"
#include "ZorviSetupCore.h"
#include "ZorviSetupDecompressor.h"

ZorviSetupControl::ZorviSetupControl(std::unique_ptr<ISetupUI> ui)
    : m_ui(std::move(ui)), m_core(std::make_unique<ZorviSetupCore>(this))
{
    m_silent = false;
    // The UI receives this controller so that it can call the controller's methods.
    m_ui->setControl(this);
}

ZorviSetupControl::~ZorviSetupControl()
{
    // The task threads report to this controller, which calls on into the core and the bridge:
    // they are stopped before either is destroyed.
    m_core->stopTasks();
    m_core.reset();
    m_ui.reset();
}

void ZorviSetupControl::quitApplication(int code)
{
    logPrint(L"Quit application, exit code is %d", code);
    PostQuitMessage(code);
}

void ZorviSetupControl::startSetup(const wchar_t* commandLine)
{
    // A null command line falls back to the process's own, so callers may pass nullptr.
    const SetupSwitches switches = readSetupSwitches(splitCommandLine(commandLine ? commandLine : GetCommandLineW()));
    m_silent = switches.silent;
    logPrint(L"ZorviSetupControl::startSetup, install model is %d.", m_silent ? SetupModelSilent : SetupModelNormal);

    if (m_silent) {
        if (!switches.folder.empty())
            m_setupPath = switches.folder;
        else
            m_setupPath = initialSetupPath(HKEY_CURRENT_USER);
        // start(false) runs the check on this thread rather than on a worker.
        m_core->checkTask().start(false);
        return;
    }
    m_setupPath = initialSetupPath(HKEY_CURRENT_USER);
    logPrint(L"Async check environment.");
    m_ui->showCheckUI();
    m_core->checkTask().start(true);
}

void ZorviSetupControl::setSetupPath(const std::wstring& path)
{
    m_setupPath = path;
    m_core->setSetupPath(path);
}

void ZorviSetupControl::forceQuit()
{
    m_core->decompressTask().forceQuit();
}

void ZorviSetupControl::startDecompress(bool async)
{
    m_core->decompressTask().start(async);
}

void ZorviSetupControl::stopDecompress()
{
    m_core->decompressTask().stop();
}

void ZorviSetupControl::quitSetup()
{
    // Waits up to 2000 ms for the runtime install that starts after extraction, then quits.
    m_core->waitInstallCrt(2000);
    quitApplication(0);
}

void ZorviSetupControl::runZorvi()
{
    m_core->runZorvi();
}

void ZorviSetupControl::setAutoRun()
{
    m_core->setAutoRun();
}

void ZorviSetupControl::viewReleaseNote()
{
    m_core->viewReleaseNote();
}

void ZorviSetupControl::collectTenvale()
{
    m_core->collectTenvale();
}

void ZorviSetupControl::openHomePage()
{
    m_core->openHomePage();
}

void ZorviSetupControl::createPelioShortcut()
{
    m_core->createPelioShortcut();
}

bool ZorviSetupControl::payloadUnpackedSize(uint64_t* total)
{
    return ZorviSetupDecompressor::payloadUnpackedSize(total);
}

void ZorviSetupControl::onCheckResult(int result)
{
    if (result == CR_Success) {
        logPrint(L"Check result is CR_Success, and then prepare to decompress.");
        if (!m_silent) {
            m_ui->onPrepareShowMainUI(m_setupPath);
        } else if (const std::wstring problem = setupPathProblem(m_setupPath); !problem.empty()) {
            // A long path is cut so that the reason still fits the log line.
            constexpr size_t kShown = 300;
            // For example, a 500-character path is logged as its first 300 characters followed by
            // "... (500 characters)".
            const std::wstring shown = m_setupPath.size() <= kShown
                                           ? m_setupPath
                                           : m_setupPath.substr(0, kShown) + L"... (" +
                                                 std::to_wstring(m_setupPath.size()) + L" characters)";
            logPrint(L"ZorviSetupControl::onCheckResult, %ls cannot be used as install folder: %ls.", shown.c_str(),
                     problem.c_str());
            quitApplication(-3);
        } else {
            // The core receives the path only now, after setupPathProblem found nothing wrong with
            // it.
            m_core->setSetupPath(m_setupPath);
            m_core->decompressTask().start(false);
        }
        return;
    }
    logPrint(L"Check result is CR_SetupExist");
    if (m_silent)
        quitApplication(-1);
    else
        m_ui->onShowSetupExist();
}

void ZorviSetupControl::onZorviRunning()
{
    if (m_silent)
        quitApplication(-4);
    else
        m_ui->onShowZorviRunning();
}

void ZorviSetupControl::onDecompressBegin()
{
    if (m_silent)
        return;
    m_ui->onDecompressBegin();
}

void ZorviSetupControl::onDecompressProgress(int index, int total)
{
    if (!m_silent)
        m_ui->onDecompressProgress(index, total);
}

void ZorviSetupControl::onDecompressFinish(bool ok)
{
    // Recorded before any exit so that resultMeaning can report the outcome of a non-silent run,
    // whose exit code does not show it.
    m_outcome = ok ? Outcome::Installed : Outcome::Failed;
    if (ok) {
        logPrint(L"ZorviSetupControl::onDecompressFinish, success.");
        // The wizard installs the runtime assembly once the files are extracted and checked,
        // alongside the post-install steps; the finish page waits for it when the setup ends.
        if (!m_silent)
            m_core->startInstallCrt();
        m_core->doAfterDecompress();
        // In silent mode the process ends right after the post-install steps return.
        if (m_silent)
            quitApplication(0);
        else
            m_ui->onDecompressFinish();
        return;
    }
    logPrint(L"ZorviSetupControl::onDecompressFinish, fail.");
    if (m_silent)
        quitApplication(-5);
    else
        m_ui->onQuitSetup();
}

void ZorviSetupControl::endRun(int exitCode)
{
    m_core->stopTasks();
    m_core->waitInstallCrt(2000);
    // The tasks are stopped first; the runtime install and the rollback removal then get bounded
    // waits before the result is logged.
    m_core->finishRollbackRemoval(ZorviSetupCore::kRollbackRemovalMs);
    logResult(exitCode, resultMeaning(exitCode));
}

const wchar_t* ZorviSetupControl::resultMeaning(int exitCode) const
{
    // A non-silent run exits with 0 even when nothing was installed (quitSetup always passes 0),
    // so the result comes from m_outcome instead of the exit code.
    if (!m_silent) {
        if (exitCode != 0)
            return L"error";
        switch (m_outcome) {
        case Outcome::Installed: return L"installed";
        case Outcome::Failed: return L"install-failed";
        default: return L"not-installed";
        }
    }
    // These are the codes passed to quitApplication in silent mode: -1 from onCheckResult, -3 for
    // an unusable folder, -4 from onZorviRunning and -5 from a failed decompression.
    switch (exitCode) {
    case 0: return L"installed";
    case -1: return L"another-installer-running";
    case -3: return L"folder-not-usable";
    case -4: return L"client-running";
    case -5: return L"extraction-failed";
    default: return L"unknown";
    }
}
