/*
 * Builds a one-shot prompt as a tree of anchored items under a full-parent overlay. show makes it
 * visible and calls takeKeyboard, which saves the scene's focus scope, default button, cancel
 * button and focus item in weak references and installs the box's own. A click on any of the three
 * buttons goes to the static filter buttonClicked; it finds the box through the button's parents,
 * hides it, restores the keyboard, sends the answer event and schedules deletion. A click on the
 * overlay itself starts an animation of the property "flash", which setProperty routes to setFlash
 * to toggle the shadow. m_holdsKeyboard pairs each take with at most one give-back.
 */
#include "LxMessageBox.h"

#include "LxAnchors.h"
#include "LxAnimation.h"
#include "LxDeferredDeleter.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxPositioner.h"
#include "LxPushButton.h"
#include "LxRegion.h"
#include "LxWidgetEventHandler.h"

LX_DEFINE_CLASS(LxMessageBoxEvent, 0, LxWidgetEvent)
LX_DEFINE_CLASS(LxMessageBox, lxTypeTag("MBOX"), LxWidgetItem)

namespace {

// This is the name of the animatable property that setProperty, property and hasProperty intercept
// before deferring to the widget base.
const wchar_t kFlash[] = L"flash";
constexpr double kTitleHeight = 38;
constexpr double kButtonLineHeight = 40;
constexpr double kButtonLineBottomMargin = 40;
constexpr double kShadowMargin = 8;
constexpr int kCornerRadius = 6;

// Builds the layout-only containers (title line, button line, content); the flag marks them as
// drawing nothing of their own.
LxGraphicsItem* plainItem(LxGraphicsItem* parent)
{
    auto* item = new LxGraphicsItem(parent);
    item->setFlag(LxGraphicsItem::ItemHasNoContents);
    return item;
}

}  // namespace

