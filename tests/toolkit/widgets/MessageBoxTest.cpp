// The message box on bare items and on a scene without a window: its layout as exact rectangles,
// names and texts, the button accessors, the "flash" property, and the answer: one event naming
// the clicked button, the box hidden and deleted, nothing reaching the items beneath; a click
// beside the dialog blinks the shadow once at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "AnimationStepper.h"
#include "LayoutTestSupport.h"
#include "LxDeferredDeleter.h"
#include "LxGdiplus.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxMessageBox.h"
#include "LxPositioner.h"
#include "LxPrinters.h"
#include "LxPushButton.h"
#include "LxWeakRef.h"
#include "LxWidgetEventHandler.h"
#include "SceneFixture.h"
#include "WidgetTestSupport.h"

namespace {

// Records the buttons named by the answers a box gives.
class AnswerLog : public LxRttiObject {
public:
    void onAnswer(LxRttiObject* target, LxEvent* event)
    {
        boxes.push_back(target);
        buttons.push_back(static_cast<LxMessageBoxEvent*>(event)->button);
    }
    std::vector<LxRttiObject*> boxes;
    std::vector<LxPushButton*> buttons;
};

// A 400 x 300 "window" item (a probe that records what reaches it) holding a message box: the
// dialog lies at (30, 50) in the scene, its shadow from (22, 42).
class MessageBoxTest : public SceneTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gdiplus.started());
        window = probe(L"window", nullptr, 0, 0, 400, 300);
        box = new LxMessageBox(window);
        box->eventSignalDispatch()->connect(LxMessageBoxEvent::staticClassInfo(), &answers, &AnswerLog::onAnswer);
    }
    void TearDown() override { LxDeferredDeleter::instance()->flush(); }
    void click(int x, int y)
    {
        mouse<LxMouseDownEvent>(x, y);
        mouse<LxMouseUpEvent>(x, y);
    }
    static LxPointF centreOf(const LxGraphicsItem* item)
    {
        const LxRectF r = item->sceneBoundingRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    LxGraphicsItem* window = nullptr;
    LxMessageBox* box = nullptr;
    AnswerLog answers;

private:
    LxGdiplusSession m_gdiplus;
};

}  // namespace

TEST_F(MessageBoxTest, LaysItsItemsOutAtTheirExactPlaces)
{
    box->messageIcon()->setPixmap(imageFromUrl(LxUrl(LxString(L"lxgui:icon_notice.png"))));  // 16 x 16
    box->titleIcon()->setPixmap(imageFromUrl(LxUrl(LxString(L"lxgui:icon.png"))));  // 16 x 16
    box->titleText()->setText(L"Title");
    box->setText(L"Message");
    const LxRectF titleText = box->titleText()->geometry();
    const LxRectF messageText = box->messageText()->geometry();
    ASSERT_GT(titleText.height, 0);
    ASSERT_GT(messageText.height, 0);
    const double rowHeight = std::max(16.0, messageText.height);
    struct Case {
        const char* what;
        const LxGraphicsItem* item;
        LxRectF geometry;  // in its parent
    };
    const Case cases[] = {
        {"box", box, {0, 0, 400, 300}},
        {"dialog", box->dialog(), {30, 50, 340, 200}},
        {"shadow", box->shadowItem(), {22, 42, 356, 216}},
        {"dialog background", box->dialogBackground(), {0, 0, 340, 200}},
        {"title line", box->titleLine(), {0, 0, 340, 38}},
        {"title icon", box->titleIcon(), {8, 11, 16, 16}},
        {"title text", box->titleText(), {24, 19 - 5 - titleText.height / 2, titleText.width, titleText.height}},
        {"close", box->button(2), {296, 0, 44, 22}},
        {"button line", box->buttonLine(), {0, 120, 340, 40}},
        {"cancel", box->button(1), {274, 10, 60, 20}},
        {"ok", box->button(0), {204, 10, 60, 20}},
        {"content", box->contentItem(), {0, 38, 340, 82}},
        // A positioner takes the size of what it holds: the fill gives the row its place only.
        {"message row", box->messageRow(), {30, -10, 16 + 10 + messageText.width, rowHeight}},
        {"message icon", box->messageIcon(), {0, (rowHeight - 16) / 2, 16, 16}},
        {"message text", box->messageText(), {26, (rowHeight - messageText.height) / 2, messageText.width, messageText.height}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.item->geometry(), c.geometry);
    }
    // The parent's size carries the dialog along: it stays in the centre.
    window->setSize(600, 500);
    EXPECT_EQ(box->geometry(), (LxRectF{0, 0, 600, 500}));
    EXPECT_EQ(box->dialog()->geometry(), (LxRectF{130, 150, 340, 200}));
    EXPECT_EQ(box->shadowItem()->geometry(), (LxRectF{122, 142, 356, 216}));
}

