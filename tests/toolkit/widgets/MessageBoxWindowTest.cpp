// The message box in a real frame window on the virtual display, driven by SendInput: where the
// dialog and its buttons land (read back from the window's pixels), one answer per button click
// with the box hidden and deleted, clicks beside the dialog kept from the window beneath and
// blinking the shadow, dragging the window by the overlay, and the box following the window's size.
// The window's pixels are written to build/ as PNGs.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "FrameWindowSupport.h"
#include "LxApplication.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxMessageBox.h"
#include "LxPushButton.h"
#include "LxResourceLib.h"
#include "LxUrl.h"
#include "LxWeakRef.h"
#include "WidgetTestSupport.h"

namespace {

constexpr unsigned kWhite = 0xFFFFFFFF;

void moveBy(int dx, int dy)
{
    POINT p = {};
    GetCursorPos(&p);
    INPUT move = mouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, p.x + dx, p.y + dy);
    SendInput(1, &move, sizeof(INPUT));
}

// A 500 x 360 frame window at (100, 100) with a push button at (18, 18) of the window (under the
// overlay, beside the dialog) and a message box with a white dialog background. In window
// coordinates the dialog spans (80, 80) to (419, 279); OK lies at (284, 210), Cancel at (354, 210)
// (60 x 20 each), the close button at (376, 80) (44 x 22).
class MessageBoxWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new LxFrameWindow();
        frame->setCenterOnShow(false);
        frame->setWindowGeometry(100, 100, 500, 360);
        beneath = new LxPushButton(frame);
        beneath->setPos(10, 10);
        beneath->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), &beneathClicks,
                                                &EventCounter::onEvent);
        box = newBox();
        frame->showWindow(SW_SHOWNORMAL);
        ASSERT_NE(frame->nativeWindowHandle(), nullptr);
        LxWindow* window = static_cast<LxWindow*>(frame->view()->window());
        ASSERT_TRUE(pumpUntil([&] { return window->adapter()->presentCount() > 0; }, 5000));
        ASSERT_TRUE(awaitPainted(*frame));
    }
    void TearDown() override { delete frame; }

    LxMessageBox* newBox()
    {
        auto* made = new LxMessageBox(frame);
        made->dialogBackground()->setMargins({6, 6, 6, 6});
        made->dialogBackground()->setPixmapUrl(L"lxgui:mask_dialog.png");
        made->messageIcon()->setPixmap(imageFromUrl(LxUrl(LxString(L"lxgui:icon_notice.png"))));
        made->setText(L"Message");
        made->eventSignalDispatch()->connect(LxMessageBoxEvent::staticClassInfo(), &answers, &EventCounter::onEvent);
        return made;
    }
    void showBox()
    {
        box->show();
        ASSERT_TRUE(awaitPainted(*frame));
    }
    // A click on the window at (x, y), as SendInput gives it.
    void clickAt(int x, int y)
    {
        const LxRect r = windowRectOf(frame->nativeWindowHandle());
        ASSERT_TRUE(drag(r.left + x, r.top + y, 0, 0)) << "the gesture was not taken from the queue";
    }
    LRESULT hitTest(int x, int y) const
    {
        const LxRect r = windowRectOf(frame->nativeWindowHandle());
        return SendMessageW(frame->nativeWindowHandle(), WM_NCHITTEST, 0, MAKELPARAM(r.left + x, r.top + y));
    }

    LxApplication app;
    LxFrameWindow* frame = nullptr;
    LxPushButton* beneath = nullptr;
    LxMessageBox* box = nullptr;
    EventCounter beneathClicks;
    EventCounter answers;
};

}  // namespace

