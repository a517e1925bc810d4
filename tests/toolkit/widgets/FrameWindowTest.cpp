// The frame window: its layers and hit codes on a bare frame window, then real windows on the
// virtual display driven by SendInput (dragging, resizing, maximising) with the window's pixels
// read back and written to build/ as PNGs.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameWindowSupport.h"
#include "LxAnchors.h"
#include "LxApplication.h"
#include "LxFrameWindow.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsRectItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxGraphicsView.h"
#include "LxImageWidget.h"
#include "LxLabel.h"
#include "LxPositioner.h"
#include "LxPushButton.h"
#include "LxTitleBar.h"
#include "LxWindow.h"
#include "LxWindowAdapter.h"
#include "MessagePump.h"
#include "TestSupport.h"

namespace {

class FrameWindowTest : public ::testing::Test {
protected:
    ~FrameWindowTest() override { delete frame; }

    // A 300 x 200 frame window at (100, 100), not centred, with a picture (a plain rectangle item)
    // at (40, 40) and a widget of hit-test mode 0 at (160, 40), both 60 x 40 in window coordinates.
    void build(bool resizable = true)
    {
        frame = new LxFrameWindow();
        frame->setAttribute(LxFrameWindow::Resizable, resizable);
        frame->setCenterOnShow(false);
        frame->setWindowGeometry(100, 100, 300, 200);
        picture = new LxGraphicsRectItem(frame);
        picture->setGeometry(40 - 8, 40 - 8, 60, 40);
        picture->setColor({40, 90, 200, 255});
        widget = new LxWidgetItem(frame);
        widget->setGeometry(160 - 8, 40 - 8, 60, 40);
        widget->background()->setColor({200, 60, 40, 255});
    }
    void show()
    {
        frame->showWindow(SW_SHOWNORMAL);
        ASSERT_NE(frame->nativeWindowHandle(), nullptr);
        LxWindow* window = static_cast<LxWindow*>(frame->view()->window());
        ASSERT_TRUE(pumpUntil([&] { return window->adapter()->presentCount() > 0; }, 5000));
        ASSERT_TRUE(awaitPainted(*frame));
    }
    HWND hwnd() const { return frame->nativeWindowHandle(); }
    LRESULT hitTest(int x, int y) const
    {
        const LxRect r = windowRectOf(hwnd());
        return SendMessageW(hwnd(), WM_NCHITTEST, 0, MAKELPARAM(r.left + x, r.top + y));
    }

    LxApplication app;
    LxFrameWindow* frame = nullptr;
    LxGraphicsRectItem* picture = nullptr;
    LxWidgetItem* widget = nullptr;
};

}  // namespace

TEST_F(FrameWindowTest, NewFrameWindowHasItsDefaultsAndLayers)
{
    frame = new LxFrameWindow();
    EXPECT_EQ(frame->windowRect(), (LxRect{0, 0, 639, 479}));
    EXPECT_EQ(frame->windowTitle(), LxString(L"Tarvel Engine"));
    EXPECT_EQ(frame->windowIcon(), 101);
    EXPECT_TRUE(frame->testAttribute(LxFrameWindow::Resizable));
    EXPECT_FALSE(frame->testAttribute(LxFrameWindow::DeleteOnClose));
    EXPECT_FALSE(frame->testAttribute(500));
    EXPECT_TRUE(frame->centerOnShow());
    EXPECT_EQ(frame->objectName(), LxString(L"window"));
    EXPECT_EQ(frame->hitTestMode(), 1);
    EXPECT_TRUE(frame->testFlag(LxGraphicsItem::ItemIsMovable));
    EXPECT_FALSE(frame->testFlag(LxGraphicsItem::ItemAcceptsHover));
    EXPECT_EQ(frame->nativeWindowHandle(), nullptr);

    LxGraphicsItem* full = frame->fullContentLayer();
    EXPECT_EQ(frame->scene()->specialItem(LxGraphicsScene::WindowRoot), frame);
    EXPECT_EQ(frame->scene()->topLevelItems().size(), 1u);
    EXPECT_EQ(full->objectName(), LxString(L"_fullcontentlayer"));
    EXPECT_EQ(full->geometry(), (LxRectF{0, 0, 640, 480}));
    struct Layer {
        LxGraphicsItem* item;
        const wchar_t* name;
        LxGraphicsItem* parent;
        double z;
        LxRectF geometry;
    };
    const Layer layers[] = {
        {frame->shadowItem(), L"border", full, 1, {0, 0, 640, 480}},
        {frame->contentContainer(), L"contentcontainerlayer", full, 0, {8, 8, 624, 464}},
        {frame->backgroundItem(), L"background", frame->contentContainer(), 1, {0, 0, 624, 464}},
        {frame, L"window", frame->contentContainer(), 2, {0, 0, 624, 464}},
        {frame->popupLayer(), L"popupLayer", frame->contentContainer(), 3, {0, 0, 624, 464}},
    };
    for (const Layer& layer : layers) {
        SCOPED_TRACE(std::wstring(layer.name));
        EXPECT_EQ(layer.item->objectName(), LxString(layer.name));
        EXPECT_EQ(layer.item->parentItem(), layer.parent);
        EXPECT_EQ(layer.item->zValue(), layer.z);
        EXPECT_EQ(layer.item->geometry(), layer.geometry);
    }
    EXPECT_FALSE(frame->shadowItem()->fillCenter());
    EXPECT_FALSE(frame->shadowItem()->pixmap().isNull());
    EXPECT_EQ(frame->backgroundItem()->color(), (LxColor{143, 201, 151, 245}));
    EXPECT_TRUE(frame->contentContainer()->testFlag(LxGraphicsItem::ItemClipsChildrenToShape));

    // Without a native window the layers follow the stored rectangle.
    frame->resize(300, 200);
    EXPECT_EQ(frame->windowRect(), (LxRect{0, 0, 299, 199}));
    EXPECT_EQ(frame->geometry(), (LxRectF{0, 0, 284, 184}));
    frame->setWindowHeight(100);
    EXPECT_EQ(frame->windowRect(), (LxRect{0, 0, 299, 99}));
}

