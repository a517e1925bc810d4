// Real toolkit windows on the virtual display: pixels read back from the screen, input injected
// with SendInput, showing, resizing, centring and destruction. (xdotool, which this Windows process
// cannot start, presses from outside in the gallery's test.)
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DrawingFixture.h"
#include "LxApplication.h"
#include "LxDefaultEventHandlers.h"
#include "LxGraphicsRectItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsView.h"
#include "LxWindow.h"
#include "LxWindowAdapter.h"
#include "MessagePump.h"
#include "RealWindow.h"
#include "SceneFixture.h"
#include "TestSupport.h"

namespace {

const LxColor kRed{220, 30, 40, 255};
const LxColor kHalfBlue{0, 0, 255, 128};

class WindowTest : public ::testing::Test {
protected:
    // A window of 200 x 150 at (100, 100): a red square at its top-left, a half-transparent blue
    // bar, and nothing (transparent) below it.
    void buildAndShow(bool awaitFirstFrame = true)
    {
        auto* back = new LxGraphicsRectItem(nullptr, scene);
        back->setGeometry(0, 0, 200, 100);
        back->setColor({0, 0, 0, 0});
        red = new LxGraphicsRectItem(back);
        red->setGeometry(0, 0, 60, 60);
        red->setColor(kRed);
        red->setObjectName(L"red");
        red->setEventHandler(new ProbeHandler(red, &log));
        red->setAcceptedMouseButtons(1);
        auto* blue = new LxGraphicsRectItem(back);
        blue->setGeometry(80, 0, 120, 60);
        blue->setColor(kHalfBlue);
        view->show(SW_SHOWNOACTIVATE, LxRect::fromSize(100, 100, 200, 150));
        window = static_cast<LxWindow*>(view->window());
        ASSERT_NE(window->hwnd(), nullptr);
        if (!awaitFirstFrame)
            return;
        ASSERT_TRUE(pumpUntil([&] { return window->adapter()->presentCount() > 0; }, 5000));
        ASSERT_TRUE(awaitPainted(window, true));
    }

    int count(const LxClassInfo* type) const
    {
        int n = 0;
        for (const SeenEvent& seen : log)
            n += seen.type == type->className();
        return n;
    }

    LxApplication app;
    ClientAreaScene parts;
    LxGraphicsScene* scene = parts.scene;
    LxGraphicsView* view = parts.view;
    LxWindow* window = nullptr;
    LxGraphicsRectItem* red = nullptr;
    std::vector<SeenEvent> log;
};

// A plain opaque popup of one colour below the toolkit window, so blending has something to show.
class Backdrop {
public:
    Backdrop(int x, int y, int width, int height, COLORREF colour) : m_colour(colour), m_brush(CreateSolidBrush(colour))
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = m_brush;
        wc.lpszClassName = L"ZorviTestBackdrop";
        UnregisterClassW(wc.lpszClassName, wc.hInstance);
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, nullptr, WS_POPUP | WS_VISIBLE, x, y, width, height,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        UpdateWindow(m_hwnd);
    }
    ~Backdrop()
    {
        DestroyWindow(m_hwnd);
        DeleteObject(m_brush);
    }
    // Waits until the screen shows the backdrop's colour all over its rectangle.
    ::testing::AssertionResult awaitShown() const
    {
        RECT r = {};
        GetWindowRect(m_hwnd, &r);
        const LxColor colour{GetRValue(m_colour), GetGValue(m_colour), GetBValue(m_colour), 255};
        std::string seen;
        return awaitState(
            "the backdrop on the screen",
            [&] {
                const ScreenShot shot(r.left, r.top, r.right - r.left, r.bottom - r.top);
                for (int y = 0; y < shot.height(); ++y)
                    for (int x = 0; x < shot.width(); ++x)
                        if (!colorNear(shot.at(x, y), colour)) {
                            const LxColor c = shot.at(x, y);
                            seen = "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b)
                                   + ") at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                            return false;
                        }
                return true;
            },
            [&] { return seen; });
    }

private:
    COLORREF m_colour;
    HBRUSH m_brush;
    HWND m_hwnd = nullptr;
};


}  // namespace