TEST_F(MessageBoxWindowTest, DialogAndButtonsLandWhereTheLayoutPutsThem)
{
    EXPECT_EQ(pixelAt(*frame, 250, 180), pixelAt(*frame, 40, 180));  // hidden at first: nothing over the window
    showBox();
    saveWindow(*frame, L"lxmessagebox-shown.png");
    // The box covers the window's content exactly.
    EXPECT_EQ(box->sceneBoundingRect(), frame->sceneBoundingRect());
    EXPECT_EQ(box->dialog()->sceneBoundingRect(), (LxRectF{80, 80, 340, 200}));

    // The white dialog, with its corners rounded off, over the window's background.
    EXPECT_EQ(pixelAt(*frame, 250, 180), kWhite);
    EXPECT_EQ(pixelAt(*frame, 86, 80), kWhite);
    EXPECT_EQ(pixelAt(*frame, 419, 279 - 6), kWhite);
    EXPECT_NE(pixelAt(*frame, 80, 80), kWhite);
    EXPECT_NE(pixelAt(*frame, 419, 279), kWhite);
    EXPECT_NE(pixelAt(*frame, 79, 180), kWhite);
    EXPECT_NE(pixelAt(*frame, 420, 180), kWhite);
    EXPECT_NE(pixelAt(*frame, 250, 79), kWhite);
    EXPECT_NE(pixelAt(*frame, 250, 280), kWhite);
    // The shadow darkens the window just outside the dialog.
    EXPECT_NE(pixelAt(*frame, 77, 180), pixelAt(*frame, 40, 180));

    // OK and Cancel show their button frames at their places: not white inside, white beside.
    const POINT buttons[] = {{284, 210}, {354, 210}};
    for (const POINT& b : buttons) {
        SCOPED_TRACE(b.x);
        EXPECT_NE(pixelAt(*frame, b.x + 1, b.y + 10), kWhite);
        EXPECT_NE(pixelAt(*frame, b.x + 58, b.y + 10), kWhite);
        EXPECT_EQ(pixelAt(*frame, b.x - 2, b.y + 10), kWhite);
        EXPECT_EQ(pixelAt(*frame, b.x + 30, b.y + 21), kWhite);
        EXPECT_EQ(pixelAt(*frame, b.x + 30, b.y - 2), kWhite);
    }
    EXPECT_EQ(pixelAt(*frame, 415, 220), kWhite);  // Cancel ends 6 pixels before the dialog's edge
    // The close button's cross sits in the middle of its 44 x 22 at the top right.
    EXPECT_NE(pixelAt(*frame, 376 + 22, 80 + 11), kWhite);
    EXPECT_EQ(pixelAt(*frame, 376 + 2, 80 + 11), kWhite);

    // Buttons and the dialog take the mouse; the overlay beside it leaves the window to drag.
    EXPECT_EQ(hitTest(314, 220), HTCLIENT);
    EXPECT_EQ(hitTest(398, 91), HTCLIENT);
    EXPECT_EQ(hitTest(250, 180), HTCLIENT);
    EXPECT_EQ(hitTest(40, 200), HTCAPTION);
    EXPECT_EQ(hitTest(48, 28), HTCAPTION);  // the button beneath is covered
}

TEST_F(MessageBoxWindowTest, EachButtonClickAnswersOnceNamingItAndTheBoxGoes)
{
    struct Recorder : LxRttiObject {
        void seen(LxRttiObject*, LxEvent* event) { buttons.push_back(static_cast<LxMessageBoxEvent*>(event)->button); }
        std::vector<LxPushButton*> buttons;
    };
    const POINT places[] = {{314, 220}, {384, 220}, {398, 91}};  // OK, Cancel, close
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        if (!box)
            box = newBox();
        answers = EventCounter();
        Recorder recorder;
        box->eventSignalDispatch()->connect(LxMessageBoxEvent::staticClassInfo(), &recorder, &Recorder::seen);
        showBox();
        LxPushButton* expected = box->button(index);
        const LxWeakPtr<LxGraphicsItem> alive(box);
        clickAt(places[index].x, places[index].y);
        ASSERT_TRUE(pumpUntil([&] { return !alive; }, 3000)) << "the box was not deleted";
        ASSERT_EQ(recorder.buttons.size(), 1u);
        EXPECT_EQ(recorder.buttons[0], expected);
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.targets[0], static_cast<LxRttiObject*>(box));
        box = nullptr;
        ASSERT_TRUE(awaitPainted(*frame));
        // Gone from the window's pixels too.
        EXPECT_EQ(pixelAt(*frame, 250, 180), pixelAt(*frame, 40, 180));
    }
    EXPECT_EQ(beneathClicks.count(), 0);
}