TEST_F(FrameWindowTest, BorderHitCodesOfResizableAndFixedWindows)
{
    frame = new LxFrameWindow();
    frame->setWindowGeometry(0, 0, 100, 80);
    struct Case {
        int x, y;
        int resizable;
        int fixed;
    };
    const Case cases[] = {
        {0, 0, 13, 1},   {3, 3, 13, 1},   {0, 4, 10, 1},   {3, 75, 10, 1},  {96, 0, 14, 1},  {99, 3, 14, 1},
        {96, 4, 11, 1},  {99, 50, 11, 1}, {4, 0, 12, 1},   {95, 3, 12, 1},  {0, 76, 16, 1},  {3, 79, 16, 1},
        {99, 79, 17, 1}, {90, 70, 17, 1}, {81, 79, 15, 1}, {4, 76, 15, 1},  {85, 65, 1, 1},  {50, 40, 1, 1},
        {4, 4, 1, 1},    {97, 61, 11, 1}, {86, 66, 17, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        frame->setAttribute(LxFrameWindow::Resizable, true);
        EXPECT_EQ(frame->borderHitCode(c.x, c.y), c.resizable);
        frame->setAttribute(LxFrameWindow::Resizable, false);
        EXPECT_EQ(frame->borderHitCode(c.x, c.y), c.fixed);
    }
}

TEST_F(FrameWindowTest, PressesOnTheBackgroundAndPicturesDragButWidgetsDoNot)
{
    build();
    show();
    const LxRect start = windowRectOf(hwnd());
    EXPECT_EQ(start, (LxRect{100, 100, 399, 299}));
    EXPECT_EQ(hitTest(20, 150), HTCAPTION);   // empty background
    EXPECT_EQ(hitTest(60, 60), HTCAPTION);    // on the picture
    EXPECT_EQ(hitTest(180, 60), HTCLIENT);    // on the widget
    widget->setHitTestMode(2);                // transparent: its parent, the window, decides
    EXPECT_EQ(hitTest(180, 60), HTCAPTION);
    widget->setHitTestMode(0);

    struct Case {
        const char* what;
        int x, y;
        bool moves;
    };
    const Case cases[] = {{"background", 20, 150, true}, {"picture", 60, 60, true}, {"widget", 180, 60, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LxRect before = windowRectOf(hwnd());
        ASSERT_TRUE(drag(before.left + c.x, before.top + c.y, 40, 30)) << "the gesture was not taken from the queue";
        const LxRect after = windowRectOf(hwnd());
        if (c.moves) {
            EXPECT_EQ(after, (LxRect{before.left + 40, before.top + 30, before.right + 40, before.bottom + 30}));
            EXPECT_EQ(frame->windowRect(), after);
        } else {
            EXPECT_EQ(after, before);
        }
    }
    saveWindow(*frame, L"lxframewindow-normal.png");
}

TEST_F(FrameWindowTest, TheBorderAndTheLargerCornerResize)
{
    build();
    show();
    EXPECT_EQ(hitTest(299, 100), HTRIGHT);
    EXPECT_EQ(hitTest(150, 199), HTBOTTOM);
    EXPECT_EQ(hitTest(286, 186), HTBOTTOMRIGHT);  // 13 pixels in: the grip reaches 14
    EXPECT_EQ(hitTest(2, 2), HTTOPLEFT);

    // (A SendInput drag on the border does not come back from Wine's size loop under Xvfb; the
    // size change itself is made through the window rectangle here, and by xdotool from outside
    // in frame-show.sh.)
    frame->setWindowGeometry(100, 100, 350, 200);
    ASSERT_TRUE(awaitPainted(*frame));
    EXPECT_EQ(windowRectOf(hwnd()), (LxRect{100, 100, 449, 299}));
    // The content follows: the container stays 8 pixels inside, and the new corner is round.
    EXPECT_EQ(frame->contentContainer()->geometry(), (LxRectF{8, 8, 334, 184}));
    EXPECT_LT(alphaAt(*frame, 341, 191), 200u);
    EXPECT_EQ(alphaAt(*frame, 330, 150), 245u);
    EXPECT_EQ(hitTest(349, 100), HTRIGHT);
    saveWindow(*frame, L"lxframewindow-resized.png");
}

TEST_F(FrameWindowTest, AFixedWindowHasNoBorderAndLosesItsSizingStyles)
{
    build(false);
    show();
    const LONG style = GetWindowLongW(hwnd(), GWL_STYLE);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
    for (const POINT p : {POINT{299, 100}, POINT{150, 199}, POINT{298, 198}, POINT{0, 0}, POINT{1, 100}})
        EXPECT_EQ(hitTest(p.x, p.y), HTCLIENT) << p.x << "," << p.y;
    // A press where the border would be (on the shadow, outside the content) neither sizes nor moves.
    ASSERT_TRUE(drag(100 + 298, 100 + 100, 50, 0)) << "the gesture was not taken from the queue";
    EXPECT_EQ(windowRectOf(hwnd()), (LxRect{100, 100, 399, 299}));
}

TEST_F(FrameWindowTest, ShadowFallsOffOutwardsAndCornersAreRounded)
{
    build();
    show();
    saveWindow(*frame, L"lxframewindow-shadow.png");
    // Along the left edge, outwards from the content: alpha falls, and never rises.
    unsigned previous = alphaAt(*frame, 8, 100);
    // The background colour's own alpha, over the faint inner edge of the shadow beneath it.
    EXPECT_GE(previous, 245u);
    EXPECT_LE(previous, 247u);
    for (int x = 7; x >= 0; --x) {
        const unsigned alpha = alphaAt(*frame, x, 100);
        EXPECT_LE(alpha, previous) << x;
        previous = alpha;
    }
    EXPECT_LT(alphaAt(*frame, 0, 100), alphaAt(*frame, 6, 100));
    // Even where the shadow has faded out, the resize border keeps alpha 1: a layered window's
    // fully transparent pixels let the pointer through to the window beneath.
    for (const POINT p : {POINT{0, 100}, POINT{299, 0}, POINT{150, 199}, POINT{299, 199}})
        EXPECT_GE(alphaAt(*frame, p.x, p.y), 1u) << p.x << "," << p.y;
    EXPECT_GT(alphaAt(*frame, 6, 100), 0u);
    // The content's rounded corner lets the shadow through (no content pixel), the middle is opaque.
    EXPECT_LT(alphaAt(*frame, 8, 8), 200u);
    EXPECT_LT(alphaAt(*frame, 291, 191), 200u);
    EXPECT_EQ(alphaAt(*frame, 8 + 5, 8 + 5), 245u);
    EXPECT_EQ(alphaAt(*frame, 150, 150), 245u);
    EXPECT_EQ(alphaAt(*frame, 60, 60), 255u);  // the opaque picture
}

TEST_F(FrameWindowTest, MaximisingDropsShadowAndRoundingAndRestoringBringsThemBack)
{
    build();
    show();
    frame->showWindow(SW_MAXIMIZE);
    ASSERT_TRUE(pumpUntil([&] { return IsZoomed(hwnd()) != FALSE; }, 3000));
    ASSERT_TRUE(awaitPainted(*frame));
    // (Wine without a window manager keeps the window's size when maximising; the layers follow
    // the maximised state all the same.)
    EXPECT_FALSE(frame->shadowItem()->isVisible());
    EXPECT_FALSE(frame->contentContainer()->testFlag(LxGraphicsItem::ItemClipsChildrenToShape));
    EXPECT_EQ(frame->contentContainer()->geometry().x, 0.0);
    EXPECT_EQ(alphaAt(*frame, 0, 0), 245u);  // content right up to the corner
    EXPECT_EQ(alphaAt(*frame, 0, 100), 245u);
    EXPECT_EQ(hitTest(1, 100), HTCLIENT);    // no sizing border while maximised
    saveWindow(*frame, L"lxframewindow-maximised.png");

    frame->showWindow(SW_RESTORE);
    ASSERT_TRUE(pumpUntil([&] { return IsZoomed(hwnd()) == FALSE; }, 3000));
    ASSERT_TRUE(awaitPainted(*frame));
    EXPECT_FALSE(IsZoomed(hwnd()));
    EXPECT_EQ(windowRectOf(hwnd()), (LxRect{100, 100, 399, 299}));
    EXPECT_TRUE(frame->shadowItem()->isVisible());
    EXPECT_TRUE(frame->contentContainer()->testFlag(LxGraphicsItem::ItemClipsChildrenToShape));
    EXPECT_EQ(frame->contentContainer()->geometry(), (LxRectF{8, 8, 284, 184}));
    EXPECT_LT(alphaAt(*frame, 0, 100), 100u);
    EXPECT_EQ(alphaAt(*frame, 150, 150), 245u);
    saveWindow(*frame, L"lxframewindow-restored.png");
}

TEST_F(FrameWindowTest, ShowingCentresAndClosingWithDeleteOnCloseDeletesLater)
{
    frame = new LxFrameWindow();
    frame->resize(300, 200);
    frame->setWindowTitle(L"Frame");
    frame->showWindow(SW_SHOWNORMAL);
    ASSERT_TRUE(awaitPainted(*frame));
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const LxRect r = windowRectOf(hwnd());
    EXPECT_EQ(r.left, (work.left + work.right) / 2 - 150);
    EXPECT_EQ(r.top, (work.top + work.bottom) / 2 - 100);
    wchar_t text[32] = {};
    GetWindowTextW(hwnd(), text, 32);
    EXPECT_STREQ(text, L"Frame");

    LxWeakPtr<LxFrameWindow> guard(frame);
    frame->setAttribute(LxFrameWindow::DeleteOnClose);
    frame->close();
    EXPECT_EQ(frame->nativeWindowHandle(), nullptr);
    EXPECT_FALSE(frame->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return guard.get() == nullptr; }, 3000));
    frame = nullptr;
}