TEST_F(WindowTest, ShownPixelsAreWhatWasPaintedOverTheDesktop)
{
    const Backdrop backdrop(100, 100, 200, 150, RGB(0, 200, 0));
    ASSERT_TRUE(backdrop.awaitShown());
    const ScreenShot desktop(100, 100, 200, 150);
    ASSERT_TRUE(colorNear(desktop.at(100, 30), {0, 200, 0, 255}));
    buildAndShow();
    const ScreenShot shot(100, 100, 200, 150);
    shot.save(L"lxwindow-shown.png");
    EXPECT_TRUE(colorNear(shot.at(30, 30), kRed));
    // The back buffer holds premultiplied pixels: half-transparent blue is (0, 0, 128, 128).
    EXPECT_EQ(window->adapter()->backBuffer().pixel(100, 30) >> 24, 128u);
    EXPECT_NEAR(int(window->adapter()->backBuffer().pixel(100, 30) & 0xff), 128, 2);
    const LxColor under = desktop.at(100, 30);
    const LxColor blended{static_cast<unsigned char>(under.r / 2), static_cast<unsigned char>(under.g / 2),
                          static_cast<unsigned char>(128 + under.b / 2), 255};
    const LxColor seen = shot.at(100, 30);
    if (!colorNear(seen, blended, 4) && colorNear(seen, {0, 0, 128, 255}, 4))
        GTEST_SKIP() << "Wine on a display without a compositing manager shows a layered window's pixels over "
                        "black, not blended with what lies below";
    EXPECT_TRUE(colorNear(seen, blended, 4));
    // Fully transparent pixels show the desktop.
    EXPECT_TRUE(colorNear(shot.at(100, 130), desktop.at(100, 130)));
}

TEST_F(WindowTest, SendInputReachesTheItemUnderThePointer)
{
    buildAndShow();
    click(100 + 25, 100 + 35);
    ASSERT_TRUE(pumpUntil([&] { return count(LxMouseClickedEvent::staticClassInfo()) == 1; }, 5000));
    ASSERT_GE(count(LxMouseDownEvent::staticClassInfo()), 1);
    for (const SeenEvent& seen : log)
        if (seen.type == L"LxMouseDownEvent")
            EXPECT_EQ(seen.itemPos, (LxPointF{25, 35}));
    // Outside the item: nothing for it. Input is handled in order, so once a click on the item
    // that follows has come, the one outside has been handled: the item saw only the second.
    log.clear();
    click(100 + 150, 100 + 120);
    click(100 + 25, 100 + 35);
    ASSERT_TRUE(pumpUntil([&] { return count(LxMouseClickedEvent::staticClassInfo()) == 1; }, 5000));
    EXPECT_EQ(count(LxMouseDownEvent::staticClassInfo()), 1);
}

// Turns its rectangle green when clicked.
class TurnsGreenOnClick : public ProbeHandler {
public:
    using ProbeHandler::ProbeHandler;
    void handle(LxEvent* event) override
    {
        ProbeHandler::handle(event);
        if (lx_cast<LxMouseClickedEvent>(event))
            static_cast<LxGraphicsRectItem*>(owner())->setColor({0, 160, 0, 255});
    }
};

TEST_F(WindowTest, InputIsAnsweredOnTheScreenBeforeItsMessageReturns)
{
    buildAndShow();
    red->setEventHandler(new TurnsGreenOnClick(red, &log));
    const int presents = window->adapter()->presentCount();
    // Press and release handed over as the system does, with nothing run in between: no timer
    // step and no paint message.
    SendMessageW(window->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(25, 35));
    SendMessageW(window->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(25, 35));
    ASSERT_EQ(count(LxMouseClickedEvent::staticClassInfo()), 1);
    EXPECT_GT(window->adapter()->presentCount(), presents);
    EXPECT_EQ(window->adapter()->backBuffer().pixel(30, 30) & 0xffffff, 0x00a000u);
    EXPECT_EQ(paintOutstanding(window, false), "");
    ASSERT_TRUE(awaitPainted(window, true));
    EXPECT_TRUE(colorNear(ScreenShot(100, 100, 200, 150).at(30, 30), {0, 160, 0, 255}));
}

TEST_F(WindowTest, HeldFramesKeepAShownWindowOffTheScreenUntilTheirRelease)
{
    auto* native = new LxWindow();
    view->setWindow(native, true);
    native->adapter()->setFramesHeld(true);
    buildAndShow(false);
    EXPECT_TRUE(IsWindowVisible(window->hwnd()));
    red->setColor({0, 160, 0, 255});  // a repaint asked for while held
    ASSERT_TRUE(awaitPainted(window, false));
    EXPECT_EQ(window->adapter()->presentCount(), 0);
    EXPECT_FALSE(colorNear(ScreenShot(100, 100, 200, 150).at(30, 30), {0, 160, 0, 255}));

    window->adapter()->setFramesHeld(false);
    EXPECT_EQ(window->adapter()->presentCount(), 1);
    EXPECT_EQ(window->adapter()->backBuffer().pixel(30, 30) & 0xffffff, 0x00a000u);
    ASSERT_TRUE(awaitPainted(window, true));
    EXPECT_TRUE(colorNear(ScreenShot(100, 100, 200, 150).at(30, 30), {0, 160, 0, 255}));
}

