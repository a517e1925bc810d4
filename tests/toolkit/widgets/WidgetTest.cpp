// The basic widgets on bare items and on a scene without a window: sizes taken from images, the
// press offset, check box toggling and its events, state images, label padding, progress bars,
// the hand cursor of draggable widgets and the widget event handler's signals.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "LxPrinters.h"
#include "LxAnchors.h"
#include "LxCheckBox.h"
#include "LxCursor.h"
#include "LxGdiplus.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxImageWidget.h"
#include "LxLabel.h"
#include "LxProgressBar.h"
#include "LxPushButton.h"
#include "SceneFixture.h"
#include "WidgetTestSupport.h"

namespace {

// A scene and a view without a native window, and GDI+ for the skin images.
class WidgetTest : public SceneTest {
protected:
    // Stops each test at once when the GDI+ session did not start, before any widget tries to load
    // an image; the member is constructed before SetUp runs.
    void SetUp() override { ASSERT_TRUE(m_gdiplus.started()); }

    // Creates a W, puts it on the fixture's scene and only then moves it, so x and y are scene
    // coordinates the mouse helpers can hit directly; e.g. add<LxPushButton>(20, 30) with the
    // default 60 x 20 size covers scene points 20..80 by 30..50, which is why the presses at (40,
    // 40) below land on it.
    template <typename W>
    W* add(double x, double y)
    {
        auto* widget = new W();
        scene->addItem(widget);
        widget->setPos(x, y);
        return widget;
    }
    // Scene coordinates, so a move of a parent such as the content item shows up in the children's
    // rects even though their own positions do not change.
    static LxRectF sceneRectOf(const LxGraphicsItem* item) { return item->sceneBoundingRect(); }

private:
    // Held for the fixture's whole life; SetUp only checks that it started.
    LxGdiplusSession m_gdiplus;
};

}  // namespace

// ---- push button

TEST_F(WidgetTest, PushButtonTakesItsSizeFromTheBackgroundImage)
{
    LxPushButton button;
    EXPECT_EQ(button.objectName(), LxString(L"pushButton"));
    // Before any image is set the button is 60 x 20 with 3-pixel frame margins.
    EXPECT_EQ(button.rect(), (LxRectF{0, 0, 60, 20}));
    EXPECT_EQ(button.background()->margins(), (LxMargins{3, 3, 3, 3}));
    // Layers 0, 1 and 2 hold the normal, hover and pushed images in that order; later tests read
    // layer(1) as the hover image.
    EXPECT_TRUE(showsImage(button.background()->layer(0)->pixmap(), L"lxgui:btn_4word_normal.png"));
    EXPECT_TRUE(showsImage(button.background()->layer(1)->pixmap(), L"lxgui:btn_4word_hover.png"));
    EXPECT_TRUE(showsImage(button.background()->layer(2)->pixmap(), L"lxgui:btn_4word_pushed.png"));
    // The content item fills the whole button, and neither a text nor an icon item exists until
    // one is set.
    EXPECT_EQ(button.contentItem()->rect(), (LxRectF{0, 0, 60, 20}));
    EXPECT_EQ(button.textItem(), nullptr);
    EXPECT_EQ(button.iconItem(), nullptr);
    EXPECT_TRUE(button.isHorizontal());
    EXPECT_EQ(button.pressedOffset(), (LxPointF{1.0, 1.0}));

    button.setPos(7, 9);
    button.setBackgroundImage(L"lxgui:close_normal.png");
    // The new background image decides the size: close_normal.png gives 44 x 22, and the position
    // from setPos stays, so geometry is (7, 9, 44, 22) while content and background follow in
    // local coordinates.
    EXPECT_EQ(button.geometry(), (LxRectF{7, 9, 44, 22}));
    EXPECT_EQ(button.contentItem()->rect(), (LxRectF{0, 0, 44, 22}));
    EXPECT_EQ(button.background()->rect(), (LxRectF{0, 0, 44, 22}));
    EXPECT_TRUE(showsImage(button.background()->layer(0)->pixmap(), L"lxgui:close_normal.png"));

    // Replaces one layer only; the normal image in layer 0 stays.
    button.setStateImage(1, L"lxgui:close_hover.png");
    EXPECT_TRUE(showsImage(button.background()->layer(1)->pixmap(), L"lxgui:close_hover.png"));

    // An image that does not exist leaves the button without size (and nothing else happens).
    button.setBackgroundImage(L"lxgui:no_such_image.png");
    // Only the size drops to 0 x 0; the position stays at (7, 9).
    EXPECT_EQ(button.geometry(), (LxRectF{7, 9, 0, 0}));
}

