/*
 * Runs a derived task's run() on its own thread. The thread starts through _beginthreadex with
 * this object as its argument, and threadProc calls run(). stop() sets the flag that run() polls,
 * waits, and closes the handle.
 */
#include "WorkerThread.h"

#include <process.h>

CWorkerThread::~CWorkerThread()
{
    // A derived task must stop its thread in its own destructor: by now run() is no longer callable.
    stop();
}

bool CWorkerThread::start(uint32_t parameter, bool suspended)
{
    // Only one thread per object; stop() must end it before start can run again.
    if (m_thread)
        return false;
    m_parameter = parameter;
    m_suspended = suspended;
    unsigned id = 0;
    // The object is passed to the thread, so it must outlive the thread.
    const uintptr_t handle =
        _beginthreadex(nullptr, 0, &CWorkerThread::threadProc, this, suspended ? CREATE_SUSPENDED : 0, &id);
    if (handle == 0)
        return false;
    m_thread.reset(reinterpret_cast<HANDLE>(handle));
    m_threadId = id;
    return true;
}

void CWorkerThread::wait()
{
    if (!m_thread)
        return;
    if (m_suspended) {
        // A suspended thread is resumed first; waiting on it would never end otherwise.
        ResumeThread(m_thread.get());
        m_suspended = false;
    }
    WaitForSingleObject(m_thread.get(), INFINITE);
}

bool CWorkerThread::waitFor(DWORD timeoutMs)
{
    if (!m_thread)
        return true;
    if (m_suspended) {
        ResumeThread(m_thread.get());
        m_suspended = false;
    }
    // WAIT_FAILED also counts as ended, since only a timeout returns false.
    return WaitForSingleObject(m_thread.get(), timeoutMs) != WAIT_TIMEOUT;
}

void CWorkerThread::stop()
{
    if (m_thread) {
        // The flag is set before the wait, so a polling run() can see it and return.
        m_stop.store(true);
        wait();
        m_thread.reset();
    }
    m_threadId = 0;
    // Cleared even without a thread, so a later start begins unstopped.
    m_stop.store(false);
}

unsigned __stdcall CWorkerThread::threadProc(void* self)
{
    auto* task = static_cast<CWorkerThread*>(self);
    if (!task)
        return static_cast<unsigned>(-1);
    task->run();
    return 0;
}