TEST_F(WindowTest, ShowingTwiceKeepsTheNativeWindowAndResizingRepaintsAtOnce)
{
    buildAndShow();
    HWND first = window->hwnd();
    view->show(SW_SHOWNOACTIVATE, LxRect::fromSize(0, 0, 50, 50));
    EXPECT_EQ(window->hwnd(), first);
    RECT r = {};
    GetWindowRect(first, &r);
    EXPECT_EQ(r.left, 100);  // the rectangle only places a new window

    red->setGeometry(0, 0, 300, 60);  // wider than the window is now
    ASSERT_TRUE(awaitPainted(window, false));
    const int presents = window->adapter()->presentCount();
    window->setGeometry(LxRect::fromSize(100, 100, 320, 150));
    // Redrawn completely, before any timer step: the new part already shows the item.
    EXPECT_EQ(window->adapter()->presentCount(), presents + 1);
    EXPECT_EQ(window->adapter()->backBuffer().width(), 320);
    EXPECT_EQ(window->adapter()->backBuffer().pixel(290, 30) >> 24, 255u);
    window->setGeometry(LxRect::fromSize(100, 100, 320, 150));  // unchanged: nothing happens
    EXPECT_EQ(window->adapter()->presentCount(), presents + 1);
    ASSERT_TRUE(awaitPainted(window, true));
    const ScreenShot shot(100, 100, 320, 150);
    shot.save(L"lxwindow-resized.png");
    EXPECT_TRUE(colorNear(shot.at(290, 30), kRed));
}

TEST_F(WindowTest, CentringAWindowLargerThanTheWorkAreaPinsItsTopLeft)
{
    buildAndShow();
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    window->setGeometry(LxRect::fromSize(10, 10, work.right - work.left + 300, work.bottom - work.top + 200));
    window->centerWindow();
    RECT r = {};
    GetWindowRect(window->hwnd(), &r);
    EXPECT_EQ(r.left, work.left);
    EXPECT_EQ(r.top, work.top);

    window->setGeometry(LxRect::fromSize(0, 0, 200, 100));
    window->centerWindow();
    GetWindowRect(window->hwnd(), &r);
    EXPECT_EQ(r.left, (work.left + work.right) / 2 - 100);
    EXPECT_EQ(r.top, (work.top + work.bottom) / 2 - 50);
}

TEST_F(WindowTest, NonClientPressesAreCompletedAndTheWayBackIsAnnounced)
{
    buildAndShow();
    HWND hwnd = window->hwnd();
    const LPARAM onRed = MAKELPARAM(100 + 20, 100 + 20);
    // (On the border code: DefWindowProc starts no move or size loop for it.)
    SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTBORDER, onRed);
    EXPECT_EQ(count(LxMouseDownEvent::staticClassInfo()), 1);
    // After a caption drag the system's move loop swallowed the release: the next non-client
    // move completes it.
    SendMessageW(hwnd, WM_NCMOUSEMOVE, HTCAPTION, onRed);
    EXPECT_EQ(count(LxMouseUpEvent::staticClassInfo()), 1);
    EXPECT_EQ(count(LxMouseClickedEvent::staticClassInfo()), 1);
    SendMessageW(hwnd, WM_NCMOUSEMOVE, HTCAPTION, onRed);
    EXPECT_EQ(count(LxMouseUpEvent::staticClassInfo()), 1);

    int announced = 0;
    view->eventHandler()->setFilter(LxMouseNcToClientEvent::staticClassInfo(),
                                    [&](LxGraphicsView*, LxEvent*) { ++announced; });
    log.clear();
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(21, 20));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(count(LxMouseMoveEvent::staticClassInfo()), 2);
    // Without a view nothing is sent, and hit tests answer the caption.
    window->setView(nullptr);
    EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, onRed), HTCAPTION);
    window->setView(view);
}

TEST_F(WindowTest, DestroyingTheLastWindowEndsTheLoop)
{
    buildAndShow();
    EXPECT_EQ(app.windows().size(), 1u);
    PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);  // DefWindowProc destroys it
    LxTimer watchdog;
    struct Quit : LxRttiObject {
        void fire() { PostQuitMessage(99); }
    } quit;
    watchdog.timeout.connect(&quit, &Quit::fire);
    watchdog.start(10000);
    EXPECT_EQ(app.exec(), 0);
    EXPECT_TRUE(app.windows().isEmpty());
    EXPECT_EQ(window->hwnd(), nullptr);
}
