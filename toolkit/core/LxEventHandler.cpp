/*
 * Implements the view, scene and item event handlers, each keyed by the exact class record an
 * event reports as its type. The view and scene handlers keep one filter per class, and the
 * dispatcher runs it before handle. The item handler keeps a list of filters per class and runs
 * them in order, stopping when one accepts or the item dies. The default item handler routes
 * events to per-kind methods by exact class comparison; its hover and focus methods repaint the
 * owner.
 */
#include "LxEventHandler.h"

#include "LxGraphicsItem.h"
#include "LxWeakRef.h"

LX_DEFINE_CLASS(LxEventHandler, lxTypeTag("EHER"), LxRttiObject)
LX_DEFINE_CLASS(LxViewEventHandler, lxTypeTag("VEHR"), LxEventHandler)
LX_DEFINE_CLASS(LxSceneEventHandler, lxTypeTag("SEHR"), LxEventHandler)
LX_DEFINE_CLASS(LxItemEventHandler, lxTypeTag("IEHR"), LxEventHandler)
LX_DEFINE_CLASS(LxDefaultItemEventHandler, lxTypeTag("DIEH"), LxItemEventHandler)

namespace {

template <typename Map, typename Filter>
void replaceFilter(Map& filters, const LxClassInfo* eventClass, Filter filter)
{
    // A null class is ignored, and a null filter removes the class's entry instead of storing it.
    if (!eventClass)
        return;
    if (filter)
        filters.insert(eventClass, std::move(filter));
    else
        filters.remove(eventClass);
}

}  // namespace

void LxViewEventHandler::setFilter(const LxClassInfo* eventClass, Filter filter)
{
    replaceFilter(m_filters, eventClass, std::move(filter));
}

bool LxViewEventHandler::runFilter(LxEvent* event)
{
    // Keys match exactly, so a filter set for LxMouseEvent does not run for LxMouseDownEvent.
    const Filter filter = m_filters.value(event->type());
    if (!filter)
        return false;
    filter(m_owner, event);
    // True means a filter ran, accepted or not; the dispatcher checks the accepted flag
    // separately.
    return true;
}

void LxSceneEventHandler::setFilter(const LxClassInfo* eventClass, Filter filter)
{
    replaceFilter(m_filters, eventClass, std::move(filter));
}

bool LxSceneEventHandler::runFilter(LxEvent* event)
{
    const Filter filter = m_filters.value(event->type());
    if (!filter)
        return false;
    filter(m_owner, event);
    return true;
}

void LxItemEventHandler::addFilter(const LxClassInfo* eventClass, Filter filter)
{
    // A null class or filter is ignored. Adding the same filter twice makes it run twice.
    if (!eventClass || !filter)
        return;
    LxList<Filter> list = m_filters.value(eventClass);
    list.append(std::move(filter));
    // The list is fetched as a copy, so the extended copy must be stored back.
    m_filters.insert(eventClass, list);
}

void LxItemEventHandler::runFilters(LxEvent* event)
{
    // The list is copied, so filters added or removed while these run do not change this pass.
    const LxList<Filter> filters = m_filters.value(event->type());
    // The owner is held locally, because a filter that deletes the item also deletes this handler
    // and its members.
    LxGraphicsItem* owner = m_owner;
    const LxWeakPtr<LxGraphicsItem> alive(owner);
    for (const Filter& filter : filters) {
        filter(owner, event);
        // A filter may accept the event or delete the item (and with it this handler).
        if (!alive || event->isAccepted())
            return;
    }
}

void LxDefaultItemEventHandler::handle(LxEvent* event)
{
    // Only these exact classes reach a method. Subclasses such as LxSceneMouseEvent, and kinds
    // like hover-gain or focus-gain, fall through with no call.
    const LxClassInfo* type = event->type();
    if (type == LxMouseDownEvent::staticClassInfo())
        mouseDown(static_cast<LxMouseEvent*>(event));
    else if (type == LxMouseUpEvent::staticClassInfo())
        mouseUp(static_cast<LxMouseEvent*>(event));
    else if (type == LxMouseWheelEvent::staticClassInfo())
        mouseWheel(static_cast<LxMouseWheelEvent*>(event));
    else if (type == LxMouseMoveEvent::staticClassInfo())
        mouseMove(static_cast<LxMouseMoveEvent*>(event));
    else if (type == LxMouseDbClickEvent::staticClassInfo())
        mouseDbClick(static_cast<LxMouseEvent*>(event));
    else if (type == LxMouseClickedEvent::staticClassInfo())
        mouseClicked(static_cast<LxMouseClickedEvent*>(event));
    else if (type == LxKeyDownEvent::staticClassInfo())
        keyDown(static_cast<LxKeyEvent*>(event));
    else if (type == LxKeyUpEvent::staticClassInfo())
        keyUp(static_cast<LxKeyEvent*>(event));
    else if (type == LxCharEvent::staticClassInfo())
        charInput(static_cast<LxCharEvent*>(event));
    else if (type == LxHoverEnterEvent::staticClassInfo())
        hoverEnter(static_cast<LxHoverEvent*>(event));
    else if (type == LxHoverLeaveEvent::staticClassInfo())
        hoverLeave(static_cast<LxHoverEvent*>(event));
    else if (type == LxFocusInEvent::staticClassInfo())
        focusIn(static_cast<LxFocusEvent*>(event));
    else if (type == LxFocusOutEvent::staticClassInfo())
        focusOut(static_cast<LxFocusEvent*>(event));
    else if (type == LxDragStartEvent::staticClassInfo())
        dragStart(static_cast<LxSceneDragEvent*>(event));
    else if (type == LxDragMoveEvent::staticClassInfo())
        dragMove(static_cast<LxDragMoveEvent*>(event));
    else if (type == LxDragEndEvent::staticClassInfo())
        dragEnd(static_cast<LxSceneDragEvent*>(event));
}

void LxDefaultItemEventHandler::hoverEnter(LxHoverEvent*)
{
    // Hover and focus changes only repaint; a handler with no owner does nothing.
    if (owner())
        owner()->update();
}

void LxDefaultItemEventHandler::hoverLeave(LxHoverEvent*)
{
    if (owner())
        owner()->update();
}

void LxDefaultItemEventHandler::focusIn(LxFocusEvent*)
{
    if (owner())
        owner()->update();
}

void LxDefaultItemEventHandler::focusOut(LxFocusEvent*)
{
    if (owner())
        owner()->update();
}
