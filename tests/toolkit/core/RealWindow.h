#pragma once
// Real-window test helpers: a scene and view whose window is client area everywhere, a copy of the
// screen's pixels (written as a PNG below build/ for a look by eye), a wait for a window's paint
// to be done (and on the screen) and mouse input through SendInput. GDI+ must be running for
// save().

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "LxAnimationDriver.h"
#include "LxDefaultEventHandlers.h"
#include "LxGdiplus.h"
#include "LxGeometry.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsView.h"
#include "LxWindow.h"
#include "LxWindowAdapter.h"
#include "MessagePump.h"
#include "TestSupport.h"

// A scene (owning its top-level items) and a view with the default handlers; the view answers
// every hit test with "client", so items, not the caption, get the mouse.
struct ClientAreaScene {
    ClientAreaScene()
    {
        scene = new LxGraphicsScene();
        scene->setEventHandler(new LxDefaultSceneEventHandler());
        scene->setFlag(LxGraphicsScene::OwnsTopLevelItems);
        view = new LxGraphicsView(scene);
        view->setEventHandler(new LxDefaultViewEventHandler());
        view->eventHandler()->setFilter(LxNcHitTestEvent::staticClassInfo(), [](LxGraphicsView*, LxEvent* event) {
            static_cast<LxNcHitTestEvent*>(event)->result = HTCLIENT;
            event->accept();
        });
    }
    ~ClientAreaScene()
    {
        delete view;
        delete scene;
    }
    ClientAreaScene(const ClientAreaScene&) = delete;
    ClientAreaScene& operator=(const ClientAreaScene&) = delete;

    LxGraphicsScene* scene;
    LxGraphicsView* view;
};

// The screen's pixels of a rectangle, copied once.
class ScreenShot {
public:
    ScreenShot(int x, int y, int width, int height) : m_width(width), m_height(height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, m_bitmap);
        m_taken = screen && memory && m_bitmap && bits && BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        m_bits = static_cast<const unsigned*>(bits);
    }
    ~ScreenShot() { DeleteObject(m_bitmap); }
    ScreenShot(const ScreenShot&) = delete;
    ScreenShot& operator=(const ScreenShot&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // False when the screen could not be read (every pixel then reads as black).
    bool taken() const { return m_taken; }
    LxColor at(int x, int y) const
    {
        if (!m_bits)
            return {0, 0, 0, 255};
        const unsigned v = m_bits[y * m_width + x];
        return {static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v), 255};
    }
    // Writes the shot as a PNG below build/ for a look by eye; false when it could not.
    bool save(const wchar_t* name) const
    {
        Gdiplus::GpBitmap* bitmap = nullptr;
        if (!m_bitmap || LxGdip::GdipCreateBitmapFromHBITMAP(m_bitmap, nullptr, &bitmap) != Gdiplus::Ok)
            return false;
        const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
        const std::wstring path = test::binFolder() + L"..\\..\\" + name;
        const bool saved = LxGdip::GdipSaveImageToFile(bitmap, path.c_str(), &png, nullptr) == Gdiplus::Ok;
        LxGdip::GdipDisposeImage(bitmap);
        return saved;
    }

private:
    int m_width, m_height;
    HBITMAP m_bitmap = nullptr;
    const unsigned* m_bits = nullptr;
    bool m_taken = false;
};

// What keeps the window from showing all its scene has changed, empty when nothing does: an
// animation running or about to start, a repaint waiting in the scene's update step or in the
// native window, and with onScreen an opaque pixel of the back buffer that the screen does not
// show (within 4 per channel).
inline std::string paintOutstanding(LxWindow* window, bool onScreen)
{
    if (!window || !window->hwnd())
        return "no native window";
    if (const LxAnimationDriver* driver = LxAnimationDriver::existing())
        if (!driver->runningAnimations().isEmpty() || !driver->waitingAnimations().isEmpty())
            return "an animation running";
    const LxGraphicsScene* scene = window->view() ? window->view()->scene() : nullptr;
    if (scene && scene->updatePending())
        return "the scene's update step pending";
    if (GetUpdateRect(window->hwnd(), nullptr, FALSE))
        return "a region of the window invalid";
    if (!onScreen)
        return {};
    const LxBackBuffer& buffer = window->adapter()->backBuffer();
    RECT r = {};
    GetWindowRect(window->hwnd(), &r);
    const ScreenShot shot(r.left, r.top, buffer.width(), buffer.height());
    int differing = 0;
    char first[96] = {};
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x) {
            const unsigned painted = buffer.pixel(x, y);
            if (painted >> 24 != 255)
                continue;
            const LxColor seen = shot.at(x, y);
            if (std::abs(seen.r - int((painted >> 16) & 0xff)) <= 4 && std::abs(seen.g - int((painted >> 8) & 0xff)) <= 4
                && std::abs(seen.b - int(painted & 0xff)) <= 4)
                continue;
            if (differing++ == 0)
                std::snprintf(first, sizeof first, "first at (%d, %d): screen %02X%02X%02X, painted %06X", x, y, seen.r,
                              seen.g, seen.b, painted & 0xffffff);
        }
    if (differing == 0)
        return {};
    return std::to_string(differing) + " opaque pixels not on the screen, " + first;
}

// Runs the thread's messages until paintOutstanding() finds nothing; on failure it says what it
// found last.
inline ::testing::AssertionResult awaitPainted(LxWindow* window, bool onScreen, unsigned timeoutMs = 5000)
{
    std::string outstanding;
    return awaitState(
        onScreen ? "the window painted and on the screen" : "the window painted",
        [&] {
            outstanding = paintOutstanding(window, onScreen);
            return outstanding.empty();
        },
        [&] { return outstanding; }, timeoutMs);
}

// Left button events at the pointer's place through SendInput.
inline void sendLeftButton(bool down)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof(INPUT));
}

// Moves the pointer to (x, y) with an absolute SendInput move (so the window sees a mouse move).
inline void movePointer(int x, int y)
{
    SetCursorPos(x, y);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>((x * 65535 + GetSystemMetrics(SM_CXSCREEN) / 2) / (GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = static_cast<LONG>((y * 65535 + GetSystemMetrics(SM_CYSCREEN) / 2) / (GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(INPUT));
}

inline void click(int x, int y)
{
    SetCursorPos(x, y);
    sendLeftButton(true);
    sendLeftButton(false);
}