LxMessageBox::LxMessageBox(LxGraphicsItem* parent) : LxWidgetItem(parent)
{
    setEventHandler(new LxWidgetEventHandler(this));
    setVisible(false);
    // A z value of 10 puts the overlay above any sibling in the parent whose z value is lower.
    setZValue(10);
    if (parent)
        lxAnchors(this)->setFill(parent);
    // A press beside the dialog is the window's to judge (a frame window drags).
    setHitTestMode(2);

    m_dialog = new LxWidgetItem(this);
    m_dialog->setSize(kDialogWidth, kDialogHeight);
    lxAnchors(m_dialog)->setCenterIn(this);
    // The clip is built from the integer dialog size 340 x 200, with both rounding arguments 12
    // (twice the corner radius), so the dialog's children are cut to its rounded shape.
    const LxRegion rounded(LxRect::fromSize(0, 0, static_cast<int>(kDialogWidth), static_cast<int>(kDialogHeight)),
                           2 * kCornerRadius, 2 * kCornerRadius);
    m_dialog->setClipRegion(&rounded);
    m_dialog->setFlag(ItemClipsChildrenToShape);

    m_dialogBackground = new LxGraphicsMarginsPixmapItem(m_dialog);
    // Filling the dialog by anchors keeps the background matched to the dialog's size.
    lxAnchors(m_dialogBackground)->setFill(m_dialog);

    m_titleLine = plainItem(m_dialog);
    m_titleLine->setHeight(kTitleHeight);
    LxAnchors* title = lxAnchors(m_titleLine);
    title->setLeft(LxAnchorLine(m_dialog, LxAnchorLine::Left));
    title->setTop(LxAnchorLine(m_dialog, LxAnchorLine::Top));
    title->setRight(LxAnchorLine(m_dialog, LxAnchorLine::Right));

    m_titleIcon = new LxGraphicsPixmapItem(m_titleLine);
    LxAnchors* icon = lxAnchors(m_titleIcon);
    icon->setLeftMargin(8);
    icon->setLeft(LxAnchorLine(m_titleLine, LxAnchorLine::Left));
    icon->setVerticalCenter(LxAnchorLine(m_titleLine, LxAnchorLine::VerticalCenter));

    m_titleText = new LxGraphicsSimpleTextItem(m_titleLine);
    LxAnchors* titleText = lxAnchors(m_titleText);
    titleText->setLeft(LxAnchorLine(m_titleIcon, LxAnchorLine::Right));
    titleText->setVerticalCenter(LxAnchorLine(m_titleLine, LxAnchorLine::VerticalCenter));
    // This raises the title text 5 pixels above the title line's centre.
    titleText->setVerticalCenterOffset(-5);

    auto* close = new LxPushButton(m_titleLine);
    close->setObjectName(L"closed");
    close->setAccessibleDescription(L"msgBoxCloseBtn");
    close->setBackgroundImage(L"lxgui:close_normal.png");
    close->setStateImage(1, L"lxgui:close_hover.png");
    close->setStateImage(2, L"lxgui:close_down.png");
    LxAnchors* closeAnchors = lxAnchors(close);
    closeAnchors->setTop(LxAnchorLine(m_titleLine, LxAnchorLine::Top));
    closeAnchors->setRight(LxAnchorLine(m_titleLine, LxAnchorLine::Right));

    m_buttonLine = plainItem(m_dialog);
    m_buttonLine->setHeight(kButtonLineHeight);
    LxAnchors* line = lxAnchors(m_buttonLine);
    // With height 40 and bottom margin 40, the button line spans y 120 to 160 of the 200-high
    // dialog.
    line->setBottomMargin(kButtonLineBottomMargin);
    line->setLeft(LxAnchorLine(m_dialog, LxAnchorLine::Left));
    line->setBottom(LxAnchorLine(m_dialog, LxAnchorLine::Bottom));
    line->setRight(LxAnchorLine(m_dialog, LxAnchorLine::Right));

    auto* cancel = new LxPushButton(m_buttonLine);
    cancel->setObjectName(L"cancle");
    cancel->setAccessibleDescription(L"msgBoxCancelBtn");
    cancel->setTextOnly();
    cancel->setText(L"Cancle");
    LxAnchors* cancelAnchors = lxAnchors(cancel);
    cancelAnchors->setRightMargin(6);
    cancelAnchors->setRight(LxAnchorLine(m_buttonLine, LxAnchorLine::Right));
    cancelAnchors->setVerticalCenter(LxAnchorLine(m_buttonLine, LxAnchorLine::VerticalCenter));

    // OK hangs on Cancel, so hiding OK leaves Cancel where it is.
    auto* ok = new LxPushButton(m_buttonLine);
    ok->setObjectName(L"ok");
    ok->setAccessibleDescription(L"msgBoxOkBtn");
    ok->setTextOnly();
    ok->setText(L"OK");
    LxAnchors* okAnchors = lxAnchors(ok);
    okAnchors->setRightMargin(10);
    okAnchors->setRight(LxAnchorLine(cancel, LxAnchorLine::Left));
    okAnchors->setVerticalCenter(LxAnchorLine(m_buttonLine, LxAnchorLine::VerticalCenter));

    m_content = plainItem(m_dialog);
    LxAnchors* content = lxAnchors(m_content);
    content->setLeft(LxAnchorLine(m_dialog, LxAnchorLine::Left));
    content->setTop(LxAnchorLine(m_titleLine, LxAnchorLine::Bottom));
    content->setRight(LxAnchorLine(m_dialog, LxAnchorLine::Right));
    // The content spans from the title line's bottom (38) to the button line's top (120), which
    // makes it 82 pixels high.
    content->setBottom(LxAnchorLine(m_buttonLine, LxAnchorLine::Top));

    m_messageRow = new LxRowPositioner(m_content);
    m_messageRow->setSpacing(10);
    LxAnchors* row = lxAnchors(m_messageRow);
    row->setLeftMargin(30);
    // With a top margin of -10, the row's top lies at y 28 of the dialog, 10 pixels above the
    // content's top.
    row->setTopMargin(-10);
    row->setFill(m_content);

    m_messageIcon = new LxGraphicsPixmapItem(m_messageRow);
    m_messageIcon->setAccessibleDescription(L"msgBoxIcon");
    lxAnchors(m_messageIcon)->setVerticalCenter(LxAnchorLine(m_messageRow, LxAnchorLine::VerticalCenter));
    m_messageText = new LxGraphicsSimpleTextItem(m_messageRow);
    m_messageText->setAccessibleDescription(L"msgBoxText");
    lxAnchors(m_messageText)->setVerticalCenter(LxAnchorLine(m_messageRow, LxAnchorLine::VerticalCenter));

    // The shadow is a child of the overlay, not of the dialog, so the dialog's rounded clip does
    // not cut it.
    m_shadow = new LxGraphicsMarginsPixmapItem(this);
    m_shadow->setObjectName(L"border");
    m_shadow->setZValue(1);
    m_shadow->setMargins({12, 12, 12, 12});
    m_shadow->setPixmapUrl(L"lxgui:shadow.png");
    LxAnchors* shadow = lxAnchors(m_shadow);
    // Negative margins make the shadow 8 pixels wider than the dialog on every side: 356 x 216.
    shadow->setMargins(-kShadowMargin);
    shadow->setFill(m_dialog);
    // Above the shadow.
    m_dialog->setZValue(2);

    m_buttons[Ok] = ok;
    m_buttons[Cancel] = cancel;
    m_buttons[Close] = close;
    // A single static filter serves all three buttons; it finds the owning box from the clicked
    // item's parents, so nothing is captured per button.
    for (LxPushButton* button : m_buttons)
        if (LxItemEventHandler* handler = button->eventHandler())
            handler->addFilter(LxMouseClickedEvent::staticClassInfo(), &LxMessageBox::buttonClicked);
    // This fires only for clicks handled by the overlay's own event handler, that is, not by a
    // button.
    eventHandler()->addFilter(LxMouseClickedEvent::staticClassInfo(),
                              [this](LxGraphicsItem*, LxEvent*) { overlayClicked(); });
}

