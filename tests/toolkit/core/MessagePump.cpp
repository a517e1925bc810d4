/*
 * Runs the calling thread's Win32 message queue until a condition holds or a deadline passes, and
 * wraps that as a gtest assertion. PostWitness builds on it: post() bumps an interlocked count and
 * posts a private message to a message-only window, windowProc counts each arrival through the
 * pointer in the window's user data, and awaitPosts pumps until the handled count reaches the
 * posted count.
 */
#include "MessagePump.h"

#include "LxElapsedTimer.h"

bool pumpUntil(const std::function<bool()>& done, unsigned timeoutMs)
{
    LxElapsedTimer clock;
    clock.start();
    MSG msg;
    while (!done()) {
        if (clock.elapsed() >= static_cast<std::int64_t>(timeoutMs))
            return false;
        // Sleeps up to 5 ms or until input arrives, so the loop doesn't spin while the deadline is
        // checked.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            // Stops as soon as the condition holds, leaving later messages queued.
            if (done())
                return true;
        }
    }
    // Also reached when done() already holds on entry, even with a zero timeout.
    return true;
}

void pumpFor(unsigned durationMs)
{
    // The condition never holds, so this always runs until the timeout.
    pumpUntil([] { return false; }, durationMs);
}

::testing::AssertionResult awaitState(const std::string& what, const std::function<bool()>& done,
                                      const std::function<std::string()>& seen, unsigned timeoutMs)
{
    if (pumpUntil(done, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": not within " << timeoutMs << " ms; last seen: " << seen();
}

namespace {

const wchar_t kWitnessClass[] = L"ZorviTestPostWitness";
constexpr UINT kWitnessPost = WM_APP + 0x2a;

}  // namespace

PostWitness::PostWitness()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &PostWitness::windowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kWitnessClass;
    RegisterClassW(&wc);  // fails harmlessly once registered
    m_hwnd = CreateWindowExW(0, kWitnessClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (m_hwnd)
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

PostWitness::~PostWitness()
{
    if (m_hwnd)
        DestroyWindow(m_hwnd);
}

void PostWitness::post()
{
    InterlockedIncrement(&m_posted);
    PostMessageW(m_hwnd, kWitnessPost, 0, 0);
}

::testing::AssertionResult PostWitness::awaitPosts(unsigned timeoutMs)
{
    if (!m_hwnd)
        return ::testing::AssertionFailure() << "the witness window could not be made";
    // Posts made after this snapshot are not awaited.
    const int posted = static_cast<int>(InterlockedCompareExchange(&m_posted, 0, 0));
    return awaitState(
        "the witness's posts", [&] { return m_seen >= posted; },
        [&] { return std::to_string(m_seen) + " of " + std::to_string(posted) + " posts handled"; }, timeoutMs);
}

LRESULT CALLBACK PostWitness::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kWitnessPost) {
        if (auto* self = reinterpret_cast<PostWitness*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
            ++self->m_seen;
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
