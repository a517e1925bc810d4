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

constexpr int kHandCursor = 13;
constexpr int kArrowCursor = 0;

}  // namespace

LxWidgetEventHandler::LxWidgetEventHandler(LxWidgetItem* widget) : LxDefaultItemEventHandler(widget)
{
    lxInstallAccessibility();
}

LxWidgetEventHandler::~LxWidgetEventHandler()
{
    restoreCursor();
}

LxWidgetItem* LxWidgetEventHandler::widget() const
{
    return static_cast<LxWidgetItem*>(lx_cast<LxWidgetItem>(owner()));
}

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
    if (m_savedCursor < 0)
        return;
    LxCursorManager::instance()->setCursor(m_savedCursor);
    m_savedCursor = -1;
}

void LxWidgetEventHandler::focusIn(LxFocusEvent* event)
{
    LxDefaultItemEventHandler::focusIn(event);
    if (LxGraphicsFrameItem* frame = stateItem())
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
    if (LxGraphicsScene* scene = widget->scene())
        return scene->sendEventToItem(widget, event);
    if (auto* sceneEvent = lx_cast<LxSceneEvent>(event))
        sceneEvent->setTarget(widget);
    LxItemEventHandler* handler = widget->eventHandler();
    if (!handler || !handler->isEnabled())
        return false;
    const LxWeakPtr<LxGraphicsItem> alive(widget);
    handler->runFilters(event);
    if (alive && !event->isAccepted() && widget->eventHandler() == handler)
        handler->handle(event);
    return event->isAccepted();
}