LxMessageBox::~LxMessageBox()
{
    // Only the roles: the items around may be on their way out too.
    giveKeyboardBack(false);
}

void LxMessageBox::show()
{
    setVisible(true);
    if (LxGraphicsScene* owner = scene())
        owner->setSpecialItem(LxGraphicsScene::PressedItem, nullptr);
    takeKeyboard();
}

namespace {

// A button qualifies only when it exists, is visible and is enabled.
bool usable(const LxGraphicsItem* item)
{
    return item && item->isVisible() && item->isEnabled();
}

}  // namespace

void LxMessageBox::takeKeyboard()
{
    LxGraphicsScene* owner = scene();
    // A second call while the box holds the keyboard does nothing, so the saved items are never
    // overwritten by the box's own.
    if (!owner || m_holdsKeyboard)
        return;
    m_holdsKeyboard = true;
    // These are held as weak references, so an item deleted while the box shows comes back as
    // null.
    m_savedScope = owner->specialItem(LxGraphicsScene::FocusScope);
    m_savedDefault = owner->specialItem(LxGraphicsScene::DefaultButton);
    m_savedCancel = owner->specialItem(LxGraphicsScene::CancelButton);
    m_savedFocus = owner->focusItem();
    // The default is OK, else Cancel, else null when both are hidden or disabled.
    LxGraphicsItem* defaultButton = usable(m_buttons[Ok]) ? m_buttons[Ok] : usable(m_buttons[Cancel]) ? m_buttons[Cancel] : nullptr;
    owner->setSpecialItem(LxGraphicsScene::FocusScope, this);
    owner->setSpecialItem(LxGraphicsScene::DefaultButton, defaultButton);
    owner->setSpecialItem(LxGraphicsScene::CancelButton, usable(m_buttons[Close]) ? m_buttons[Close] : nullptr);
    // Focus goes to the default button; null is passed when neither OK nor Cancel qualifies.
    owner->setFocusItem(defaultButton, LxGraphicsScene::kInitialFocusReason);
}

