#pragma once
// The environment check: the single-instance rule. The first installer creates the named mutex and
// keeps it until this task is destroyed at process end (an uninstaller that removes an installation
// holds the same lock); a later one finds it and reports
// CR_SetupExist.

#include "SetupInstance.h"
#include "SetupInterfaces.h"
#include "WorkerThread.h"

class ZorviSetupChecker final : public CWorkerThread, public ISetupCheckTask {
public:
    static constexpr const wchar_t* kMutexName = CSetupInstanceLock::kMutexName;

    ZorviSetupChecker() = default;
    ~ZorviSetupChecker() override;

    bool start(bool async) override;
    void stop() override;
    void setSink(ISetupControlSink* sink) override { m_sink = sink; }

protected:
    void run() override;

private:
    bool _isSetupExist();

    ISetupControlSink* m_sink = nullptr;
    CSetupInstanceLock m_lock;
};