TEST_F(MessageBoxWindowTest, ClicksBesideTheDialogStayOffTheWindowAndBlinkTheShadow)
{
    showBox();
    const unsigned shadowed = pixelAt(*frame, 77, 180);
    const unsigned bare = pixelAt(*frame, 40, 180);
    ASSERT_NE(shadowed, bare);
    // On the covered button: a press beside the dialog goes to the window (caption), and its
    // release, completed by the next move, clicks the overlay.
    clickAt(48, 28);
    moveBy(1, 0);
    // The blink is the overlay's answer to that click: the click has been handled, by the overlay.
    ASSERT_TRUE(pumpUntil([&] { return box->attachedCount() == 1; }, 3000)) << "no blink started";
    EXPECT_EQ(beneathClicks.count(), 0);
    EXPECT_EQ(answers.count(), 0);
    EXPECT_TRUE(box->isVisible());

    // The flash steps from 1 to 30 over a second: the shadow comes and goes meanwhile.
    bool sawHidden = false, sawShown = false;
    ASSERT_TRUE(pumpUntil(
        [&] {
            const unsigned now = pixelAt(*frame, 77, 180);
            if (now == bare) {
                if (!sawHidden)
                    saveWindow(*frame, L"lxmessagebox-flash.png");
                sawHidden = true;
            } else if (now == shadowed) {
                sawShown = true;
            }
            return box->attachedCount() == 0;
        },
        3000));
    EXPECT_TRUE(sawHidden);
    EXPECT_TRUE(sawShown);
    ASSERT_TRUE(awaitPainted(*frame));
    EXPECT_EQ(box->flash(), 30);
    EXPECT_EQ(pixelAt(*frame, 77, 180), shadowed);
    EXPECT_EQ(beneathClicks.count(), 0);
    EXPECT_EQ(answers.count(), 0);
}

TEST_F(MessageBoxWindowTest, DraggingTheOverlayMovesTheWindow)
{
    showBox();
    const LxRect before = windowRectOf(frame->nativeWindowHandle());
    ASSERT_TRUE(drag(before.left + 40, before.top + 200, 40, 30)) << "the gesture was not taken from the queue";
    const LxRect after = windowRectOf(frame->nativeWindowHandle());
    EXPECT_EQ(after, (LxRect{before.left + 40, before.top + 30, before.right + 40, before.bottom + 30}));
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(answers.count(), 0);
}

TEST_F(MessageBoxWindowTest, TheBoxFollowsTheWindowSizeAndStaysInside)
{
    showBox();
    frame->setWindowGeometry(100, 100, 420, 300);
    ASSERT_TRUE(awaitPainted(*frame));
    EXPECT_EQ(box->sceneBoundingRect(), frame->sceneBoundingRect());
    EXPECT_EQ(box->dialog()->sceneBoundingRect(), (LxRectF{40, 50, 340, 200}));
    EXPECT_EQ(pixelAt(*frame, 210, 150), kWhite);
    EXPECT_NE(pixelAt(*frame, 39, 150), kWhite);
    saveWindow(*frame, L"lxmessagebox-resized.png");
    // OK still answers at its new place (dialog (40, 50) + (204, 130) + half its size).
    const LxWeakPtr<LxGraphicsItem> alive(box);
    clickAt(40 + 204 + 30, 50 + 130 + 10);
    ASSERT_TRUE(pumpUntil([&] { return !alive; }, 3000));
    EXPECT_EQ(answers.count(), 1);
    box = nullptr;
}