void LxMessageBox::giveKeyboardBack(bool refocus)
{
    LxGraphicsScene* owner = scene();
    if (!owner || !m_holdsKeyboard)
        return;
    m_holdsKeyboard = false;
    // If another item has taken the scope since, nothing is restored, so a newer owner keeps it;
    // the flag is still cleared above.
    if (owner->specialItem(LxGraphicsScene::FocusScope) != this)
        return;
    owner->setSpecialItem(LxGraphicsScene::FocusScope, m_savedScope.get());
    owner->setSpecialItem(LxGraphicsScene::DefaultButton, m_savedDefault.get());
    owner->setSpecialItem(LxGraphicsScene::CancelButton, m_savedCancel.get());
    if (!refocus)
        return;
    LxGraphicsItem* focus = m_savedFocus.get();
    // When the saved focus is gone or not visible in the scene, the saved default button is used
    // instead. A target inside the box is dropped, since the box is hidden or being destroyed.
    if (!focus || !focus->isVisibleTo(nullptr))
        focus = m_savedDefault.get();
    if (focus && isAncestorOf(focus))
        focus = nullptr;
    owner->setFocusItem(focus, LxGraphicsScene::kInitialFocusReason);
}

void LxMessageBox::setText(const LxString& text)
{
    m_messageText->setText(text);
}

void LxMessageBox::setButtonText(int index, const LxString& text)
{
    if (LxPushButton* target = button(index))
        target->setText(text);
}

LxPushButton* LxMessageBox::button(int index) const
{
    // Indexes outside 0 to 2 yield null, so setButtonText ignores them.
    return index >= Ok && index <= Close ? m_buttons[index] : nullptr;
}

void LxMessageBox::setFlash(int value)
{
    m_flash = value;
    // For example, 1 hides the shadow and 2 shows it. The blink ends on 30, which is even, so the
    // shadow ends up shown.
    m_shadow->setVisible(value % 2 == 0);
}

void LxMessageBox::setProperty(const LxString& name, const LxVariant& value)
{
    // The animation's double is truncated: 7.9 becomes 7, which hides the shadow.
    if (name == LxString(kFlash))
        setFlash(static_cast<int>(value.toDouble()));
    else
        LxWidgetItem::setProperty(name, value);
}

LxVariant LxMessageBox::property(const LxString& name) const
{
    return name == LxString(kFlash) ? LxVariant(m_flash) : LxWidgetItem::property(name);
}

bool LxMessageBox::hasProperty(const LxString& name) const
{
    return name == LxString(kFlash) || LxWidgetItem::hasProperty(name);
}

void LxMessageBox::buttonClicked(LxGraphicsItem* item, LxEvent*)
{
    // This mirrors the constructor: button, then its line, then m_dialog, then the box. A button
    // moved elsewhere yields no box and the click is ignored.
    auto* button = lx_cast<LxPushButton>(item);
    LxGraphicsItem* line = button ? button->parentItem() : nullptr;
    LxGraphicsItem* dialog = line ? line->parentItem() : nullptr;
    auto* box = lx_cast<LxMessageBox>(dialog ? dialog->parentItem() : nullptr);
    // A box answers once: a second click before its deletion (a click sent by program code to a
    // hidden box) changes nothing.
    if (!box || box->m_answered)
        return;
    box->m_answered = true;
    // Hiding and restoring the keyboard come before the event, so receivers already see the
    // window's scope and focus back.
    box->setVisible(false);
    box->giveKeyboardBack(true);
    // The weak reference tells afterwards whether a receiver deleted the box during the send.
    const LxWeakPtr<LxGraphicsItem> alive(box);
    LxMessageBoxEvent answer(button);
    lxSendWidgetEvent(box, &answer);
    // A receiver may have deleted the box itself.
    if (alive)
        LxDeferredDeleter::instance()->deleteObjectLater(box);
}

void LxMessageBox::overlayClicked()
{
    // No blink starts while attachedCount() is non-zero.
    if (attachedCount() != 0)
        return;
    auto* blink = new LxPropertyAnimation();
    blink->setTargetObject(this);
    blink->setPropertyName(kFlash);
    blink->setStartValue(kFlashFrom);
    blink->setEndValue(kFlashTo);
    blink->setDuration(kFlashDuration);
    // DeleteWhenStopped lets the animation free itself after its 1000 ms run.
    blink->start(LxAbstractAnimation::DeleteWhenStopped);
}
