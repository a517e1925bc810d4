// The keyboard on a bare scene: the tab chain in reading order with wrap-around and skipped
// hidden and disabled controls, Space and Enter on each kind of control, the scope's default and
// cancel buttons, a message box holding the keyboard while it shows, the scroll keys and when
// focus starts to show.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LxCheckBox.h"
#include "LxDeferredDeleter.h"
#include "LxEventSignalDispatch.h"
#include "LxGdiplus.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxMessageBox.h"
#include "LxPushButton.h"
#include "LxScrollArea.h"
#include "LxScrollBar.h"
#include "LxSimpleEdit.h"
#include "LxWidgetEventHandler.h"
#include "SceneFixture.h"
#include "WidgetTestSupport.h"

namespace {

// A window-like root holding, out of reading order in the tree: OK at the bottom, a check box
// with a link beside it, an edit above them, a close button at the top right, and a hidden and a
// disabled button that Tab must skip. OK is the default button, close the cancel button.
class KeyboardTest : public SceneTest {
protected:
    KeyboardTest()
    {
        root = new LxWidgetItem(nullptr, scene);
        root->setObjectName(L"root");
        root->setGeometry(0, 0, 400, 300);
        root->setFocusPolicy(2);
        ok = button(L"ok", 200, 250);
        check = new LxCheckBox(root);
        check->setObjectName(L"check");
        check->setText(L"Option");
        check->setPos(10, 200);
        link = new LxGraphicsSimpleTextItem(root);
        link->setObjectName(L"link");
        link->setText(L"Licence");
        link->setPos(200, 202);
        link->setFlag(LxGraphicsItem::ItemAcceptsHover | LxGraphicsItem::ItemStopsHitTest);
        link->setAcceptedMouseButtons(1);
        link->setEventHandler(new LxDefaultItemEventHandler(link));
        link->eventHandler()->addFilter(LxMouseClickedEvent::staticClassInfo(),
                                        [this](LxGraphicsItem*, LxEvent*) { ++linkClicks; });
        lxMakeKeyClickable(link);
        edit = new LxSimpleEdit(root);
        edit->setObjectName(L"edit");
        edit->setFlag(LxGraphicsItem::ItemTabLeaves);  // as the installer's path edit
        edit->setPos(10, 150);
        close = button(L"close", 370, 2);
        hidden = button(L"hidden", 10, 100);
        hidden->setVisible(false);
        disabled = button(L"disabled", 100, 100);
        disabled->setEnabled(false);
        scene->setSpecialItem(LxGraphicsScene::DefaultButton, ok);
        scene->setSpecialItem(LxGraphicsScene::CancelButton, close);
    }

    void SetUp() override { ASSERT_TRUE(m_gdiplus.started()); }

    LxPushButton* button(const wchar_t* name, double x, double y)
    {
        auto* made = new LxPushButton(root);
        made->setObjectName(name);
        made->setPos(x, y);
        made->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), &clicks, &EventCounter::onEvent);
        return made;
    }
    int clicksOf(const LxGraphicsItem* item) const
    {
        int n = 0;
        for (const LxRttiObject* target : clicks.targets)
            n += target == item;
        return n;
    }
    std::wstring focusName() const
    {
        const LxGraphicsItem* focus = scene->focusItem();
        return focus ? focus->objectName().c_str() : L"(none)";
    }

    LxWidgetItem* root;
    LxPushButton* ok;
    LxCheckBox* check;
    LxGraphicsSimpleTextItem* link;
    LxSimpleEdit* edit;
    LxPushButton* close;
    LxPushButton* hidden;
    LxPushButton* disabled;
    EventCounter clicks;
    int linkClicks = 0;

private:
    LxGdiplusSession m_gdiplus;
};

}  // namespace

TEST_F(KeyboardTest, TabWalksTheControlsInReadingOrderAndWraps)
{
    std::vector<std::wstring> order;
    for (LxGraphicsItem* item : scene->tabChain())
        order.push_back(item->objectName().c_str());
    EXPECT_EQ(order, (std::vector<std::wstring>{L"close", L"edit", L"check", L"link", L"ok"}));

    scene->setFocusItem(ok);
    struct Step {
        int modifiers;
        const wchar_t* focus;
    } const steps[] = {
        {0, L"close"},  // wraps from the last to the first
        {0, L"edit"},   // the edit lets Tab go
        {0, L"check"},  // the hidden and the disabled button are skipped
        {0, L"link"},
        {0, L"ok"},
        {LxKeyEvent::Shift, L"link"},
        {LxKeyEvent::Shift, L"check"},
        {LxKeyEvent::Shift, L"edit"},
        {LxKeyEvent::Shift, L"close"},
        {LxKeyEvent::Shift, L"ok"},  // wraps backwards
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(key(VK_TAB, step.modifiers));
        EXPECT_EQ(focusName(), step.focus);
    }
    // A control that shows up or becomes usable joins the chain at its place.
    disabled->setEnabled(true);
    scene->setFocusItem(close);
    key(VK_TAB);
    EXPECT_EQ(focusName(), L"disabled");
}