TEST_F(WidgetTest, PushButtonLaysOutIconAndTextInBothOrientations)
{
    LxPushButton button;
    button.setBackgroundImage(L"lxgui:head.png");  // 40 x 40
    button.setIcon(L"lxgui:icon.png");              // 16 x 16
    button.setText(L"OK");
    LxGraphicsPixmapItem* icon = button.iconItem();
    LxGraphicsSimpleTextItem* text = button.textItem();
    ASSERT_TRUE(icon && text);
    EXPECT_TRUE(icon->isVisible() && text->isVisible());
    EXPECT_EQ(icon->objectName(), LxString(L"icon"));
    EXPECT_EQ(text->objectName(), LxString(L"text"));
    const double tw = text->width(), th = text->height();
    ASSERT_GT(tw, 0);

    // Horizontal: icon at the left, centred vertically; the text right after it.
    EXPECT_EQ(icon->geometry(), (LxRectF{0, 12, 16, 16}));
    EXPECT_EQ(text->geometry(), (LxRectF{16, (40 - th) / 2, tw, th}));
    // The three values are the gap before the icon, between icon and text, and after the text:
    // icon x becomes 3, text x 3 + 16 + 4 = 23, and the 5 becomes the text's right anchor margin.
    button.setContentSpacing(3, 4, 5);
    EXPECT_EQ(icon->x(), 3);
    EXPECT_EQ(text->x(), 3 + 16 + 4);
    EXPECT_EQ(lxAnchors(text)->rightMargin(), 5);
    // Fitting adds icon width, text width and all three gaps; in the horizontal case the height
    // stays that of the background.
    button.adjustSizeToContent();
    EXPECT_EQ(button.width(), 16 + tw + 3 + 4 + 5);
    EXPECT_EQ(button.height(), 40);

    // Vertical: icon on top, centred horizontally; the text below it. Earlier spacing is gone.
    button.setOrientation(false);
    EXPECT_FALSE(button.isHorizontal());
    // Read after the switch, because the horizontal fitting above changed the width; both items
    // centre on it.
    const double w = button.width();
    EXPECT_EQ(icon->geometry(), (LxRectF{(w - 16) / 2, 0, 16, 16}));
    EXPECT_EQ(text->geometry(), (LxRectF{(w - tw) / 2, 16, tw, th}));
    // Vertically the same three values run top-down: 2 above the icon and 6 between, so the text's
    // y is 2 + 16 + 6 = 24.
    button.setContentSpacing(2, 6, 0);
    EXPECT_EQ(icon->y(), 2);
    EXPECT_EQ(text->y(), 2 + 16 + 6);
    button.adjustSizeToContent();
    // Only the height is checked here: 16 + th + 2 + 6, the trailing gap being 0.
    EXPECT_EQ(button.height(), 16 + th + 2 + 6);
}

TEST_F(WidgetTest, TextOnlyAndIconOnlyCentreTheOneThatStays)
{
    LxPushButton button;
    button.setIcon(L"lxgui:icon.png");
    // Drops the icon item set just before and creates a text item in its place.
    button.setTextOnly();
    EXPECT_EQ(button.iconItem(), nullptr);
    ASSERT_NE(button.textItem(), nullptr);
    // A text made by setTextOnly stays hidden until it gets its text.
    EXPECT_FALSE(button.textItem()->isVisible());
    button.setText(L"Cancel");
    LxGraphicsSimpleTextItem* text = button.textItem();
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(lxAnchors(text)->centerIn(), button.contentItem());
    // Centred to the pixel.
    EXPECT_NEAR(text->x() + text->width() / 2, 30, 0.5);
    EXPECT_NEAR(text->y() + text->height() / 2, 10, 0.5);

    // The reverse switch removes the text item and creates an icon item that stays hidden until an
    // icon is set.
    button.setIconOnly();
    EXPECT_EQ(button.textItem(), nullptr);
    ASSERT_NE(button.iconItem(), nullptr);
    EXPECT_FALSE(button.iconItem()->isVisible());
    button.setIcon(L"lxgui:icon.png");
    // Centred on the 60 x 20 default: ((60 - 16) / 2, (20 - 16) / 2) = (22, 2).
    EXPECT_EQ(button.iconItem()->geometry(), (LxRectF{22, 2, 16, 16}));
    // Without a text, spacing and fitting leave everything as it is.
    button.setContentSpacing(9, 9, 9);
    button.adjustSizeToContent();
    EXPECT_EQ(button.rect(), (LxRectF{0, 0, 60, 20}));
    EXPECT_EQ(button.iconItem()->geometry(), (LxRectF{22, 2, 16, 16}));
}