TEST_F(FrameWindowTest, TitleBarButtonsFollowTheResizableAttribute)
{
    struct Case {
        bool resizable;
        std::vector<std::wstring> buttons;
    };
    const Case cases[] = {{true, {L"minimum", L"restore", L"maximum", L"closed"}}, {false, {L"closed"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resizable);
        LxFrameWindow window;
        window.setAttribute(LxFrameWindow::Resizable, c.resizable);
        window.setWindowTitle(L"Titled");
        window.resize(400, 300);
        auto* bar = new LxTitleBar(&window);
        ASSERT_EQ(bar->frameWindow(), &window);
        std::vector<std::wstring> names;
        for (LxGraphicsItem* child : bar->buttonRow()->childItems())
            names.push_back(child->objectName().c_str());
        EXPECT_EQ(names, c.buttons);
        EXPECT_EQ(bar->caption()->textItem()->text(), LxString(L"Titled"));
        // Across the top of the window's content, 50 high; the close button at the right end.
        EXPECT_EQ(bar->geometry(), (LxRectF{0, 0, 384, 50}));
        const LxRectF close = bar->button(L"closed")->sceneBoundingRect();
        EXPECT_EQ(close.x + close.width, 8 + 384.0);
        if (c.resizable) {
            EXPECT_FALSE(bar->button(L"restore")->isVisible());
        }
        // A second attach to the same window changes nothing.
        LxRowPositioner* row = bar->buttonRow();
        bar->attachTo(&window);
        EXPECT_EQ(bar->buttonRow(), row);
    }
}

TEST_F(FrameWindowTest, TitleBarIconAndCaptionDragAndItsButtonsAct)
{
    build();
    frame->setWindowGeometry(100, 100, 400, 300);
    auto* bar = new LxTitleBar();
    bar->setParentItem(frame);  // attaches on the parent change
    ASSERT_EQ(bar->frameWindow(), frame);
    show();
    const auto centreOf = [&](LxGraphicsItem* item) {
        const LxRectF r = item->sceneBoundingRect();
        return POINT{lxRound(r.x + r.width / 2), lxRound(r.y + r.height / 2)};
    };
    const POINT icon = centreOf(bar->icon()), caption = centreOf(bar->caption());
    const POINT maximum = centreOf(bar->button(L"maximum")), closed = centreOf(bar->button(L"closed"));
    EXPECT_EQ(hitTest(icon.x, icon.y), HTCAPTION);
    EXPECT_EQ(hitTest(caption.x, caption.y), HTCAPTION);
    EXPECT_EQ(hitTest(maximum.x, maximum.y), HTCLIENT);
    EXPECT_EQ(hitTest(closed.x, closed.y), HTCLIENT);
    saveWindow(*frame, L"lxframewindow-titlebar.png");

    ASSERT_TRUE(drag(100 + caption.x, 100 + caption.y, 30, 20)) << "the gesture was not taken from the queue";
    EXPECT_EQ(windowRectOf(hwnd()), (LxRect{130, 120, 529, 419}));

    // The pointer comes to rest on the button first, as a hand's would.
    movePointer(130 + maximum.x, 120 + maximum.y);
    ASSERT_TRUE(pumpUntil([&] { return (bar->button(L"maximum")->background()->stateBits() & LxGraphicsFrameItem::StateHover) != 0; }, 3000));
    ASSERT_TRUE(drag(130 + maximum.x, 120 + maximum.y, 0, 0)) << "the gesture was not taken from the queue";
    ASSERT_TRUE(pumpUntil([&] { return IsZoomed(hwnd()) != FALSE; }, 3000));
    EXPECT_FALSE(frame->shadowItem()->isVisible());
    frame->showWindow(SW_RESTORE);
    ASSERT_TRUE(pumpUntil([&] { return IsZoomed(hwnd()) == FALSE; }, 3000));
    ASSERT_TRUE(awaitPainted(*frame));

    ASSERT_TRUE(drag(130 + closed.x, 120 + closed.y, 0, 0)) << "the gesture was not taken from the queue";
    ASSERT_TRUE(pumpUntil([&] { return frame->nativeWindowHandle() == nullptr; }, 3000));
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(FrameWindowTest, ADpiChangeLaysTheWindowOutAtTheNewScaleInTheSuggestedRectangle)
{
    build();
    show();
    ASSERT_EQ(frame->view()->scale(), 1.0);
    // The system's message as it comes when the window reaches a screen of another DPI: the new
    // DPI and the rectangle it suggests, which the window takes.
    const struct {
        int dpi;
        RECT suggested;
        double scale;
    } steps[] = {{144, {120, 110, 570, 410}, 1.5}, {192, {60, 50, 660, 450}, 2.0}, {96, {100, 100, 400, 300}, 1.0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.dpi << " DPI");
        SendMessageW(hwnd(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(step.dpi, step.dpi),
                     reinterpret_cast<LPARAM>(&step.suggested));
        const RECT& s = step.suggested;
        EXPECT_EQ(windowRectOf(hwnd()), (LxRect{s.left, s.top, s.right - 1, s.bottom - 1}));
        EXPECT_EQ(frame->view()->scale(), step.scale);
        EXPECT_EQ(frame->windowRect(), LxRect::fromSize(s.left, s.top, 300, 200)) << "sizes stay in 96-DPI units";
        ASSERT_TRUE(awaitPainted(*frame));
        const auto device = [&](int v) { return lxRound(v * step.scale); };
        // The picture (window 40, 40, 60 x 40) and the widget (160, 40) at their device places,
        // their edges on whole pixels; the hit test finds them there.
        EXPECT_EQ(pixelAt(*frame, device(40), device(40)), 0xff285ac8u);
        EXPECT_EQ(pixelAt(*frame, device(100) - 1, device(80) - 1), 0xff285ac8u);
        EXPECT_NE(pixelAt(*frame, device(100), device(60)), 0xff285ac8u);
        EXPECT_EQ(pixelAt(*frame, device(190), device(60)), 0xffc83c28u);
        EXPECT_EQ(hitTest(device(70), device(60)), HTCAPTION);
        EXPECT_EQ(hitTest(device(190), device(60)), HTCLIENT);
        // The 4-pixel resize border scales with the window; just inside the content, the
        // background drags.
        EXPECT_EQ(hitTest(device(4) - 1, device(100)), HTLEFT);
        EXPECT_EQ(hitTest(device(10), device(100)), HTCAPTION);
        saveWindow(*frame, (L"frame-dpi-" + std::to_wstring(step.dpi) + L".png").c_str());
    }
}