TEST_F(KeyboardTest, SpaceAndEnterActOnEachKindOfControl)
{
    struct Case {
        const char* name;
        LxGraphicsItem* focus;
        int key;
        int okClicks;     // OK is the default button
        int closeClicks;  // close is the cancel button
        int linkClicks;
        bool checked;     // the check box starts unticked
    } const cases[] = {
        {"Space clicks a button", close, VK_SPACE, 0, 1, 0, false},
        {"Enter clicks the focused button, not the default", close, VK_RETURN, 0, 1, 0, false},
        {"Space toggles a check box", check, VK_SPACE, 0, 0, 0, true},
        {"Enter on a check box clicks the default", check, VK_RETURN, 1, 0, 0, false},
        {"Space clicks a link", link, VK_SPACE, 0, 0, 1, false},
        {"Enter clicks a link", link, VK_RETURN, 0, 0, 1, false},
        {"Space in an edit is its own", edit, VK_SPACE, 0, 0, 0, false},
        {"Enter in an edit clicks the default", edit, VK_RETURN, 1, 0, 0, false},
        {"Enter without focus clicks the default", nullptr, VK_RETURN, 1, 0, 0, false},
        {"Escape clicks the cancel button", check, VK_ESCAPE, 0, 1, 0, false},
        {"Escape from the default button too", ok, VK_ESCAPE, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.targets.clear();
        linkClicks = 0;
        check->setChecked(false);
        scene->setFocusItem(c.focus);
        key(c.key);
        EXPECT_EQ(clicksOf(ok), c.okClicks);
        EXPECT_EQ(clicksOf(close), c.closeClicks);
        EXPECT_EQ(linkClicks, c.linkClicks);
        EXPECT_EQ(check->isChecked(), c.checked);
    }
    // The auto-repeat of a held Space clicks nothing more; a disabled default or cancel button
    // is not clicked.
    clicks.targets.clear();
    scene->setFocusItem(close);
    LxKeyDownEvent repeat;
    repeat.virtualKey = VK_SPACE;
    repeat.keyData = 1 << 30;
    view->sendEvent(&repeat);
    EXPECT_EQ(clicksOf(close), 0);
    ok->setEnabled(false);
    close->setEnabled(false);
    scene->setFocusItem(check);
    key(VK_RETURN);
    key(VK_ESCAPE);
    EXPECT_TRUE(clicks.targets.empty());
}

TEST_F(KeyboardTest, FocusShowsFromTheFirstKeyOn)
{
    // The focus a window gives its primary action stays unseen: no ring, no focus state.
    scene->setFocusItem(ok, LxGraphicsScene::kInitialFocusReason);
    EXPECT_EQ(scene->focusItem(), ok);
    EXPECT_FALSE(scene->focusCueVisible());
    EXPECT_FALSE(ok->background()->stateBits() & LxGraphicsFrameItem::StateFocused);
    // A click's focus shows its state as before; any key shows the ring from then on.
    scene->setFocusItem(close, 0);
    EXPECT_TRUE(close->background()->stateBits() & LxGraphicsFrameItem::StateFocused);
    key(VK_SHIFT);
    EXPECT_TRUE(scene->focusCueVisible());
    // A primary action given focus later keeps its skin's face (the ring shows it); Tab shows
    // the focus state.
    scene->setFocusItem(ok, LxGraphicsScene::kInitialFocusReason);
    EXPECT_FALSE(ok->background()->stateBits() & LxGraphicsFrameItem::StateFocused);
    key(VK_TAB, LxKeyEvent::Shift);
    key(VK_TAB);
    EXPECT_EQ(scene->focusItem(), ok);
    EXPECT_TRUE(ok->background()->stateBits() & LxGraphicsFrameItem::StateFocused);
    // The ring's area: outside the item, cut to what clipping ancestors let through.
    const LxRectF ring = LxGraphicsScene::focusRingRect(ok);
    const LxRectF rect = ok->sceneBoundingRect();
    EXPECT_EQ(ring.x, rect.x - LxGraphicsScene::kFocusRingOutset);
    EXPECT_EQ(ring.width, rect.width + 2 * LxGraphicsScene::kFocusRingOutset);
    root->setFlag(LxGraphicsItem::ItemClipsChildrenToShape);
    ok->setPos(350, 280);
    EXPECT_EQ(LxGraphicsScene::focusRingRect(ok).x + LxGraphicsScene::focusRingRect(ok).width,
              400 + LxGraphicsScene::kFocusRingOutset);
    // A partner (the text of an image-only button) is inside the ring too, while it shows.
    root->setFlag(LxGraphicsItem::ItemClipsChildrenToShape, false);
    ok->setFocusRingPartner(link);
    const LxRectF joined = LxGraphicsScene::focusRingRect(ok);
    const LxRectF text = link->sceneBoundingRect(), button = ok->sceneBoundingRect();
    EXPECT_EQ(joined.x, std::min(text.x, button.x) - LxGraphicsScene::kFocusRingOutset);
    EXPECT_EQ(joined.y, text.y - LxGraphicsScene::kFocusRingOutset);
    EXPECT_EQ(joined.y + joined.height, button.y + button.height + LxGraphicsScene::kFocusRingOutset);
    link->setVisible(false);
    EXPECT_EQ(LxGraphicsScene::focusRingRect(ok).y, button.y - LxGraphicsScene::kFocusRingOutset);
}

TEST_F(KeyboardTest, MessageBoxHoldsTheKeyboardWhileItShowsAndGivesItBack)
{
    scene->setFocusItem(check);
    auto* box = new LxMessageBox(root);
    box->setGeometry(0, 0, 400, 300);
    EventCounter answers;
    box->eventSignalDispatch()->connect(LxMessageBoxEvent::staticClassInfo(), &answers, &EventCounter::onEvent);
    box->show();
    EXPECT_EQ(scene->focusItem(), box->button(LxMessageBox::Ok));
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::DefaultButton), box->button(LxMessageBox::Ok));
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::CancelButton), box->button(LxMessageBox::Close));
    // Tab stays inside the box: its buttons only, in reading order (close at the top, then OK
    // left of Cancel).
    std::vector<LxGraphicsItem*> seen;
    for (int i = 0; i < 4; ++i) {
        key(VK_TAB);
        seen.push_back(scene->focusItem());
    }
    EXPECT_EQ(seen, (std::vector<LxGraphicsItem*>{box->button(LxMessageBox::Cancel), box->button(LxMessageBox::Close),
                                                   box->button(LxMessageBox::Ok), box->button(LxMessageBox::Cancel)}));
    // Escape answers with the close button; the window gets its buttons and focus back.
    key(VK_ESCAPE);
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(clicksOf(close), 0);
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::FocusScope), nullptr);
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::DefaultButton), ok);
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::CancelButton), close);
    EXPECT_EQ(scene->focusItem(), check);
    LxDeferredDeleter::instance()->flush();

    // A box without OK: Enter answers with Cancel.
    auto* second = new LxMessageBox(root);
    second->eventSignalDispatch()->connect(LxMessageBoxEvent::staticClassInfo(), &answers, &EventCounter::onEvent);
    second->button(LxMessageBox::Ok)->setVisible(false);
    second->show();
    EXPECT_EQ(scene->focusItem(), second->button(LxMessageBox::Cancel));
    key(VK_RETURN);
    EXPECT_EQ(answers.count(), 2);
    EXPECT_EQ(clicksOf(ok), 0);
    LxDeferredDeleter::instance()->flush();
}

