// The widgets in a real window on the virtual display, driven with SendInput from this process:
// the state images a user sees while hovering and pressing, the press offset of the content, check
// box toggling by clicks and the hand cursor over a draggable widget. Screenshots of every state
// are written below build/ ("widgets-*.png").
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "DrawingFixture.h"
#include "LxApplication.h"
#include "LxCheckBox.h"
#include "LxCursor.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsRectItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsView.h"
#include "LxImageWidget.h"
#include "LxLabel.h"
#include "LxProgressBar.h"
#include "LxPushButton.h"
#include "LxWindow.h"
#include "LxWindowAdapter.h"
#include "MessagePump.h"
#include "RealWindow.h"
#include "WidgetTestSupport.h"

namespace {

// The screen rectangle passed to show and grabbed by every ScreenShot; the tests treat a point (x,
// y) in a shot as the scene point (x, y), and pointAt adds kLeft and kTop for the screen.
constexpr int kLeft = 100, kTop = 100, kWidth = 320, kHeight = 140;
// Expected fills of the button's normal, hover and pushed images and of the selected disabled
// check box icon, each compared with a tolerance of 4.
const LxColor kButtonNormal{0x42, 0x93, 0xD2, 255};
const LxColor kButtonHover{0x6A, 0xAD, 0xE2, 255};
const LxColor kButtonPushed{0x2F, 0x7B, 0xBF, 255};
const LxColor kSelectedDisabled{0xD5, 0xDB, 0xE0, 255};

// The bounding box, in shot coordinates, of the dark (text) pixels inside an area of a shot.
LxRect inkBox(const ScreenShot& shot, const LxRect& area)
{
    LxRect box;
    bool any = false;
    for (int y = area.top; y <= area.bottom; ++y)
        for (int x = area.left; x <= area.right; ++x) {
            const LxColor c = shot.at(x, y);
            // Pixels whose channels add up to 200 or more count as background; only darker ones,
            // the text, grow the box.
            if (c.r + c.g + c.b >= 200)
                continue;
            if (!any)
                box = {x, y, x, y};
            box = box.united({x, y, x, y});
            any = true;
        }
    return box;
}

class WidgetWindowTest : public ::testing::Test {
protected:
    // Sets the shared cursor manager back to shape 0 so a hand set here does not carry over into
    // later tests.
    ~WidgetWindowTest() override { LxCursorManager::instance()->setCursor(0); }

    void SetUp() override
    {
        // A white rectangle fills the whole area and parents every widget, so the ink search finds
        // only the text as dark.
        auto* back = new LxGraphicsRectItem(nullptr, scene);
        back->setGeometry(0, 0, kWidth, kHeight);
        back->setColor({255, 255, 255, 255});
        button = new LxPushButton(back);
        button->setPos(20, 20);
        button->setText(L"OK");
        button->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), &clicks, &EventCounter::onEvent);
        checkBox = new LxCheckBox(back);
        checkBox->setPos(20, 60);
        checkBox->setText(L"Autorun");
        checkBox->eventSignalDispatch()->connect(LxCheckBoxEvent::staticClassInfo(), &changes, &EventCounter::onEvent);
        disabledBox = new LxCheckBox(back);
        disabledBox->setPos(20, 100);
        disabledBox->setText(L"Disabled");
        disabledBox->setChecked(true);
        disabledBox->background()->setDisabled(true);
        // Called after both setters so the icon shows the selected disabled image from the first
        // paint.
        disabledBox->updateIcon();
        auto* bar = new LxProgressBar(back);
        bar->setPos(120, 20);
        bar->setBarImage(L"lxgui:btn_4word_pushed.png");
        bar->setValue(0.5);
        auto* label = new LxLabel(back);
        label->setPos(120, 60);
        label->setText(L"Label");
        auto* image = new LxImageWidget(back);
        image->setPos(260, 20);
        image->setImage(L"lxgui:icon.png");
        draggable = new LxPushButton(back);
        draggable->setPos(220, 100);
        draggable->setText(L"Drag");
        draggable->setFlag(LxGraphicsItem::ItemIsMovable);

        view->show(SW_SHOWNOACTIVATE, LxRect::fromSize(kLeft, kTop, kWidth, kHeight));
        window = static_cast<LxWindow*>(view->window());
        ASSERT_NE(window->hwnd(), nullptr);
        // Waits first for a frame to be presented and then for the painting to reach the screen,
        // before any test takes a shot.
        ASSERT_TRUE(pumpUntil([&] { return window->adapter()->presentCount() > 0; }, 5000));
        ASSERT_TRUE(awaitPainted(window, true));
    }

    // Waits for the condition, then for the repaint it caused to reach the screen.
    void settle(const std::function<bool()>& done)
    {
        ASSERT_TRUE(pumpUntil(done, 5000));
        ASSERT_TRUE(awaitPainted(window, true));
    }
    static void pointAt(int x, int y) { movePointer(kLeft + x, kTop + y); }
    // Points away from every widget and waits until the move has been handled and what it changed
    // is on the screen.
    void pointAway()
    {
        pointAt(300, 5);
        // Done once no mouse-move messages are left in the queue, meaning the move has been
        // handled.
        settle([] { return HIWORD(GetQueueStatus(QS_MOUSEMOVE)) == 0; });
    }
    static bool has(LxWidgetItem* widget, unsigned char bit) { return (widget->background()->stateBits() & bit) != 0; }

    LxGdiplusSession gdiplus;
    LxApplication app;
    // Members start in declaration order: GDI+ and the application before parts, and parts before
    // scene and view, which read it in their initializers.
    ClientAreaScene parts;
    LxGraphicsScene* scene = parts.scene;
    LxGraphicsView* view = parts.view;
    LxWindow* window = nullptr;
    LxPushButton* button = nullptr;
    LxPushButton* draggable = nullptr;
    LxCheckBox* checkBox = nullptr;
    LxCheckBox* disabledBox = nullptr;
    EventCounter clicks, changes;
};

}  // namespace