TEST_F(WidgetTest, PressedButtonShiftsItsContentOnePixelRightAndDown)
{
    auto* button = add<LxPushButton>(20, 30);
    button->setIcon(L"lxgui:icon.png");
    button->setText(L"OK");
    // Taken before any press so the comparisons below measure the content item's shift as seen in
    // the scene.
    const LxRectF icon = sceneRectOf(button->iconItem());
    const LxRectF text = sceneRectOf(button->textItem());

    mouse<LxMouseDownEvent>(40, 40);
    EXPECT_TRUE(button->background()->stateBits() & LxGraphicsFrameItem::StatePressed);
    // The content item moves by the default pressedOffset (1, 1) and keeps its 60 x 20 size; icon
    // and text ride along with it.
    EXPECT_EQ(button->contentItem()->geometry(), (LxRectF{1, 1, 60, 20}));
    EXPECT_EQ(sceneRectOf(button->iconItem()), icon.translated(1, 1));
    EXPECT_EQ(sceneRectOf(button->textItem()), text.translated(1, 1));

    mouse<LxMouseUpEvent>(40, 40);
    EXPECT_FALSE(button->background()->stateBits() & LxGraphicsFrameItem::StatePressed);
    EXPECT_EQ(button->contentItem()->geometry(), (LxRectF{0, 0, 60, 20}));
    EXPECT_EQ(sceneRectOf(button->iconItem()), icon);
    EXPECT_EQ(sceneRectOf(button->textItem()), text);

    // Released outside, the button still gets its mouse up and lets go.
    mouse<LxMouseDownEvent>(40, 40);
    // (300, 200) is off every item, yet the pressed state clears, so the mouse up reaches the
    // button that took the press.
    mouse<LxMouseUpEvent>(300, 200);
    EXPECT_FALSE(button->background()->stateBits() & LxGraphicsFrameItem::StatePressed);
    EXPECT_EQ(sceneRectOf(button->textItem()), text);
}

TEST_F(WidgetTest, HoverAndFocusDriveTheBackgroundStates)
{
    auto* button = add<LxPushButton>(20, 30);
    auto* other = add<LxPushButton>(200, 30);
    const auto bits = [](LxPushButton* b) { return b->background()->stateBits(); };

    // The third argument 0 means no mouse button is held during the move.
    mouse<LxMouseMoveEvent>(40, 40, 0);
    EXPECT_TRUE(bits(button) & LxGraphicsFrameItem::StateHover);
    // The hover layer becomes visible together with the hover bit.
    EXPECT_TRUE(button->background()->layer(1)->isVisible());
    // (150, 150) is outside both buttons, so the hover ends.
    mouse<LxMouseMoveEvent>(150, 150, 0);
    EXPECT_FALSE(bits(button) & LxGraphicsFrameItem::StateHover);

    mouse<LxMouseDownEvent>(40, 40);
    mouse<LxMouseUpEvent>(40, 40);
    EXPECT_TRUE(button->hasFocus());
    EXPECT_TRUE(bits(button) & LxGraphicsFrameItem::StateFocused);
    // A click on the other button at (210, 40) moves focus there and clears the first button's
    // focused bit.
    mouse<LxMouseDownEvent>(210, 40);
    mouse<LxMouseUpEvent>(210, 40);
    EXPECT_FALSE(bits(button) & LxGraphicsFrameItem::StateFocused);
    EXPECT_TRUE(bits(other) & LxGraphicsFrameItem::StateFocused);
}

