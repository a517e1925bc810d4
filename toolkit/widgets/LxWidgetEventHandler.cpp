/*
 * Handles events for widget items by offering each event first to the widget's signal dispatch and
 * falling back to the default handler only when no receiver accepts it. Mouse press, hover and
 * focus are mirrored into the widget's background frame item. The cursor becomes a hand over
 * movable widgets that are not frame windows and is restored on leave or destruction. Enter and
 * Space can click the widget, and drags move it. The free functions send an event to a widget,
 * either through its scene or straight through its handler's filters, and add key-click and focus
 * announcements to any item as filters.
 */
#include "LxWidgetEventHandler.h"

#include "LxAccessibility.h"
#include "LxAccessible.h"
#include "LxCursor.h"
#include "LxEventSignalDispatch.h"
#include "LxGraphicsScene.h"
#include "LxWeakRef.h"
#include "LxWidgetItem.h"

LX_DEFINE_CLASS(LxWidgetEventHandler, lxTypeTag("LWEH"), LxDefaultItemEventHandler)

namespace {

// Shapes passed to LxCursorManager: the hand while hovering, and the fallback to save when no
// cursor is current.
constexpr int kHandCursor = 13;
constexpr int kArrowCursor = 0;
constexpr int kEnterKey = 0x0D;         // VK_RETURN
constexpr int kSpaceKey = 0x20;         // VK_SPACE
// Tested against keyData to skip auto-repeat.
constexpr int kRepeatBit = 1 << 30;     // the key was down before this message

// Clicks item when the key is one of keys (LxWidgetEventHandler::KeyClick bits) without Control or
// Alt; such a key is accepted, and its auto-repeat clicks nothing.
void clickOnKey(LxGraphicsItem* item, LxKeyEvent* event, unsigned keys)
{
    if (!item || (event->modifiers() & (LxKeyEvent::Control | LxKeyEvent::Alt)))
        return;
    // Maps the key to its bit. For example, Enter with keys = SpaceClicks yields EnterClicks &
    // SpaceClicks = 0, so the function returns without accepting and the key goes on. Any other
    // key maps to 0 and is never accepted.
    const unsigned key = event->virtualKey == kSpaceKey   ? LxWidgetEventHandler::SpaceClicks
                         : event->virtualKey == kEnterKey ? LxWidgetEventHandler::EnterClicks
                                                          : 0;
    if (!(keys & key))
        return;
    // Accepting before the repeat test means the repeats of a held key are swallowed too, not
    // passed to other handlers.
    event->accept();
    if (event->keyData & kRepeatBit)
        return;
    // An item outside any scene has its key accepted but is not clicked.
    if (LxGraphicsScene* scene = item->scene())
        scene->clickItem(item);
}

}  // namespace

LxWidgetEventHandler::LxWidgetEventHandler(LxWidgetItem* widget) : LxDefaultItemEventHandler(widget)
{
    lxInstallAccessibility();
}

LxWidgetEventHandler::~LxWidgetEventHandler()
{
    // A handler destroyed mid-hover still puts back the cursor saved on enter.
    restoreCursor();
}

LxWidgetItem* LxWidgetEventHandler::widget() const
{
    return static_cast<LxWidgetItem*>(lx_cast<LxWidgetItem>(owner()));
}

// The background frame item carries the pressed, hover and focused looks.
LxGraphicsFrameItem* LxWidgetEventHandler::stateItem() const
{
    LxWidgetItem* item = widget();
    return item ? item->background() : nullptr;
}

LxEventSignalDispatch* LxWidgetEventHandler::eventSignals() const
{
    LxWidgetItem* item = widget();
    return item ? item->eventSignalDispatch() : nullptr;
}

void LxWidgetEventHandler::handle(LxEvent* event)
{
    if (LxEventSignalDispatch* signals = eventSignals()) {
        LxWidgetItem* item = widget();
        // The weak reference lets the check below see whether dispatch destroyed the widget.
        const LxWeakPtr<LxGraphicsItem> alive(item);
        signals->dispatch(item, event);
        // A receiver may delete the widget, and this handler with it.
        if (!alive || event->isAccepted())
            return;
    }
    LxDefaultItemEventHandler::handle(event);
}

void LxWidgetEventHandler::mouseDown(LxMouseEvent* event)
{
    // The press is accepted even when there is no frame item to show it.
    if (LxGraphicsFrameItem* frame = stateItem())
        frame->setPressed(true);
    event->accept();
}

void LxWidgetEventHandler::mouseUp(LxMouseEvent* event)
{
    if (LxGraphicsFrameItem* frame = stateItem())
        frame->setPressed(false);
    event->accept();
}

bool LxWidgetEventHandler::showsHandCursor() const
{
    LxWidgetItem* item = widget();
    // Frame windows are excluded by class name.
    return item && item->testFlag(LxGraphicsItem::ItemIsMovable) && !item->inherits(L"LxFrameWindow");
}

