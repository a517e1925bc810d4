/*
 * Drives the uninstaller's windows from outside and reads back what they show. It finds a window
 * by walking the top-level windows for the uninstaller title and an exact outer size, shadow
 * margin included. It judges the window's state from pixel colours in WindowShot copies of the
 * screen. Input goes through xdotool, run by a shell that writes its exit code to a file, which is
 * then polled. Every wait goes through test::waitUntil, so each action is followed by polling for
 * its effect. runAnswering loops until the program exits, answering whichever window shows, and
 * WhiteBackdrop keeps its window on a thread of its own.
 */
#include "UninstallWindowDriver.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "LxGdiplus.h"
#include "TestSupport.h"

namespace uninstall_test {

const wchar_t kWindowTitle[] = L"Zorvi8 \x5378\x8f7d";

namespace {

// width and height are the sizes asked for; found stays null until the callback sets it.
struct Search {
    int width, height;
    HWND found;
};

// Returning FALSE stops EnumWindows at the first match; TRUE moves on. A title of 64 or more
// characters is cut short and so never matches.
BOOL CALLBACK visibleWindowOfSize(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    if (!IsWindowVisible(window) || wcscmp(title, kWindowTitle) != 0)
        return TRUE;
    const RECT r = windowRect(window);
    if (r.right - r.left != search->width || r.bottom - r.top != search->height)
        return TRUE;
    search->found = window;
    return FALSE;
}

bool poll(const std::function<bool()>& done, DWORD timeoutMs)
{
    return test::waitUntil(done, timeoutMs);
}

} // namespace

RECT windowRect(HWND window)
{
    RECT r = {};
    GetWindowRect(window, &r);
    return r;
}

HWND findWindow(int width, int height)
{
    Search search{width, height, nullptr};
    EnumWindows(visibleWindowOfSize, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND waitForWindow(int width, int height, DWORD timeoutMs)
{
    HWND found = nullptr;
    // Keeps the last lookup, so a timeout leaves found null.
    poll([&] { return (found = findWindow(width, height)) != nullptr; }, timeoutMs);
    return found;
}

bool painted(HWND window)
{
    // The sky-blue band of both windows' backgrounds starts at the content's top edge.
    const WindowShot shot(window);
    // Pixel (16, 8) lies on the content's top edge. It passes when the summed channel distance is
    // under 30: (70, 150, 205) gives 4 + 3 + 5 = 12.
    const LxColor c = shot.pixel(kShadow + 8, kShadow);
    return std::abs(c.r - 66) + std::abs(c.g - 147) + std::abs(c.b - 210) < 30;
}

std::unique_ptr<WindowShot> shotWhen(HWND window, const std::function<bool(const WindowShot&)>& state,
                                     DWORD timeoutMs)
{
    std::unique_ptr<WindowShot> shot;
    poll([&] {
        // A fresh shot on each try, so a timeout hands back the last shot taken.
        shot = std::make_unique<WindowShot>(window);
        return state(*shot);
    }, timeoutMs);
    return shot;
}

bool progressDone(HWND window)
{
    const WindowShot shot(window);
    // kProgressOk is (263, 275), so the rectangle spans x 223..273 and y 263..287: 51 × 25 = 1275
    // pixels, of which more than 300 must be the blue of the OK face.
    const RECT face = {kProgressOk.x - 40, kProgressOk.y - 12, kProgressOk.x + 10, kProgressOk.y + 12};
    return shot.count(face, {66, 147, 210, 255}, 30) > 300;
}

test::ProcessResult runAnswering(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMs)
{
    test::ProcessResult result;
    test::RunningProgram running(program, arguments);
    result.started = running.started();
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    // Remaining milliseconds, clamped to 0 once the deadline has passed, so the waits below get no
    // time.
    const auto left = [end] { return static_cast<DWORD>(std::max<LONGLONG>(0, end - GetTickCount64())); };
    while (result.started && GetTickCount64() < end) {
        // Waits at most 200 ms, so the windows are looked at about five times a second.
        const int code = running.waitExit(200);
        if (code != test::RunningProgram::kStillRunning) {
            result.finished = true;
            result.exitCode = code;
            break;
        }
        // Each answer is given once the window is painted, and followed until the window goes.
        if (HWND prompt = findWindow(kPromptWidth, kPromptHeight)) {
            if (poll([prompt] { return painted(prompt); }, left()) && clickAt(prompt, kPromptCancel))
                waitUntilHidden(prompt, left());
        } else if (HWND progress = findWindow(kProgressWidth, kProgressHeight)) {
            // While the progress window is still working nothing is clicked, and the loop comes
            // round again.
            if (progressDone(progress) && clickAt(progress, kProgressOk))
                waitUntilHidden(progress, left());
        }
    }
    return result;
}

bool waitUntilHidden(HWND window, DWORD timeoutMs)
{
    // A destroyed handle counts as hidden as well.
    return poll([window] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

bool waitUntilDestroyed(HWND window, DWORD timeoutMs)
{
    return poll([window] { return !IsWindow(window); }, timeoutMs);
}

bool xdotool(const std::wstring& arguments)
{
    // A program of the X display, which Wine starts but cannot wait for: a shell runs it and then
    // writes its exit code to a file below build/ (reached through Wine's Z: drive), which is
    // awaited here.
    static LONG calls = 0;
    const std::wstring folder = test::binFolder();
    // The Unix path is the Windows path without its drive letter. Z:\build\bin\x.done becomes
    // /build/bin/x.done, so only the Z: drive maps this way.
    if (folder.compare(0, 3, L"Z:\\") != 0) {
        ADD_FAILURE() << "the test program does not run from Wine's Z: drive: " << testing::PrintToString(folder);
        return false;
    }
    // The process id and an atomic per-process counter keep concurrent calls and test processes
    // apart.
    const std::wstring done = folder + L"xdotool-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(InterlockedIncrement(&calls)) + L".done";
    std::wstring unixDone = done.substr(2);
    std::replace(unixDone.begin(), unixDone.end(), L'\\', L'/');
    // Removes any stale file, so a leftover code is never read as this run's.
    DeleteFileW(done.c_str());
    // The arguments sit unquoted inside the double quotes, so the shell splits them into xdotool's
    // words.
    std::wstring commandLine = L"sh -c \"xdotool " + arguments + L"; echo $? >'" + unixDone + L"'\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        ADD_FAILURE() << "xdotool could not be started: error " << GetLastError();
        return false;
    }
    // Completion is known from the file, not from the process, so both handles are closed at once.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    std::string code;
    const bool finished = poll([&] {
        code = test::readFile(done);
        // The trailing newline written by echo marks the file as complete, not a partial write.
        return !code.empty() && code.back() == '\n';
    }, 10000);
    DeleteFileW(done.c_str());
    if (!finished || code != "0\n") {
        ADD_FAILURE() << "xdotool " << testing::PrintToString(arguments)
                      << (finished ? " failed with exit code " + code : std::string(" did not finish within 10 s"));
        return false;
    }
    return true;
}

bool clickAt(HWND window, POINT point)
{
    const RECT r = windowRect(window);
    // Window coordinates are screen coordinates: (100, 14) on a window at (300, 200) clicks at
    // (400, 214).
    return xdotool(L"mousemove " + std::to_wstring(r.left + point.x) + L" " + std::to_wstring(r.top + point.y) +
                   L" click 1");
}

bool pressKeys(HWND window, const wchar_t* keys)
{
    // The title mark's row left of the buttons: empty skin, which drags (so activates) the window.
    if (!clickAt(window, {100, 14}))
        return false;
    if (!poll([window] { return GetForegroundWindow() == window; }, 10000)) {
        ADD_FAILURE() << "a click on its title band did not activate the window";
        return false;
    }
    return xdotool(std::wstring(L"key ") + keys);
}

bool pressKeysOnly(HWND window, const wchar_t* keys)
{
    // The return value is ignored; success is judged by polling the foreground window.
    SetForegroundWindow(window);
    if (!poll([window] { return GetForegroundWindow() == window; }, 10000)) {
        ADD_FAILURE() << "the window did not become the foreground window";
        return false;
    }
    return xdotool(std::wstring(L"key ") + keys);
}

bool accessibleControls(HWND window, std::wstring* listing)
{
    listing->clear();
    SetForegroundWindow(window);
    if (!poll([window] { return GetForegroundWindow() == window; }, 10000)) {
        ADD_FAILURE() << "the window did not become the foreground window";
        return false;
    }
    const std::wstring file = test::binFolder() + L"controls-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    DeleteFileW(file.c_str());
    const test::ProcessResult probe =
        test::runProgram(test::binFolder() + L"zorvi_ui_probe.exe", L"controls " + test::quoted(file), 30000);
    const std::string utf8 = test::readFile(file);
    DeleteFileW(file.c_str());
    // An empty or unconvertible file gives length 0 and an empty listing. The listing is filled
    // even when the probe failed.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    listing->assign(static_cast<size_t>(length), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &(*listing)[0], length);
    return probe.started && probe.finished && probe.exitCode == 0;
}

// --- white backdrop

namespace {

DWORD WINAPI backdropThread(void* parameter)
{
    auto* ready = static_cast<HANDLE*>(parameter);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"ZorviTestBackdrop";
    // A second backdrop's registration fails, but the class from the first stays registered in the
    // process.
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(WS_EX_NOACTIVATE, L"ZorviTestBackdrop", L"backdrop", WS_POPUP | WS_VISIBLE, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    // HWND_BOTTOM puts it under every other window, and WS_EX_NOACTIVATE keeps it from taking the
    // focus.
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    UpdateWindow(window);
    SetEvent(*ready);
    // Repaints whatever the windows above it uncover, until the test quits this thread.
    MSG msg;
    // GetMessageW returns 0 on WM_QUIT and -1 on error; both end the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    // The window is destroyed on the thread that created it, as Win32 requires of windows.
    DestroyWindow(window);
    return 0;
}

} // namespace

WhiteBackdrop::WhiteBackdrop()
{
    // Manual reset, so one SetEvent releases the wait whenever it comes.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_thread = CreateThread(nullptr, 0, backdropThread, &ready, 0, &m_threadId);
    if (m_thread)
        WaitForSingleObject(ready, 5000);
    CloseHandle(ready);
}

WhiteBackdrop::~WhiteBackdrop()
{
    if (!m_thread)
        return;
    // WM_QUIT ends the thread's message loop; the thread then destroys its window.
    PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    WaitForSingleObject(m_thread, 5000);
    CloseHandle(m_thread);
}

// --- screen pixels

WindowShot::WindowShot(HWND window)
    : ScreenShot(windowRect(window).left, windowRect(window).top, windowRect(window).right - windowRect(window).left,
                 windowRect(window).bottom - windowRect(window).top)
{
}

LxColor WindowShot::pixel(int x, int y) const
{
    // Outside the shot, all channels are 0, which count sees as black.
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return {0, 0, 0, 0};
    return at(x, y);
}

int WindowShot::count(const RECT& area, const LxColor& color, int tolerance) const
{
    int n = 0;
    // Both corners are inclusive: {x, y, x, y} covers one pixel, and left 0 with right 2 covers
    // three columns.
    for (int y = area.top; y <= area.bottom; ++y)
        for (int x = area.left; x <= area.right; ++x) {
            const LxColor c = pixel(x, y);
            // Each comparison adds 1 when all three channels are within tolerance.
            n += std::abs(c.r - color.r) <= tolerance && std::abs(c.g - color.g) <= tolerance &&
                 std::abs(c.b - color.b) <= tolerance;
        }
    return n;
}

void WindowShot::save(const wchar_t* name) const
{
    LxGdiplusSession gdiplus;
    ScreenShot::save(name);
}

int filledBarLength(const WindowShot& shot)
{
    // To the last bar-coloured pixel: Wine's GDI+ may leave the first column of a stretched image
    // part unpainted, a gap inside the bar.
    const LxColor bar{66, 147, 210, 255};
    int length = 0;
    // The bar runs from x 86 to 452 on row 296. Bar pixels at 86..200 with a gap at 150 still give
    // a length of 115.
    for (int x = kBarLeft; x <= kBarRight; ++x) {
        const RECT pixel = {x, kBarTop, x, kBarTop};
        if (shot.count(pixel, bar, 40) > 0)
            length = x - kBarLeft + 1;
    }
    return length;
}

} // namespace uninstall_test