TEST_F(WidgetTest, SignalsSeeEventsFirstAndAnAcceptedOneStopsThere)
{
    auto* button = add<LxPushButton>(20, 30);
    EventCounter clicks, downs;
    // Receivers are keyed by the event's class info, so each counter sees only its own event type.
    button->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), &clicks, &EventCounter::onEvent);
    button->eventSignalDispatch()->connect(LxMouseDownEvent::staticClassInfo(), &downs, &EventCounter::onEvent);

    mouse<LxMouseDownEvent>(40, 40);
    mouse<LxMouseUpEvent>(40, 40);
    EXPECT_EQ(clicks.count(), 1);
    ASSERT_EQ(downs.count(), 1);
    // The click arrives as an event of its own after press and release, with the button as its
    // target.
    EXPECT_EQ(clicks.targets[0], button);

    // A receiver that accepts the mouse down keeps the pressed state off (the press offset, a
    // filter, still runs before it).
    downs.acceptAll = true;
    mouse<LxMouseDownEvent>(40, 40);
    // The signal runs before the widget's own handling, and once it has accepted the mouse down
    // the pressed state is never set.
    EXPECT_FALSE(button->background()->stateBits() & LxGraphicsFrameItem::StatePressed);
    mouse<LxMouseUpEvent>(40, 40);
    // The click still arrives: accepting the mouse down stops neither the mouse up nor the click
    // after it.
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(downs.count(), 2);
}

TEST_F(WidgetTest, DraggableWidgetShowsTheHandCursorAndGivesTheOldOneBack)
{
    // A single shared manager, which is why the test sets shape 0 back at its end.
    LxCursorManager* cursors = LxCursorManager::instance();
    auto* plain = add<LxPushButton>(20, 30);
    auto* draggable = add<LxPushButton>(200, 30);
    // Only the second button is movable; the first shows that a plain widget leaves the cursor
    // alone.
    draggable->setFlag(LxGraphicsItem::ItemIsMovable);
    (void)plain;

    cursors->setCursor(4);  // the I-beam, say, of an edit field the pointer came from
    mouse<LxMouseMoveEvent>(40, 40, 0);
    EXPECT_EQ(cursors->current()->shape(), 4);  // not draggable: no hand
    mouse<LxMouseMoveEvent>(210, 40, 0);
    // Over the movable button the current cursor becomes shape 13, whose handle is the system hand
    // cursor.
    EXPECT_EQ(cursors->current()->shape(), 13);
    EXPECT_EQ(cursors->current()->handle(), LoadCursorW(nullptr, IDC_HAND));
    mouse<LxMouseMoveEvent>(150, 150, 0);
    // Leaving restores the cursor that was current on entering, here 4, rather than a fixed
    // default.
    EXPECT_EQ(cursors->current()->shape(), 4);

    // No longer draggable by the time the pointer leaves: the hand goes all the same.
    mouse<LxMouseMoveEvent>(210, 40, 0);
    draggable->setFlag(LxGraphicsItem::ItemIsMovable, false);
    mouse<LxMouseMoveEvent>(150, 150, 0);
    EXPECT_EQ(cursors->current()->shape(), 4);
    draggable->setFlag(LxGraphicsItem::ItemIsMovable);

    // A draggable widget deleted under the pointer gives the cursor back too.
    mouse<LxMouseMoveEvent>(210, 40, 0);
    EXPECT_EQ(cursors->current()->shape(), 13);
    // Deleting the hovered widget restores shape 4 without any further mouse move.
    delete draggable;
    EXPECT_EQ(cursors->current()->shape(), 4);
    // Sets the shared manager back so later tests start from shape 0.
    cursors->setCursor(0);
}

TEST_F(WidgetTest, DragMoveMovesTheWidgetByTheOffset)
{
    auto* button = add<LxPushButton>(20, 30);
    button->setFlag(LxGraphicsItem::ItemIsMovable);
    LxDragMoveEvent move;
    // movement is a delta, not a target: (20, 30) + (5, -3) = (25, 27).
    move.movement = {5, -3};
    EXPECT_TRUE(lxSendWidgetEvent(button, &move));
    EXPECT_EQ(button->pos(), (LxPointF{25, 27}));
}

// ---- check box

