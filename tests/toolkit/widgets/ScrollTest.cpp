// Scroll bars and scroll areas on a scene without a window: the bars' geometry for content larger
// than the area, hiding and showing as the content changes, wheel notches, clicks on the track and
// thumb drags, all delivered through the view as the window adapter delivers them.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "LxAnchors.h"
#include "LxGdiplus.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsRectItem.h"
#include "LxPrinters.h"
#include "LxPushButton.h"
#include "LxScrollArea.h"
#include "LxScrollBar.h"
#include "SceneFixture.h"
#include "WidgetTestSupport.h"

namespace {

// An area of 300 x 200 at (20, 10) of the scene with a content of the given size.
class ScrollTest : public SceneTest {
protected:
    void SetUp() override { ASSERT_TRUE(m_gdiplus.started()); }

    LxScrollArea* makeArea(double contentWidth, double contentHeight)
    {
        area = new LxScrollArea();
        scene->addItem(area);
        area->setGeometry(kAreaX, kAreaY, 300, 200);
        content = new LxGraphicsRectItem();
        content->setRect({0, 0, contentWidth, contentHeight});
        area->setContent(content);
        return area;
    }

    // Mouse input at scene points, as the adapter sends it.
    void press(double x, double y) { at<LxMouseDownEvent>(x, y); }
    void release(double x, double y) { at<LxMouseUpEvent>(x, y); }
    void clickAt(double x, double y)
    {
        press(x, y);
        release(x, y);
    }
    void moveTo(double x, double y)
    {
        LxMouseMoveEvent move;
        move.mouse.viewPos = {int(x), int(y)};
        move.mouse.windowPos = move.mouse.viewPos;
        move.movement = {move.mouse.viewPos.x - m_last.x, move.mouse.viewPos.y - m_last.y};
        m_last = move.mouse.viewPos;
        view->sendEvent(&move);
    }
    void wheel(int notches)
    {
        LxMouseWheelEvent event;
        event.mouse.viewPos = m_last;
        event.delta = 120.0 * notches / (notches < 0 ? -notches : notches);
        for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
            event.setAccepted(false);
            view->sendEvent(&event);
        }
    }

    static constexpr double kAreaX = 20, kAreaY = 10;
    LxScrollArea* area = nullptr;
    LxGraphicsRectItem* content = nullptr;

private:
    template <typename E>
    void at(double x, double y)
    {
        m_last = {int(x), int(y)};
        mouse<E>(m_last.x, m_last.y);
    }

    LxPoint m_last;
    LxGdiplusSession m_gdiplus;
};

}  // namespace

