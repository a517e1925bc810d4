/*
 * Connects both tasks to the one sink, keeps the install path that the extraction task also
 * receives, and owns the runtime-assembly thread. The thread is started at most once at a time and
 * is waited for with a bound. The path is normalized once in setSetupPath, so every later user
 * reads the same folder. In the destructor, the tasks are stopped and deleted before the thread is
 * waited for, so neither task reports to the sink during that wait.
 */
#include "ZorviSetupCore.h"

#include <process.h>

#include "Paths.h"
#include "SetupLog.h"
#include "ZorviSetupChecker.h"
#include "ZorviSetupDecompressor.h"

ZorviSetupCore::ZorviSetupCore(ISetupControlSink* sink)
    : m_checker(std::make_unique<ZorviSetupChecker>()), m_decompressor(std::make_unique<ZorviSetupDecompressor>())
{
    // Both tasks report to the same sink object.
    m_checker->setSink(sink);
    m_decompressor->setSink(sink);
}

ZorviSetupCore::~ZorviSetupCore()
{
    stopTasks();
    m_checker.reset();
    m_decompressor.reset();
    // The thread logs to the process-wide log, which must outlive it.
    waitInstallCrt(2000);
}

void ZorviSetupCore::stopTasks()
{
    m_checker->stop();
    m_decompressor->stop();
}

ISetupCheckTask& ZorviSetupCore::checkTask()
{
    return *m_checker;
}

ISetupDecompressTask& ZorviSetupCore::decompressTask()
{
    return *m_decompressor;
}

std::wstring ZorviSetupCore::normalizeInstallPath(const std::wstring& path)
{
    // An absolute path on a drive is used in its canonical form from here on, so that every check,
    // comparison and registry value sees the folder that Windows will write to.
    const std::wstring folder = setupFolderOf(path);
    // setupFolderOf gives an empty result for anything it does not read as absolute on a drive,
    // and the fallback below handles that case; e.g. "C:" becomes "C:\", which has three
    // characters, and then "C:\tenvale\zorvi\".
    if (!folder.empty())
        return folder;
    std::wstring result = withBackslash(path);
    if (result.size() == 3)
        result += L"tenvale\\zorvi\\";
    return result;
}

void ZorviSetupCore::setSetupPath(const std::wstring& path)
{
    m_installPath = normalizeInstallPath(path);
    m_decompressor->setInstallPath(m_installPath);
}

void ZorviSetupCore::startInstallCrt()
{
    if (m_crtThread) {
        logPrint(L"ZorviSetupCore::startInstallCrt, already started.");
        return;
    }
    // The work is shared: the thread gets its own shared_ptr on the heap, so the install path and
    // the stop flag outlive both the core and a thread that is left behind; _installCrt deletes
    // that heap copy.
    auto work = std::make_shared<CrtWork>();
    work->installPath = m_installPath;
    auto* reference = new std::shared_ptr<CrtWork>(work);
    const uintptr_t thread = _beginthreadex(nullptr, 0, &ZorviSetupCore::_installCrt, reference, 0, nullptr);
    if (thread == 0) {
        // The thread never started, so nobody else will free the heap reference.
        delete reference;
        logPrint(L"ZorviSetupCore::startInstallCrt, _beginthreadex fail.");
        return;
    }
    // The handle and the work are set only after a successful start, so m_crtWork is never null
    // while m_crtThread is set, and a failed start can be retried by a later call.
    m_crtThread.reset(reinterpret_cast<HANDLE>(thread));
    m_crtWork = std::move(work);
}

bool ZorviSetupCore::finishRollbackRemoval(DWORD timeoutMs)
{
    return m_decompressor->finishRollbackRemoval(timeoutMs);
}

bool ZorviSetupCore::waitInstallCrt(DWORD timeoutMs)
{
    if (!m_crtThread)
        return true;
    // Any result other than a timeout, a failed wait included, counts as ended.
    bool ended = WaitForSingleObject(m_crtThread.get(), timeoutMs) != WAIT_TIMEOUT;
    if (!ended) {
        logPrint(L"ZorviSetupCore::waitInstallCrt, runtime-assembly thread still runs after %u ms, it is asked to stop.",
                 static_cast<unsigned>(timeoutMs));
        m_crtWork->stop.store(true);
        ended = WaitForSingleObject(m_crtThread.get(), kCrtStopGraceMs) != WAIT_TIMEOUT;
    }
    if (!ended) {
        logPrint(L"ZorviSetupCore::waitInstallCrt, runtime-assembly thread hangs in a system call, setup goes on without it.");
        m_crtLeftBehind = true;
    }
    // Closing the handle does not stop a thread that is left behind; afterwards a later wait
    // returns true at once because no thread is recorded.
    m_crtThread.reset();
    m_crtWork.reset();
    return ended;
}
