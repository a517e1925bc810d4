#pragma once
// Shared pieces of the frame-window tests: the native window's rectangle, the window's own
// premultiplied pixels (and a PNG of them below build/), a wait for its paint to be done, and a
// press-move-release gesture through SendInput.

#include <windows.h>

#include <string>
#include <vector>

#include "LxFrameWindow.h"
#include "LxGdiplus.h"
#include "LxGraphicsView.h"
#include "LxWindow.h"
#include "LxWindowAdapter.h"
#include "MessagePump.h"
#include "RealWindow.h"
#include "TestSupport.h"

inline LxRect windowRectOf(HWND hwnd)
{
    RECT r = {};
    GetWindowRect(hwnd, &r);
    return {r.left, r.top, r.right - 1, r.bottom - 1};
}

// The window's own premultiplied pixel (0xAARRGGBB), as handed to UpdateLayeredWindow.
inline unsigned pixelAt(const LxFrameWindow& frame, int x, int y)
{
    return static_cast<LxWindow*>(frame.view()->window())->adapter()->backBuffer().pixel(x, y);
}
inline unsigned alphaAt(const LxFrameWindow& frame, int x, int y)
{
    return pixelAt(frame, x, y) >> 24;
}

// Runs the thread's messages until the window's back buffer holds all its scene has changed.
inline ::testing::AssertionResult awaitPainted(const LxFrameWindow& frame)
{
    return awaitPainted(static_cast<LxWindow*>(frame.view()->window()), false);
}

// Writes the window's back buffer, alpha included, as a PNG below build/.
inline void saveWindow(const LxFrameWindow& frame, const wchar_t* name)
{
    const LxBackBuffer& buffer = static_cast<LxWindow*>(frame.view()->window())->adapter()->backBuffer();
    std::vector<unsigned> pixels(static_cast<std::size_t>(buffer.width()) * buffer.height());
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x)
            pixels[static_cast<std::size_t>(y) * buffer.width() + x] = buffer.pixel(x, y);
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (LxGdip::GdipCreateBitmapFromScan0(buffer.width(), buffer.height(), buffer.width() * 4,
                                          PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pixels.data()),
                                          &bitmap) != Gdiplus::Ok)
        return;
    const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    const std::wstring path = test::binFolder() + L"..\\..\\" + name;
    LxGdip::GdipSaveImageToFile(bitmap, path.c_str(), &png, nullptr);
    LxGdip::GdipDisposeImage(bitmap);
}

inline INPUT mouseInput(DWORD flags, int x = 0, int y = 0)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        input.mi.dx = (x * 65535 + GetSystemMetrics(SM_CXSCREEN) / 2) / (GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = (y * 65535 + GetSystemMetrics(SM_CYSCREEN) / 2) / (GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    return input;
}

// Presses at (x, y) on the screen, moves by (dx, dy) in steps and releases. The whole gesture is
// queued at once: a press that starts the system's move or size loop does not return to this
// thread until the release. Returns once the thread has taken the whole gesture from its queue
// (false when it has not within 5 s), so that a check that the gesture changed nothing follows
// its release.
inline bool drag(int x, int y, int dx, int dy)
{
    SetCursorPos(x, y);
    pumpFor(100);  // the pointer rests before the press, as a hand's would: pace, not a wait
    std::vector<INPUT> inputs{mouseInput(MOUSEEVENTF_LEFTDOWN)};
    for (int step = 1; step <= 4; ++step)
        inputs.push_back(mouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x + dx * step / 4, y + dy * step / 4));
    inputs.push_back(mouseInput(MOUSEEVENTF_LEFTUP));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return pumpUntil([] { return HIWORD(GetQueueStatus(QS_MOUSEBUTTON)) == 0; }, 5000);
}