TEST_F(ScrollTest, ContentTwiceAsHighAsTheAreaGetsAVerticalBarAtTheRight)
{
    makeArea(280, 400);
    EXPECT_EQ(area->objectName(), LxString(L"scrollarea"));
    EXPECT_TRUE(area->testFlag(LxGraphicsItem::ItemClipsChildrenToShape));
    EXPECT_EQ(area->background()->zValue(), -2);
    EXPECT_EQ(area->background()->margins(), (LxMargins{6, 6, 6, 6}));
    EXPECT_TRUE(showsImage(area->background()->layer(0)->pixmap(), L"lxgui:edit_normal.png"));
    EXPECT_EQ(content->parentItem(), area);
    EXPECT_EQ(content->zValue(), -1);

    LxScrollBar* bar = area->verticalBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(area->horizontalBar(), nullptr);  // 280 fits in 300
    EXPECT_EQ(bar->objectName(), LxString(L"verticalscroll"));
    EXPECT_EQ(bar->orientation(), LxScrollBar::Vertical);
    EXPECT_TRUE(bar->isVisible());
    // 2 pixels in from the right edge, from 1 below the top to 1 above the bottom.
    EXPECT_EQ(bar->geometry(), (LxRectF{300 - 2 - 10, 1, 10, 198}));
    EXPECT_EQ(area->focusProxy(), bar);
    EXPECT_TRUE(showsImage(bar->background()->layer(0)->pixmap(), L"lxgui:scroll_bk.png"));
    EXPECT_EQ(bar->background()->margins(), (LxMargins{0, 3, 0, 3}));

    // The thumb: 2 x 50, centred across the bar, at the top of the track.
    LxPushButton* thumb = bar->thumb();
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->objectName(), LxString(L"thumb"));
    EXPECT_TRUE(thumb->testFlag(LxGraphicsItem::ItemIsMovable));
    EXPECT_EQ(thumb->focusProxy(), bar);
    EXPECT_EQ(thumb->geometry(), (LxRectF{4, 0, 2, 50}));
    EXPECT_EQ(thumb->background()->margins(), (LxMargins{0, 6, 0, 6}));
    const struct {
        int state;
        const wchar_t* url;
    } images[] = {{0, L"lxgui:slider_normal.png"}, {1, L"lxgui:slider_hover.png"}, {2, L"lxgui:slider_pressdown.png"},
                  {3, L"lxgui:edit_focus.png"},    {4, L"lxgui:edit_disable.png"}};
    for (const auto& image : images)
        EXPECT_TRUE(showsImage(thumb->background()->layer(image.state)->pixmap(), image.url)) << image.state;
    EXPECT_EQ(bar->trackLength(), 198 - 50);

    // Values move thumb and content; value 1 moves the content up by 200 plus its margins.
    EXPECT_EQ(content->pos(), (LxPointF{0, 0}));
    bar->setValue(0.5);
    EXPECT_EQ(thumb->y(), 74);
    EXPECT_EQ(content->y(), -100);
    bar->setValue(1);
    EXPECT_EQ(thumb->y(), 148);
    EXPECT_EQ(content->y(), -200);

    lxAnchors(content)->setTopMargin(5);
    lxAnchors(content)->setBottomMargin(7);
    bar->setValue(0);
    EXPECT_EQ(content->y(), 5);
    bar->setValue(1);
    EXPECT_EQ(content->y(), 5 - (200 + 5 + 7));
    EXPECT_EQ(content->x(), 0);  // the other axis is left alone
}

TEST_F(ScrollTest, BarsHideWhenTheContentShrinksAndTheOtherBarTakesTheRoom)
{
    makeArea(400, 400);
    LxScrollBar* vertical = area->verticalBar();
    LxScrollBar* horizontal = area->horizontalBar();
    ASSERT_TRUE(vertical && horizontal);
    EXPECT_EQ(horizontal->objectName(), LxString(L"horizontalscroll"));
    EXPECT_EQ(horizontal->orientation(), LxScrollBar::Horizontal);
    EXPECT_EQ(vertical->geometry(), (LxRectF{288, 1, 10, 198}));
    // Along the bottom, 2 in from the left and up to the vertical bar (1 pixel short of it).
    EXPECT_EQ(horizontal->geometry(), (LxRectF{2, 200 - 2 - 10, 288 - 1 - 2, 10}));
    EXPECT_EQ(horizontal->thumb()->geometry(), (LxRectF{0, 4, 50, 2}));
    EXPECT_EQ(area->focusProxy(), horizontal);

    // The content gets lower than the area: the vertical bar goes, the horizontal one reaches
    // the area's right edge (1 pixel in).
    content->setHeight(150);
    EXPECT_FALSE(vertical->isVisible());
    EXPECT_TRUE(horizontal->isVisible());
    EXPECT_EQ(horizontal->geometry(), (LxRectF{2, 188, 297, 10}));
    EXPECT_EQ(content->y(), 0);

    // Higher again: the same bar comes back, above the horizontal one.
    content->setHeight(400);
    EXPECT_EQ(area->verticalBar(), vertical);
    EXPECT_TRUE(vertical->isVisible());
    EXPECT_EQ(vertical->geometry(), (LxRectF{288, 1, 10, 188 - 1 - 1}));

    // Narrower: the horizontal bar goes, the vertical one reaches the bottom again.
    horizontal->setValue(1);
    EXPECT_EQ(content->x(), -100);
    content->setWidth(250);
    EXPECT_FALSE(horizontal->isVisible());
    EXPECT_EQ(content->x(), 0);
    EXPECT_EQ(vertical->geometry(), (LxRectF{288, 1, 10, 198}));
    EXPECT_EQ(area->focusProxy(), vertical);

    // A vertically scrolled content keeps its place when the hidden horizontal bar follows it.
    vertical->setValue(0.5);
    content->setWidth(260);
    EXPECT_EQ(content->pos(), (LxPointF{0, -100}));

    // Both fit: no bar, no focus proxy; the content sits at its place.
    content->setHeight(100);
    EXPECT_FALSE(vertical->isVisible());
    EXPECT_EQ(area->focusProxy(), nullptr);
    EXPECT_EQ(content->pos(), (LxPointF{0, 0}));
}