TEST_F(WidgetTest, CheckBoxStartsUncheckedWithoutFrameAndTakesOnlyTabFocus)
{
    LxCheckBox box;
    // The check box carries the push button's object name.
    EXPECT_EQ(box.objectName(), LxString(L"pushButton"));
    EXPECT_FALSE(box.isChecked());
    EXPECT_TRUE(box.testFlag(LxGraphicsItem::ItemIsFocusable));
    EXPECT_EQ(box.focusPolicy(), 1u);  // a click does not focus it
    // No frame is drawn, but the background still exists and holds the state bits that choose the
    // icon.
    EXPECT_FALSE(box.background()->isVisible());
    // A handler type of its own, which CheckBoxEventsDriveTheIcon calls directly.
    EXPECT_TRUE(lx_cast<LxCheckBoxEventHandler>(box.eventHandler()));
    ASSERT_TRUE(box.iconItem() && box.textItem());
    EXPECT_TRUE(showsImage(box.iconItem()->pixmap(), L"lxgui:checkbox_default_normal.png"));
    // The empty text fitted the box before the spacing came: the icon's width alone.
    EXPECT_EQ(box.width(), 16);
    EXPECT_EQ(box.iconItem()->x(), 2);
    // From the next text on, the spacing counts: 2 before the icon, 2 before and after the text.
    box.setText(L"Autorun");
    EXPECT_EQ(box.width(), 16 + box.textItem()->width() + 6);
    // The text's x is 2 + 16 + 2 = 20, and the width grows by the three 2-pixel gaps, 6 in all.
    EXPECT_EQ(box.textItem()->x(), 20);
}

