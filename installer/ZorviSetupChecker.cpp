#include "ZorviSetupChecker.h"

#include "InstallTransaction.h"
#include "SetupLog.h"

ZorviSetupChecker::~ZorviSetupChecker()
{
    CWorkerThread::stop();
}

bool ZorviSetupChecker::start(bool async)
{
    if (async)
        return CWorkerThread::start(0, false);
    run();
    return true;
}

void ZorviSetupChecker::stop()
{
    CWorkerThread::stop();
}

bool ZorviSetupChecker::_isSetupExist()
{
    return !m_lock.acquire();  // held for the rest of the process
}

void ZorviSetupChecker::run()
{
    if (_isSetupExist()) {
        logPrint(L"Check step, _isSetupExist return false [CR_SetupExist].");
        if (m_sink)
            m_sink->onCheckResult(CR_SetupExist);
        return;
    }
    // An installation that an earlier run left half done is undone before anything else.
    CInstallTransaction::recoverInterrupted(L"");
    logPrint(L"Check step finish, return [CR_Success].");
    logStartupStep(L"the check is done");
    if (m_sink)
        m_sink->onCheckResult(CR_Success);
}