TEST_F(ScrollTest, WheelNotchesStepTheValueByATenthAndStopAtTheEnds)
{
    makeArea(280, 400);
    LxScrollBar* bar = area->verticalBar();
    ASSERT_NE(bar, nullptr);
    // A click on the content focuses the area, which hands focus to its bar.
    clickAt(kAreaX + 100, kAreaY + 100);
    EXPECT_EQ(scene->focusItem(), bar);

    wheel(-1);  // towards the user: forward
    EXPECT_DOUBLE_EQ(bar->value(), 0.1);
    EXPECT_DOUBLE_EQ(content->y(), -20);
    wheel(-20);
    EXPECT_EQ(bar->value(), 1.0);
    EXPECT_EQ(content->y(), -200);

    wheel(1);  // away from the user: back
    EXPECT_DOUBLE_EQ(bar->value(), 0.9);
    wheel(9);
    EXPECT_EQ(bar->value(), 0.0);  // ten notches from 1 reach 0 exactly
    EXPECT_EQ(content->y(), 0);
    EXPECT_EQ(bar->thumb()->y(), 0);
    wheel(3);
    EXPECT_EQ(bar->value(), 0.0);
    EXPECT_EQ(content->y(), 0);

    // Content with a handler of its own (an edit, say, that has focus) passes a wheel to the
    // visible bar. The old content goes.
    auto* withHandler = new LxGraphicsRectItem();
    withHandler->setRect({0, 0, 280, 400});
    withHandler->setEventHandler(new LxDefaultItemEventHandler());
    withHandler->setFlag(LxGraphicsItem::ItemIsFocusable);
    area->setContent(withHandler);
    EXPECT_EQ(area->content(), withHandler);
    EXPECT_EQ(area->verticalBar(), bar);
    scene->setFocusItem(withHandler, 0);
    wheel(-2);
    EXPECT_DOUBLE_EQ(bar->value(), 0.2);
    EXPECT_DOUBLE_EQ(withHandler->y(), -40);
}

TEST_F(ScrollTest, ClicksOnTheTrackStepTowardsThemAndClicksOnTheThumbDoNothing)
{
    makeArea(400, 400);
    LxScrollBar* vertical = area->verticalBar();
    LxScrollBar* horizontal = area->horizontalBar();
    ASSERT_TRUE(vertical && horizontal);
    const LxRectF v = vertical->sceneBoundingRect();
    const LxRectF h = horizontal->sceneBoundingRect();

    const struct {
        const char* what;
        LxScrollBar* bar;
        double start;     // value before the click
        double x, y;      // scene point
        double expected;  // value after it
    } cases[] = {
        {"below the thumb", vertical, 0.0, v.x + 5, v.y + 150, 0.1},
        {"above the thumb", vertical, 0.5, v.x + 5, v.y + 20, 0.4},
        {"on the thumb", vertical, 0.5, v.x + 5, v.y + 74 + 25, 0.5},
        {"below the thumb near the end", vertical, 0.9, v.x + 5, v.y + 195, 1.0},
        {"above the thumb near the start", vertical, 0.05, v.x + 5, v.y + 3, 0.0},
        {"right of the thumb", horizontal, 0.0, h.x + 200, h.y + 5, 0.1},
        {"left of the thumb", horizontal, 0.5, h.x + 10, h.y + 5, 0.4},
        {"on the horizontal thumb", horizontal, 0.5, h.x + (h.width - 50) / 2 + 25, h.y + 5, 0.5},
    };
    for (const auto& c : cases) {
        c.bar->setValue(c.start);
        clickAt(c.x, c.y);
        EXPECT_DOUBLE_EQ(c.bar->value(), c.expected) << c.what;
    }
    // The content followed the last value of each bar.
    EXPECT_DOUBLE_EQ(content->y(), -200 * vertical->value());
    EXPECT_DOUBLE_EQ(content->x(), -100 * horizontal->value());
}