void LxWidgetEventHandler::hoverEnter(LxHoverEvent* event)
{
    LxDefaultItemEventHandler::hoverEnter(event);
    if (LxGraphicsFrameItem* frame = stateItem())
        frame->setHover(true);
    if (showsHandCursor()) {
        LxCursorManager* cursors = LxCursorManager::instance();
        // A second enter without a leave keeps the cursor saved first.
        if (m_savedCursor < 0)
            m_savedCursor = cursors->current() ? cursors->current()->shape() : kArrowCursor;
        cursors->setCursor(kHandCursor);
    }
    event->accept();
}

void LxWidgetEventHandler::hoverLeave(LxHoverEvent* event)
{
    LxDefaultItemEventHandler::hoverLeave(event);
    if (LxGraphicsFrameItem* frame = stateItem())
        frame->setHover(false);
    // Whatever became of the widget's flags since the enter, a saved cursor goes back.
    restoreCursor();
    event->accept();
}

void LxWidgetEventHandler::restoreCursor()
{
    // Nothing saved, as after a leave without an enter or over a widget without the hand, leaves
    // the cursor alone.
    if (m_savedCursor < 0)
        return;
    LxCursorManager::instance()->setCursor(m_savedCursor);
    m_savedCursor = -1;
}

void LxWidgetEventHandler::keyDown(LxKeyEvent* event)
{
    // m_keyClicks chooses which of Enter and Space click.
    clickOnKey(widget(), event, m_keyClicks);
}

void LxWidgetEventHandler::focusIn(LxFocusEvent* event)
{
    LxDefaultItemEventHandler::focusIn(event);
    if (LxGraphicsFrameItem* frame = stateItem())
        if (event->reason != LxGraphicsScene::kInitialFocusReason)
            frame->setFocused(true);
    // Screen readers follow the focus from widget to widget.
    if (LxWidgetItem* item = widget())
        lxNotifyAccessibleEvent(EVENT_OBJECT_FOCUS, item);
}

void LxWidgetEventHandler::focusOut(LxFocusEvent* event)
{
    LxDefaultItemEventHandler::focusOut(event);
    if (LxGraphicsFrameItem* frame = stateItem())
        frame->setFocused(false);
}

void LxWidgetEventHandler::dragMove(LxDragMoveEvent* event)
{
    if (LxWidgetItem* item = widget())
        item->setPos(item->x() + event->movement.x, item->y() + event->movement.y);
    event->accept();
}

bool lxSendWidgetEvent(LxWidgetItem* widget, LxEvent* event)
{
    if (!widget || !event)
        return false;
    // Inside a scene, the scene delivers the event. Outside one, it is delivered directly below.
    if (LxGraphicsScene* scene = widget->scene())
        return scene->sendEventToItem(widget, event);
    // Scene events get the widget as target, as delivery through a scene would give them.
    if (auto* sceneEvent = lx_cast<LxSceneEvent>(event))
        sceneEvent->setTarget(widget);
    LxItemEventHandler* handler = widget->eventHandler();
    if (!handler || !handler->isEnabled())
        return false;
    const LxWeakPtr<LxGraphicsItem> alive(widget);
    handler->runFilters(event);
    // handle runs only if the widget survived the filters, no filter accepted, and the filters did
    // not replace the handler.
    if (alive && !event->isAccepted() && widget->eventHandler() == handler)
        handler->handle(event);
    return event->isAccepted();
}

void lxMakeKeyClickable(LxGraphicsItem* item)
{
    LxItemEventHandler* handler = item ? item->eventHandler() : nullptr;
    if (!handler)
        return;
    // Makes the item focusable and turns on bit 1 of its focus policy so keys can reach it.
    item->setFlag(LxGraphicsItem::ItemIsFocusable | LxGraphicsItem::ItemTabLeaves);
    item->setFocusPolicy(item->focusPolicy() | 1);
    // Clicks on both Space and Enter, whatever keys the item's own handler is set to click on.
    handler->addFilter(LxKeyDownEvent::staticClassInfo(), [](LxGraphicsItem* owner, LxEvent* event) {
        clickOnKey(owner, static_cast<LxKeyEvent*>(event),
                   LxWidgetEventHandler::SpaceClicks | LxWidgetEventHandler::EnterClicks);
    });
    // Key-clickable items also announce their focus to screen readers.
    lxAnnounceFocus(item);
}

void lxAnnounceFocus(LxGraphicsItem* item)
{
    LxItemEventHandler* handler = item ? item->eventHandler() : nullptr;
    if (!handler)
        return;
    lxInstallAccessibility();
    handler->addFilter(LxFocusInEvent::staticClassInfo(),
                       [](LxGraphicsItem* owner, LxEvent*) { lxNotifyAccessibleEvent(EVENT_OBJECT_FOCUS, owner); });
}