TEST_F(WidgetTest, EachToggleSendsExactlyOneEventAndTheCurrentValueNone)
{
    auto* box = add<LxCheckBox>(20, 30);
    EventCounter changes;
    box->eventSignalDispatch()->connect(LxCheckBoxEvent::staticClassInfo(), &changes, &EventCounter::onEvent);
    // Holds the checked value carried by the most recent event.
    bool lastState = false;
    // A second receiver on the same signal that reads the event's checked field; both receivers
    // get every event.
    struct Watch : LxRttiObject {
        bool* last;
        void seen(LxRttiObject*, LxEvent* e) { *last = static_cast<LxCheckBoxEvent*>(e)->checked; }
    } watch;
    watch.last = &lastState;
    box->eventSignalDispatch()->connect(LxCheckBoxEvent::staticClassInfo(), &watch, &Watch::seen);

    // Setting the value the box already has sends nothing: false on a fresh box here, and true a
    // second time below.
    box->setChecked(false);
    EXPECT_EQ(changes.count(), 0);
    box->setChecked(true);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(lastState);
    EXPECT_EQ(changes.targets[0], box);
    box->setChecked(true);
    EXPECT_EQ(changes.count(), 1);

    // Clicks toggle: press and release inside.
    mouse<LxMouseDownEvent>(25, 35);
    mouse<LxMouseUpEvent>(25, 35);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(lastState);
    mouse<LxMouseDownEvent>(25, 35);
    mouse<LxMouseUpEvent>(25, 35);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(changes.count(), 3);
    // A press released outside is no click.
    mouse<LxMouseDownEvent>(25, 35);
    // Only a finished click toggles, so state and count stay unchanged.
    mouse<LxMouseUpEvent>(300, 200);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(WidgetTest, CheckBoxIconFollowsStateByPriority)
{
    struct Case {
        unsigned char bits;
        bool checked;
        const wchar_t* icon;
    };
    using F = LxGraphicsFrameItem;
    // The table shows the priority: disabled beats everything, then pressed or focused, each of
    // which picks the pressdown image, then hover, then normal; checked picks the selected variant
    // of whichever image wins.
    const Case cases[] = {
        {0, false, L"lxgui:checkbox_default_normal.png"},
        {0, true, L"lxgui:checkbox_selected_normal.png"},
        {F::StateHover, false, L"lxgui:checkbox_default_hover.png"},
        {F::StateHover, true, L"lxgui:checkbox_selected_hover.png"},
        {F::StatePressed | F::StateHover, false, L"lxgui:checkbox_default_pressdown.png"},
        {F::StatePressed, true, L"lxgui:checkbox_selected_pressdown.png"},
        {F::StateFocused, false, L"lxgui:checkbox_default_pressdown.png"},
        {F::StateFocused | F::StateHover, true, L"lxgui:checkbox_selected_pressdown.png"},
        {F::StateDisabled | F::StateHover, false, L"lxgui:checkbox_default_disable.png"},
        {F::StateDisabled | F::StatePressed | F::StateFocused, true, L"lxgui:checkbox_selected_disable.png"},
    };
    for (const Case& c : cases) {
        // A fresh box for each case, so no bits carry over from the case before.
        LxCheckBox box;
        box.setChecked(c.checked);
        F* frame = box.background();
        frame->setHover(c.bits & F::StateHover);
        frame->setPressed(c.bits & F::StatePressed);
        frame->setFocused(c.bits & F::StateFocused);
        frame->setDisabled(c.bits & F::StateDisabled);
        // Called after all four setters so the icon reflects the whole combination.
        box.updateIcon();
        // The bits are printed as int because an unsigned char would print as a character.
        EXPECT_TRUE(showsImage(box.iconItem()->pixmap(), c.icon)) << "bits " << int(c.bits) << " checked " << c.checked;
    }
}

TEST_F(WidgetTest, CheckBoxEventsDriveTheIcon)
{
    // Focus and disabled states reach a check box from program code: its handler, not the scene.
    LxCheckBox box;
    // Events go straight to the handler, with no scene or mouse involved.
    LxItemEventHandler* handler = box.eventHandler();
    LxFocusInEvent in;
    // Focus in alone gives the pressdown image, as in the focused row of the table.
    handler->handle(&in);
    EXPECT_TRUE(showsImage(box.iconItem()->pixmap(), L"lxgui:checkbox_default_pressdown.png"));
    LxFocusOutEvent out;
    handler->handle(&out);
    EXPECT_TRUE(showsImage(box.iconItem()->pixmap(), L"lxgui:checkbox_default_normal.png"));

    box.background()->setDisabled(true);
    LxHoverEnterEvent enter;
    handler->handle(&enter);
    // Disabled outranks hover, so entering a disabled box shows the disable image.
    EXPECT_TRUE(showsImage(box.iconItem()->pixmap(), L"lxgui:checkbox_default_disable.png"));
    LxHoverLeaveEvent leave;
    // Leaving first makes the next enter a fresh entry.
    handler->handle(&leave);
    box.background()->setDisabled(false);
    LxHoverEnterEvent again;
    handler->handle(&again);
    // Once re-enabled, the same entry shows the hover image.
    EXPECT_TRUE(showsImage(box.iconItem()->pixmap(), L"lxgui:checkbox_default_hover.png"));
}

// ---- label

TEST_F(WidgetTest, LabelIsItsTextPlusTwoPixelsEachSide)
{
    LxLabel label;
    EXPECT_EQ(label.objectName(), LxString(L"label"));
    label.setPos(10, 10);
    label.setText(L"Install folder");
    LxGraphicsSimpleTextItem* text = label.textItem();
    ASSERT_GT(text->width(), 0);
    // Two pixels of padding on every side: text size plus 4, with the text placed at (2, 2).
    EXPECT_EQ(label.geometry(), (LxRectF{10, 10, text->width() + 4, text->height() + 4}));
    EXPECT_EQ(text->pos(), (LxPointF{2, 2}));

    // A bigger font: the label follows on the next setText.
    text->setFontSize(24);
    label.setText(L"Install folder");
    // rect is in local coordinates, so it starts at 0, 0 whatever the position; only the size
    // follows the larger text.
    EXPECT_EQ(label.rect(), (LxRectF{0, 0, text->width() + 4, text->height() + 4}));
    EXPECT_EQ(text->pos(), (LxPointF{2, 2}));
}

TEST_F(WidgetTest, LabelLetsMouseAndFocusThrough)
{
    // A 200 x 100 item at the scene origin; the label goes on it as a child, and count below reads
    // the events it received under the name "below".
    LxGraphicsItem* below = button(L"below", nullptr, 0, 0, 200, 100);
    auto* label = new LxLabel(below);
    label->setText(L"Label");
    EXPECT_EQ(label->focusPolicy(), 0u);
    // No mouse buttons and no focus or hover flags, so the press at (5, 5) over the label reaches
    // the item beneath it.
    EXPECT_EQ(label->acceptedMouseButtons(), 0u);
    EXPECT_FALSE(label->testFlag(LxGraphicsItem::ItemIsFocusable));
    EXPECT_FALSE(label->testFlag(LxGraphicsItem::ItemAcceptsHover));
    mouse<LxMouseDownEvent>(5, 5);
    mouse<LxMouseUpEvent>(5, 5);
    EXPECT_EQ(count(L"below", LxMouseClickedEvent::staticClassInfo()), 1);
    EXPECT_FALSE(label->hasFocus());
}

// ---- image widget

TEST_F(WidgetTest, ImageWidgetIsItsImagePlusTheMargins)
{
    LxImageWidget widget;
    EXPECT_EQ(widget.objectName(), LxString(L"imagewidget"));
    EXPECT_EQ(widget.imageItem(), nullptr);
    EXPECT_EQ(widget.background()->margins(), (LxMargins{6, 6, 6, 6}));
    EXPECT_TRUE(showsImage(widget.background()->layer(3)->pixmap(), L"lxgui:edit_focus.png"));
    EXPECT_TRUE(showsImage(widget.background()->layer(4)->pixmap(), L"lxgui:edit_disable.png"));

    widget.setImage(L"lxgui:head.png");  // 40 x 40
    ASSERT_NE(widget.imageItem(), nullptr);
    EXPECT_EQ(widget.imageItem()->objectName(), LxString(L"image"));
    // The widget is its image plus 2 on each side, 40 + 4 = 44, not the 6-pixel frame margins.
    EXPECT_EQ(widget.rect(), (LxRectF{0, 0, 44, 44}));
    EXPECT_EQ(widget.imageItem()->geometry(), (LxRectF{2, 2, 40, 40}));
    widget.setImage(L"lxgui:icon.png");  // 16 x 16: the same item, a smaller widget
    // 16 + 4 = 20; the image item is reused, not replaced.
    EXPECT_EQ(widget.rect(), (LxRectF{0, 0, 20, 20}));
    EXPECT_EQ(widget.imageItem()->geometry(), (LxRectF{2, 2, 16, 16}));
}

// ---- progress bar

TEST_F(WidgetTest, ProgressBarClampsAndSizesItsBar)
{
    LxProgressBar bar;
    EXPECT_EQ(bar.objectName(), LxString(L"progressBar"));
    // Before any image the bar is 120 x 22.
    EXPECT_EQ(bar.rect(), (LxRectF{0, 0, 120, 22}));
    EXPECT_EQ(bar.background()->margins(), (LxMargins{3, 3, 3, 3}));
    EXPECT_TRUE(showsImage(bar.background()->layer(2)->pixmap(), L"lxgui:edit_pressdown.png"));
    ASSERT_NE(bar.barItem(), nullptr);
    EXPECT_EQ(bar.barItem()->objectName(), LxString(L"rect"));
    bar.setValue(0.7);  // the bar item exists from the start, image or not
    // 0.7 of the 116-pixel inner width, four less than the 120 width, is 81.2, which becomes 81.
    EXPECT_EQ(bar.barItem()->width(), 81);

    bar.setBarImage(L"lxgui:slider_normal.png");  // 2 x 48
    EXPECT_EQ(bar.barItem()->margins(), (LxMargins{1, 0, 10, 0}));
    struct Case {
        double set, stored, width;
    };
    // Values above 1 are clamped to 1 and below 0 to 0; widths are value times 116 without the
    // fraction, so 0.3 gives 34.8 → 34 and 0.999 gives 115.884 → 115.
    const Case cases[] = {{1.5, 1.0, 116}, {1.0, 1.0, 116}, {0.5, 0.5, 58}, {0.3, 0.3, 34},
                          {0.0, 0.0, 0},   {-2.0, 0.0, 0},  {0.999, 0.999, 115}};
    for (const Case& c : cases) {
        bar.setValue(c.set);
        EXPECT_EQ(bar.value(), c.stored) << c.set;
        EXPECT_EQ(bar.barItem()->width(), c.width) << c.set;
        // In every case the bar keeps position (0, 0) and the image's height of 48.
        EXPECT_EQ(bar.barItem()->pos(), (LxPointF{0, 0}));
        EXPECT_EQ(bar.barItem()->height(), 48);
    }

    // Geometry changes and insets recompute the width.
    bar.setValue(0.5);
    bar.setWidth(220);
    // Widening to 220 gives an inner width of 216, and half of that is 108.
    EXPECT_EQ(bar.barItem()->width(), 108);
    bar.setInsets(10, 2, 10, 2);
    // With 10 on the left and on the right the inner width is 200, half of which is 100.
    EXPECT_EQ(bar.barItem()->width(), 100);
    // No inner area: the bar keeps what it had.
    bar.setInsets(200, 2, 200, 2);
    EXPECT_EQ(bar.barItem()->width(), 100);
    // Insets of 11 at top and bottom leave 22 - 22 = 0 height, so again there is no inner area.
    bar.setInsets(2, 11, 2, 11);
    EXPECT_EQ(bar.barItem()->width(), 100);
}