TEST_F(ScrollTest, DraggingTheThumbByHalfTheTrackMovesHalfTheWay)
{
    makeArea(280, 400);
    LxScrollBar* bar = area->verticalBar();
    ASSERT_NE(bar, nullptr);
    const LxRectF v = bar->sceneBoundingRect();
    const double track = bar->trackLength();  // 148
    const double x = v.x + 5;

    press(x, v.y + 25);  // on the thumb
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::DragItem), bar->thumb());
    moveTo(x, v.y + 25 + track / 4);
    moveTo(x, v.y + 25 + track / 2);
    EXPECT_DOUBLE_EQ(bar->value(), 0.5);
    EXPECT_DOUBLE_EQ(bar->thumb()->y(), track / 2);
    EXPECT_DOUBLE_EQ(bar->thumb()->x(), 4);  // the thumb did not move itself
    EXPECT_DOUBLE_EQ(content->y(), -100);
    moveTo(x, v.y + 25 + track * 2);  // far past the end: clamped
    EXPECT_EQ(bar->value(), 1.0);
    EXPECT_EQ(content->y(), -200);
    release(x, v.y + 25 + track * 2);
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::DragItem), nullptr);

    press(x, v.y + track + 25);  // the thumb at the end
    moveTo(x, v.y + track / 2 + 25);
    EXPECT_DOUBLE_EQ(bar->value(), 0.5);
    release(x, v.y + track / 2 + 25);
    EXPECT_DOUBLE_EQ(bar->value(), 0.5);  // releasing on the thumb is no track click

    // A bar without length turns no pixels into value; setValue itself does not clamp.
    LxScrollBar loose;
    EXPECT_EQ(loose.pixelsToValue(10), 0.0);
    loose.setHeight(100);
    EXPECT_DOUBLE_EQ(loose.pixelsToValue(25), 0.5);
    EXPECT_EQ(loose.pixelsToValue(0), 0.0);
    loose.setValue(1.5);
    EXPECT_EQ(loose.value(), 1.5);
    loose.scrollBy(0.1);  // at or past the maximum: no step
    EXPECT_EQ(loose.value(), 1.5);
    loose.scrollBy(-0.2);
    EXPECT_EQ(loose.value(), 1.0);
}

TEST_F(ScrollTest, AWheelStepRepaintsOnlyTheScrollArea)
{
    // Content five times as high as the area: moving it must not repaint what lies outside.
    makeArea(280, 1000);
    content->setFlag(LxGraphicsItem::ItemClipsToShape);
    clickAt(kAreaX + 100, kAreaY + 100);
    scene->processUpdates();
    window.invalidated.clear();

    wheel(-1);
    EXPECT_DOUBLE_EQ(content->y(), -80);
    scene->processUpdates();
    ASSERT_EQ(window.invalidated.size(), 1u);
    const LxRect repainted = window.invalidated[0];
    const LxRect areaRect = LxRectF{kAreaX, kAreaY, 300, 200}.toAlignedRect();
    EXPECT_EQ(repainted.united(areaRect), areaRect) << repainted.left << "," << repainted.top << " "
                                                    << repainted.right << "," << repainted.bottom;
    // The content got the visible part as its clip rectangle, in its own coordinates.
    EXPECT_EQ(content->clipRect(), (LxRectF{0, 80, 300, 200}));
}