TEST_F(WidgetWindowTest, ButtonShowsHoverAndPressedImagesAndShiftsItsTextWhilePressed)
{
    pointAway();
    const ScreenShot normal(kLeft, kTop, kWidth, kHeight);
    normal.save(L"widgets-normal.png");
    // (72, 25) lies inside the button at (20, 20), 60 wide, to the right of its centred text.
    EXPECT_TRUE(colorNear(normal.at(72, 25), kButtonNormal, 4));

    pointAt(74, 30);  // the button's right end, clear of its text
    settle([&] { return has(button, LxGraphicsFrameItem::StateHover); });
    const ScreenShot hover(kLeft, kTop, kWidth, kHeight);
    hover.save(L"widgets-button-hover.png");
    EXPECT_TRUE(colorNear(hover.at(72, 25), kButtonHover, 4));
    // The button's rectangle inset by 2 pixels, where the text's ink is searched.
    const LxRect buttonArea = LxRect::fromSize(22, 22, 56, 16);
    const LxRect ink = inkBox(hover, buttonArea);
    ASSERT_FALSE(ink.isEmpty());

    sendLeftButton(true);
    settle([&] { return has(button, LxGraphicsFrameItem::StatePressed); });
    const ScreenShot pressed(kLeft, kTop, kWidth, kHeight);
    pressed.save(L"widgets-button-pressed.png");
    EXPECT_TRUE(colorNear(pressed.at(72, 25), kButtonPushed, 4));
    const LxRect shifted = inkBox(pressed, buttonArea);
    // While pressed, the ink box moves exactly one pixel right and down and keeps its size.
    EXPECT_EQ(shifted.left, ink.left + 1);
    EXPECT_EQ(shifted.top, ink.top + 1);
    EXPECT_EQ(shifted.width(), ink.width());
    EXPECT_EQ(shifted.height(), ink.height());
    // The click comes only on release.
    EXPECT_EQ(clicks.count(), 0);

    sendLeftButton(false);
    settle([&] { return clicks.count() == 1; });
    EXPECT_FALSE(has(button, LxGraphicsFrameItem::StatePressed));
    const ScreenShot released(kLeft, kTop, kWidth, kHeight);
    released.save(L"widgets-button-released.png");
    EXPECT_EQ(inkBox(released, buttonArea).left, ink.left);
    EXPECT_EQ(inkBox(released, buttonArea).top, ink.top);
    // The pointer is still on the button, so after release the hover image is back.
    EXPECT_TRUE(colorNear(released.at(72, 25), kButtonHover, 4));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(WidgetWindowTest, ClicksToggleTheCheckBoxOnceEachAndDisabledStaysDisabledUnderThePointer)
{
    // On the icon of the check box at (20, 60).
    click(kLeft + 27, kTop + 70);
    settle([&] { return changes.count() == 1; });
    EXPECT_TRUE(checkBox->isChecked());
    EXPECT_TRUE(showsImage(checkBox->iconItem()->pixmap(), L"lxgui:checkbox_selected_hover.png"));
    const ScreenShot checked(kLeft, kTop, kWidth, kHeight);
    checked.save(L"widgets-checkbox-checked-hover.png");
    // (24, 65) lies on the check box icon.
    EXPECT_TRUE(colorNear(checked.at(24, 65), kButtonHover, 4));  // the hover icon's fill

    click(kLeft + 27, kTop + 70);
    settle([&] { return changes.count() == 2; });
    // Input is handled in order: once the move that follows has reached the disabled box, the
    // second click is over, and it changed the box once.
    pointAt(27, 110);
    settle([&] { return has(disabledBox, LxGraphicsFrameItem::StateHover); });
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(checkBox->isChecked());
    EXPECT_TRUE(showsImage(disabledBox->iconItem()->pixmap(), L"lxgui:checkbox_selected_disable.png"));
    const ScreenShot disabled(kLeft, kTop, kWidth, kHeight);
    disabled.save(L"widgets-checkbox-disabled-hover.png");
    // The fill of the selected disabled icon, unchanged under the pointer.
    EXPECT_TRUE(colorNear(disabled.at(24, 105), kSelectedDisabled, 4));
}

TEST_F(WidgetWindowTest, HandCursorOverADraggableWidgetAndTheArrowBackAfter)
{
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    pointAway();
    pointAt(74, 30);  // the plain button: no hand
    settle([&] { return has(button, LxGraphicsFrameItem::StateHover); });
    EXPECT_NE(GetCursor(), hand);

    // Inside the draggable button at (220, 100), which is 60 wide.
    pointAt(270, 110);
    settle([&] { return has(draggable, LxGraphicsFrameItem::StateHover); });
    EXPECT_EQ(GetCursor(), hand);
    EXPECT_EQ(LxCursorManager::instance()->current()->shape(), 13);
    const ScreenShot over(kLeft, kTop, kWidth, kHeight);
    over.save(L"widgets-draggable-hover.png");

    pointAt(300, 5);
    settle([&] { return !has(draggable, LxGraphicsFrameItem::StateHover); });
    EXPECT_EQ(GetCursor(), arrow);
    // Leaving gives back shape 0 and the system arrow, the cursor that was current before the
    // hand.
    EXPECT_EQ(LxCursorManager::instance()->current()->shape(), 0);
}