TEST_F(MessageBoxTest, StartsHiddenAboveTheWindowWithItsNamesAndTexts)
{
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->zValue(), 10);
    EXPECT_EQ(box->hitTestMode(), 2);
    EXPECT_EQ(box->flash(), 0);
    EXPECT_TRUE(box->shadowItem()->isVisible());
    EXPECT_EQ(box->shadowItem()->objectName(), LxString(L"border"));
    EXPECT_EQ(box->shadowItem()->margins(), (LxMargins{12, 12, 12, 12}));
    EXPECT_TRUE(showsImage(box->shadowItem()->pixmap(), L"lxgui:shadow.png"));
    EXPECT_TRUE(box->dialog()->testFlag(LxGraphicsItem::ItemClipsChildrenToShape));
    EXPECT_NE(box->dialog()->clipRegion(), nullptr);  // its rounded corners show in the window test
    EXPECT_TRUE(box->dialogBackground()->pixmap().isNull());
    EXPECT_TRUE(box->messageIcon()->pixmap().isNull());
    EXPECT_EQ(box->messageRow()->spacing(), 10);

    struct Case {
        int index;
        const wchar_t* name;
        const wchar_t* accessible;
        const wchar_t* text;  // null: no text item
    };
    const Case cases[] = {
        {0, L"ok", L"msgBoxOkBtn", L"OK"},
        {1, L"cancle", L"msgBoxCancelBtn", L"Cancle"},
        {2, L"closed", L"msgBoxCloseBtn", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        LxPushButton* button = box->button(c.index);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->objectName(), LxString(c.name));
        EXPECT_EQ(button->accessibleDescription(), LxString(c.accessible));
        if (c.text) {
            ASSERT_NE(button->textItem(), nullptr);
            EXPECT_EQ(button->textItem()->text(), LxString(c.text));
            EXPECT_EQ(button->iconItem(), nullptr);
        } else {
            EXPECT_EQ(button->textItem(), nullptr);
        }
    }
    const LxGraphicsFrameItem* close = box->button(2)->background();
    EXPECT_TRUE(showsImage(close->layer(0)->pixmap(), L"lxgui:close_normal.png"));
    EXPECT_TRUE(showsImage(close->layer(1)->pixmap(), L"lxgui:close_hover.png"));
    EXPECT_TRUE(showsImage(close->layer(2)->pixmap(), L"lxgui:close_down.png"));
    EXPECT_EQ(box->messageIcon()->accessibleDescription(), LxString(L"msgBoxIcon"));
    EXPECT_EQ(box->messageText()->accessibleDescription(), LxString(L"msgBoxText"));
}

TEST_F(MessageBoxTest, ButtonAccessorsAndTextsTakeOnlyTheThreeIndexes)
{
    EXPECT_EQ(box->button(-1), nullptr);
    EXPECT_EQ(box->button(3), nullptr);
    box->setButtonText(3, L"x");
    box->setButtonText(-1, L"x");
    EXPECT_EQ(box->button(0)->textItem()->text(), LxString(L"OK"));
    EXPECT_EQ(box->button(1)->textItem()->text(), LxString(L"Cancle"));
    EXPECT_EQ(box->button(2)->textItem(), nullptr);

    box->setButtonText(0, L"\x7ee7\x7eed");  // continue
    box->setButtonText(1, L"\x53d6\x6d88");  // cancel
    EXPECT_EQ(box->button(0)->textItem()->text(), LxString(L"\x7ee7\x7eed"));
    EXPECT_EQ(box->button(1)->textItem()->text(), LxString(L"\x53d6\x6d88"));

    // OK hangs on Cancel: hiding OK leaves Cancel where it was; moving Cancel takes OK along.
    const LxRectF cancel = box->button(1)->geometry();
    box->button(0)->setVisible(false);
    EXPECT_EQ(box->button(1)->geometry(), cancel);
    box->button(0)->setVisible(true);
    box->button(1)->setVisible(false);
    EXPECT_EQ(box->button(0)->geometry(), (LxRectF{204, 10, 60, 20}));
    box->button(1)->setWidth(90);
    EXPECT_EQ(box->button(0)->geometry(), (LxRectF{174, 10, 60, 20}));
}

TEST_F(MessageBoxTest, FlashShowsTheShadowOnEvenValuesOnly)
{
    EXPECT_TRUE(box->hasProperty(L"flash"));
    EXPECT_FALSE(window->hasProperty(L"flash"));
    const int values[] = {1, 2, 29, 30, 0, -3};
    for (int value : values) {
        SCOPED_TRACE(value);
        box->setProperty(L"flash", LxVariant(value));
        EXPECT_EQ(box->flash(), value);
        EXPECT_EQ(box->property(L"flash"), LxVariant(value));
        EXPECT_EQ(box->shadowItem()->isVisible(), value % 2 == 0);
    }
    // Other properties still reach the item.
    box->setProperty(L"opacity", LxVariant(0.5));
    EXPECT_EQ(box->opacity(), 0.5);
}

