/*
 * LxTimer gets a native timer id from the service singleton and keeps it with its interval. The
 * service maps ids to timers, makes its hidden window on the first add and destroys it when the
 * map empties. Its window procedure turns each WM_TIMER into the matching timer's timeout signal.
 * The destructor stops the timer, so the map never keeps a destroyed timer.
 */
#include "LxTimer.h"

#include "LxSingleton.h"
#include "LxWindowClass.h"
#include "SetupLog.h"

LX_DEFINE_CLASS(LxTimer, lxTypeTag("TIMR"), LxRttiObject)

namespace {
const wchar_t kWindowClass[] = L"LxTimerServiceWindow";
}

LxTimer::~LxTimer()
{
    stop();
}

void LxTimer::start(int msec)
{
    if (isActive()) {
        if (msec == m_interval)
            return;
        stop();
    }
    m_id = LxTimerService::instance()->addTimer(this, msec);
    // A failed add leaves both fields at -1, so isActive stays false.
    m_interval = m_id == -1 ? -1 : msec;
}

void LxTimer::stop()
{
    if (isActive()) {
        // existing, not instance: stopping a timer never creates the service.
        if (LxTimerService* service = LxTimerService::existing())
            service->removeTimer(m_id);
    }
    m_id = -1;
    m_interval = -1;
}

LxTimerService* LxTimerService::instance()
{
    return LxSingleton<LxTimerService>::instance();
}

LxTimerService* LxTimerService::existing()
{
    return LxSingleton<LxTimerService>::existing();
}

bool LxTimerService::createWindow()
{
    // The class is registered once per process; a failed registration is kept, and no window is
    // made later either.
    static const bool registered = lxRegisterWindowClass(kWindowClass, &LxTimerService::windowProc);
    if (registered)
        m_window.reset(CreateWindowExW(0, kWindowClass, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!m_window)
        logPrint(L"LxTimerService::createWindow, no timer window, error %d.", static_cast<int>(GetLastError()));
    return m_window.valid();
}

int LxTimerService::addTimer(LxTimer* timer, int msec)
{
    // Without the window SetTimer would make a thread timer, whose ticks never reach windowProc.
    if (!m_window && !createWindow())
        return -1;
    int id = m_nextId;
    // Ids already in the map are skipped: with timers 1 and 2 running and m_nextId at 2, the new
    // id is 3.
    while (m_timers.contains(id))
        ++id;
    m_nextId = id + 1;
    // The id goes to SetTimer as the event id and comes back as the wParam of WM_TIMER; a negative
    // interval becomes 0.
    if (SetTimer(m_window.get(), static_cast<UINT_PTR>(id), static_cast<UINT>(msec < 0 ? 0 : msec), nullptr) == 0) {
        logPrint(L"LxTimerService::addTimer, SetTimer fail, error %d, the timer stays inactive.",
                 static_cast<int>(GetLastError()));
        if (m_timers.isEmpty())
            m_window.reset();
        return -1;
    }
    m_timers.insert(id, timer);
    return id;
}

void LxTimerService::removeTimer(int id)
{
    m_timers.remove(id);
    if (m_window)
        KillTimer(m_window.get(), static_cast<UINT_PTR>(id));
    if (m_timers.isEmpty())
        m_window.reset();
}

LRESULT CALLBACK LxTimerService::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_TIMER)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // A tick that was queued before its timer stopped finds no timer and is ignored.
    if (LxTimerService* service = existing()) {
        if (LxTimer* timer = service->m_timers.value(static_cast<int>(wParam), nullptr))
            timer->timeout.emit();
    }
    return 0;
}