TEST_F(KeyboardTest, ScrollKeysMoveTheBarAndTheContent)
{
    auto* area = new LxScrollArea(root);
    area->setGeometry(10, 10, 100, 100);
    auto* content = new LxGraphicsItem();
    content->setSize(80, 1000);
    content->setFlag(LxGraphicsItem::ItemIsFocusable);
    content->setEventHandler(new LxDefaultItemEventHandler(content));
    area->setContent(content);
    LxScrollBar* bar = area->verticalBar();
    ASSERT_TRUE(bar && bar->isVisible());
    const double page = bar->pageStep();
    EXPECT_NEAR(page, 100 * 0.9 / 900, 0.01);  // nine tenths of the view as a value
    struct Step {
        int key;
        double value;
    } const steps[] = {
        {VK_DOWN, 0.1}, {VK_DOWN, 0.2}, {VK_UP, 0.1}, {VK_END, 1.0}, {VK_DOWN, 1.0},
        {VK_HOME, 0.0}, {VK_UP, 0.0},   {VK_NEXT, 0.1}, {VK_PRIOR, 0.0},
    };
    // On the bar itself and on a focused content alike.
    for (LxGraphicsItem* focus : {static_cast<LxGraphicsItem*>(bar), content}) {
        scene->setFocusItem(focus);
        ASSERT_EQ(scene->focusItem(), focus);
        for (const Step& step : steps) {
            EXPECT_TRUE(key(step.key));
            EXPECT_NEAR(bar->value(), step.value, 1e-9);
        }
        key(VK_END);
        EXPECT_NEAR(content->y(), 100 - 1000, 1.0);
        key(VK_HOME);
    }
    // Tab leaves the content (no tab stop itself) for the next stop in reading order: the bar
    // right of it.
    scene->setFocusItem(content);
    EXPECT_TRUE(key(VK_TAB));
    EXPECT_EQ(scene->focusItem(), bar);
}