TEST_F(MessageBoxTest, EachButtonAnswersOnceHidesTheBoxAndDeletesItLater)
{
    struct Case {
        int index;
        const wchar_t* name;
    };
    const Case cases[] = {{0, L"ok"}, {1, L"cancle"}, {2, L"closed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.name));
        if (!box) {
            box = new LxMessageBox(window);
            box->eventSignalDispatch()->connect(LxMessageBoxEvent::staticClassInfo(), &answers, &AnswerLog::onAnswer);
        }
        answers = AnswerLog();
        log.clear();
        box->show();
        ASSERT_TRUE(box->isVisible());
        LxPushButton* button = box->button(c.index);
        EventCounter buttonClicks;
        button->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), &buttonClicks,
                                               &EventCounter::onEvent);
        const LxPointF at = centreOf(button);
        const LxWeakPtr<LxGraphicsItem> alive(box);
        click(lxRound(at.x), lxRound(at.y));

        ASSERT_EQ(answers.buttons.size(), 1u);
        EXPECT_EQ(answers.buttons[0], button);
        EXPECT_EQ(answers.buttons[0]->objectName(), LxString(c.name));
        EXPECT_EQ(answers.boxes[0], box);
        EXPECT_EQ(buttonClicks.count(), 1);  // the program's own receivers on the button still hear it
        ASSERT_TRUE(alive);                  // deleted later, not inside the click
        EXPECT_FALSE(box->isVisible());
        EXPECT_TRUE(log.empty()) << "the window beneath saw " << log.size() << " events";
        // A second click sent to the hidden box (program code) gives no second answer.
        LxMouseClickedEvent again;
        lxSendWidgetEvent(button, &again);
        EXPECT_EQ(answers.buttons.size(), 1u);

        LxDeferredDeleter::instance()->flush();
        EXPECT_FALSE(alive);
        box = nullptr;
    }
}

TEST_F(MessageBoxTest, AReceiverMayDeleteTheBoxItself)
{
    struct Deleter : LxRttiObject {
        void onAnswer(LxRttiObject* target, LxEvent*) { delete static_cast<LxMessageBox*>(target); }
    } deleter;
    box->eventSignalDispatch()->connect(LxMessageBoxEvent::staticClassInfo(), &deleter, &Deleter::onAnswer);
    box->show();
    const LxWeakPtr<LxGraphicsItem> alive(box);
    const LxPointF at = centreOf(box->button(0));
    click(lxRound(at.x), lxRound(at.y));
    EXPECT_FALSE(alive);
    EXPECT_EQ(answers.buttons.size(), 1u);
    LxDeferredDeleter::instance()->flush();  // nothing left to delete twice
    box = nullptr;
}

TEST_F(MessageBoxTest, ClicksBesideTheDialogBlinkTheShadowOnceAtATime)
{
    AnimationStepper stepper;
    box->show();
    // Beside the dialog, on the shadow, and on the dialog's empty content.
    click(10, 10);
    EXPECT_TRUE(log.empty()) << "the click reached the window beneath";
    EXPECT_TRUE(answers.buttons.empty());
    ASSERT_EQ(box->attachedCount(), 1);
    EXPECT_EQ(box->flash(), 1);  // written at once: the shadow goes
    EXPECT_FALSE(box->shadowItem()->isVisible());

    click(25, 45);  // on the shadow: the same overlay, the blink already runs
    EXPECT_EQ(box->attachedCount(), 1);
    click(100, 130);  // inside the dialog: no blink, no answer
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(answers.buttons.empty());

    stepper.startTick();
    stepper.tick(500);
    EXPECT_EQ(box->flash(), 15);  // 1 + 29 * 0.5, truncated
    EXPECT_FALSE(box->shadowItem()->isVisible());
    stepper.tick(100);
    EXPECT_EQ(box->flash(), 18);
    EXPECT_TRUE(box->shadowItem()->isVisible());
    stepper.tick(400);
    EXPECT_EQ(box->flash(), 30);
    EXPECT_TRUE(box->shadowItem()->isVisible());
    LxDeferredDeleter::instance()->flush();  // the finished blink deletes itself
    EXPECT_EQ(box->attachedCount(), 0);

    click(10, 10);  // a new blink once the last one is over
    EXPECT_EQ(box->attachedCount(), 1);
    EXPECT_TRUE(answers.buttons.empty());
    EXPECT_TRUE(box->isVisible());
}

TEST_F(MessageBoxTest, ShowForgetsThePressThatOpenedIt)
{
    // The press that opens the box lies on an item of the window; its release must not click it.
    mouse<LxMouseDownEvent>(200, 150);
    ASSERT_EQ(scene->specialItem(LxGraphicsScene::PressedItem), window);
    box->show();
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::PressedItem), nullptr);
    log.clear();
    mouse<LxMouseUpEvent>(200, 150);
    EXPECT_EQ(count(L"window", LxMouseClickedEvent::staticClassInfo()), 0);
    EXPECT_TRUE(answers.buttons.empty());
}
