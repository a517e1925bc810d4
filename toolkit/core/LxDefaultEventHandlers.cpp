/*
 * Default input handling for scenes and views. Both handle() methods route input events through
 * routeInput to virtual per-event operations; the view handler also takes paint and hover-update
 * events, and the scene handler takes accepted-event notices. The view handler tracks hover as a
 * stack of weak item pointers, gives click focus and drives Tab, Enter and Escape. The scene
 * handler keeps the pressed and drag items as scene special items and counts implicit mouse grabs.
 * The two meet in the scene's mouseUp, which releases implicit grabs and then sends an
 * update-hover event to every view, because the view skips hover updates while an item grabs the
 * mouse.
 */
#include "LxDefaultEventHandlers.h"

#include <algorithm>
#include <cmath>

#include "LxElapsedTimer.h"
#include "LxEventDispatcher.h"
#include "LxGraphicsItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsView.h"
#include "LxPainter.h"

LX_DEFINE_CLASS(LxDefaultSceneEventHandler, lxTypeTag("DSEH"), LxSceneEventHandler)
LX_DEFINE_CLASS(LxDefaultViewEventHandler, lxTypeTag("DVEH"), LxViewEventHandler)

namespace {

const LxColor kFocusRingOuter{32, 32, 32, 255};
const LxColor kFocusRingInner{255, 255, 255, 255};

constexpr int kTabKey = 0x09;     // VK_TAB
constexpr int kEnterKey = 0x0D;   // VK_RETURN
constexpr int kEscapeKey = 0x1B;  // VK_ESCAPE

// Compares class records for equality, so only events whose class is exactly T match, not
// subclasses of it.
template <typename T>
bool is(const LxEvent* event)
{
    return event->type() == T::staticClassInfo();
}

// The events both default handlers take, routed to their operations; false for any other.
template <typename Handler>
bool routeInput(Handler* handler, LxEvent* event)
{
    if (is<LxMouseDownEvent>(event))
        handler->mouseDown(static_cast<LxMouseEvent*>(event));
    else if (is<LxMouseUpEvent>(event))
        handler->mouseUp(static_cast<LxMouseEvent*>(event));
    else if (is<LxMouseWheelEvent>(event))
        handler->mouseWheel(static_cast<LxMouseWheelEvent*>(event));
    else if (is<LxMouseMoveEvent>(event))
        handler->mouseMove(static_cast<LxMouseMoveEvent*>(event));
    else if (is<LxKeyDownEvent>(event))
        handler->keyDown(static_cast<LxKeyEvent*>(event));
    else if (is<LxKeyUpEvent>(event))
        handler->keyUp(static_cast<LxKeyEvent*>(event));
    else if (is<LxCharEvent>(event))
        handler->charInput(static_cast<LxCharEvent*>(event));
    else if (is<LxHoverEnterEvent>(event))
        handler->hoverEnter(static_cast<LxHoverEvent*>(event));
    else if (is<LxHoverGainEvent>(event))
        handler->hoverGain(static_cast<LxHoverEvent*>(event));
    else if (is<LxHoverLeaveEvent>(event))
        handler->hoverLeave(static_cast<LxHoverEvent*>(event));
    else if (is<LxResizeEvent>(event))
        handler->resize(static_cast<LxResizeEvent*>(event));
    else
        return false;
    return true;
}

}  // namespace

// --- scene

void LxDefaultSceneEventHandler::handle(LxEvent* event)
{
    if (!routeInput(this, event) && is<LxEventAcceptedEvent>(event))
        eventAccepted(static_cast<LxEventAcceptedEvent*>(event));
}

void LxDefaultSceneEventHandler::releaseImplicitGrabs()
{
    LxGraphicsScene* scene = owner();
    // Releases one scene grab per counted implicit grab; the counter reaches zero even when the
    // scene is gone.
    for (; m_implicitGrabs > 0; --m_implicitGrabs)
        if (scene)
            scene->releaseImplicitGrab();
}

void LxDefaultSceneEventHandler::mouseDown(LxMouseEvent* event)
{
    LxGraphicsScene* scene = owner();
    if (!scene)
        return;
    // Grabs left from an earlier press are released before a new press sets up its own.
    releaseImplicitGrabs();
    LxGraphicsItem* item = event->targetItem(scene);
    // Set even when null, so a press on empty space clears the previous pressed item.
    scene->setSpecialItem(LxGraphicsScene::PressedItem, item);
    if (!item)
        return;
    // Movable items start a drag instead of taking a grab: DragItem becomes whoever accepted the
    // drag start, or null when nobody did, and a non-null DragItem later suppresses the click in
    // mouseUp.
    if (item->testFlag(LxGraphicsItem::ItemIsMovable)) {
        LxDragStartEvent start;
        start.mouse = event->mouse;
        start.setView(event->view());
        start.setTarget(item);
        scene->sendEvent(&start);
        scene->setSpecialItem(LxGraphicsScene::DragItem, start.acceptedBy());
    } else if (event->acceptsItem(item) && (item->focusPolicy() & 2)) {
        // Each grab taken here is counted, so mouseUp and the next mouseDown release exactly as
        // many.
        scene->grabMouse(item, true);
        ++m_implicitGrabs;
    }
}

void LxDefaultSceneEventHandler::eventAccepted(LxEventAcceptedEvent* event)
{
    LxGraphicsScene* scene = owner();
    // When some target accepts a mouse-down, that target becomes the pressed item in place of the
    // one mouseDown resolved; any other accepted notice is simply accepted.
    if (scene && event->acceptedEvent && is<LxMouseDownEvent>(event->acceptedEvent))
        scene->setSpecialItem(LxGraphicsScene::PressedItem, event->target());
    else
        event->accept();
}

void LxDefaultSceneEventHandler::mouseUp(LxMouseEvent* event)
{
    LxGraphicsScene* scene = owner();
    if (!scene)
        return;
    // A release ends the press: a later release without a press of its own (the second one of a
    // double-click) finds no pressed item and clicks nothing.
    const LxWeakPtr<LxGraphicsItem> pressed(scene->specialItem(LxGraphicsScene::PressedItem));
    scene->setSpecialItem(LxGraphicsScene::PressedItem, nullptr);
    if (LxGraphicsItem* item = pressed.get()) {
        LxGraphicsItem* under = event->targetItem(scene);
        if (under == item) {
            event->mapToItem(item);
            // A click needs the release inside the item's bounding rect in item coordinates and no
            // drag in progress; a release over the item but outside that rect sends nothing.
            if (item->boundingRect().contains(event->mouse.itemPos) && !scene->specialItem(LxGraphicsScene::DragItem)) {
                LxMouseClickedEvent clicked;
                clicked.copyFrom(*event);
                clicked.setAccepted(false);
                clicked.setView(event->view());
                clicked.pressedItem = item;
                clicked.setTarget(item);
                scene->sendEvent(&clicked);
            }
        } else {
            // The item under the cursor is not the pressed one, possibly a child of it: the
            // pressed item gets its own unaccepted copy of the release addressed to it, and the
            // original is marked accepted.
            LxMouseUpEvent copy;
            copy.copyFrom(*event);
            copy.setAccepted(false);
            copy.setView(event->view());
            copy.setTarget(item);
            copy.targetResolved = true;
            scene->sendEvent(&copy);
            event->accept();
        }
    }
    if (LxGraphicsItem* drag = scene->specialItem(LxGraphicsScene::DragItem)) {
        // DragItem is cleared before the end and drop events go out, so their handlers see no drag
        // in progress; the drop carries the source only if the end event left it alive.
        const LxWeakPtr<LxGraphicsItem> source(drag);
        scene->setSpecialItem(LxGraphicsScene::DragItem, nullptr);
        LxDragEndEvent end;
        end.mouse = event->mouse;
        end.setView(event->view());
        end.setTarget(drag);
        scene->sendEvent(&end);
        LxDragDropEvent drop;
        drop.mouse = event->mouse;
        drop.setView(event->view());
        drop.source = source.get();
        scene->sendEvent(&drop);
    }
    // Hover updates were skipped while an implicit grab was active; after the release each view
    // recomputes hover for this mouse position.
    if (m_implicitGrabs > 0) {
        releaseImplicitGrabs();
        const LxList<LxGraphicsView*> views = scene->views();
        for (LxGraphicsView* view : views) {
            LxUpdateHoverEvent update;
            update.mouseEvent = event;
            view->sendEvent(&update);
        }
    }
}

void LxDefaultSceneEventHandler::mouseMove(LxMouseMoveEvent* event)
{
    LxGraphicsScene* scene = owner();
    if (!scene)
        return;
    LxGraphicsItem* drag = scene->specialItem(LxGraphicsScene::DragItem);
    // DragMoveTarget follows the drag item on every move and becomes null once no drag is active.
    scene->setSpecialItem(LxGraphicsScene::DragMoveTarget, drag);
    if (!drag)
        return;
    LxDragMoveEvent move;
    move.mouse = event->mouse;
    move.movement = event->movement;
    move.windowPos = event->mouse.windowPos;
    move.setView(event->view());
    move.setTarget(drag);
    scene->sendEvent(&move);
}

// --- view

void LxDefaultViewEventHandler::handle(LxEvent* event)
{
    // Every mouse event invalidates the cached items under the cursor and the scene's cursor cache
    // before routing, so all operations for one event share a single itemsAt lookup.
    if (lx_cast<LxMouseEvent>(event)) {
        m_underCursorValid = false;
        m_underCursor.clear();
        if (owner() && owner()->scene())
            owner()->scene()->invalidateCursorCache();
    }
    if (routeInput(this, event))
        return;
    if (is<LxPaintEvent>(event))
        paint(static_cast<LxPaintEvent*>(event));
    else if (is<LxUpdateHoverEvent>(event))
        updateHover(static_cast<LxUpdateHoverEvent*>(event));
}

const LxList<LxGraphicsItem*>& LxDefaultViewEventHandler::itemsUnderCursor(const LxMouseEvent* event)
{
    // Computed at most once per mouse event: the view position is mapped to scene coordinates, and
    // the scene's itemsAt result is kept until handle or updateHover resets the flag. Without a
    // view or scene the previous list is returned.
    if (!m_underCursorValid) {
        m_underCursorValid = true;
        LxGraphicsView* view = owner();
        if (view && view->scene()) {
            const LxPointF scenePos = view->mapToScene(
                LxPointF{static_cast<double>(event->mouse.viewPos.x), static_cast<double>(event->mouse.viewPos.y)});
            m_underCursor = view->scene()->itemsAt(scenePos);
        }
    }
    return m_underCursor;
}

void LxDefaultViewEventHandler::mouseDown(LxMouseEvent* event)
{
    LxGraphicsView* view = owner();
    LxGraphicsScene* scene = view ? view->scene() : nullptr;
    if (!scene)
        return;
    // Hover is brought up to date before focus changes.
    runHoverUpdate(event);
    // While an item holds the mouse grab, a press does not move focus.
    if (scene->mouseGrabberItem())
        return;
    bool focused = false;
    const LxList<LxGraphicsItem*> items = itemsUnderCursor(event);
    // The first focusable, enabled item whose focus policy has the 2 bit set takes focus, or keeps
    // it if it already has it; an item flagged ItemStopsClickFocus ends the search without
    // focusing anything after it in the list.
    for (LxGraphicsItem* item : items) {
        if (item->testFlag(LxGraphicsItem::ItemIsFocusable) && item->isEnabled() && (item->focusPolicy() & 2)) {
            if (!item->hasFocus())
                scene->setFocus(item, 0);
            focused = true;
            break;
        }
        if (item->testFlag(LxGraphicsItem::ItemStopsClickFocus))
            break;
    }
    // A click that focused nothing clears the focus, unless the scene keeps focus on empty clicks.
    if (!focused && !(scene->flags() & LxGraphicsScene::KeepFocusOnEmptyClick))
        scene->setFocusItem(nullptr, 0);
}

void LxDefaultViewEventHandler::mouseUp(LxMouseEvent* event)
{
    runHoverUpdate(event);
}

void LxDefaultViewEventHandler::mouseMove(LxMouseMoveEvent* event)
{
    runHoverUpdate(event);
}

LxList<LxGraphicsItem*> LxDefaultViewEventHandler::hoverStack() const
{
    LxList<LxGraphicsItem*> items;
    for (const LxWeakPtr<LxGraphicsItem>& entry : m_hoverStack)
        if (LxGraphicsItem* item = entry.get())
            items.append(item);
    return items;
}

void LxDefaultViewEventHandler::startHover()
{
    m_hovering = true;
    m_hoverStart = tickCount64();
}

void LxDefaultViewEventHandler::runHoverUpdate(const LxMouseEvent* event)
{
    LxGraphicsView* view = owner();
    LxGraphicsScene* scene = view ? view->scene() : nullptr;
    // No hover changes happen while an item grabs the mouse; the scene handler's mouseUp asks for
    // a new update after releasing implicit grabs.
    if (!scene || scene->mouseGrabberItem() || !event)
        return;
    LxGraphicsItem* hovered = nullptr;
    const LxList<LxGraphicsItem*> items = itemsUnderCursor(event);
    // The first item in itemsAt order that accepts hover is the target; when none does it stays
    // null and every stacked item leaves.
    for (LxGraphicsItem* item : items) {
        if (item->testFlag(LxGraphicsItem::ItemAcceptsHover)) {
            hovered = item;
            break;
        }
    }
    m_hoverStack.removeIf([](const LxWeakPtr<LxGraphicsItem>& entry) { return entry.isNull(); });
    // The deepest hovered item that is the new item or one of its ancestors stays hovered.
    int common = -1;
    // Entries run outer to inner, so the last match is the deepest. Example: stack [A, B, C] with
    // C in B in A and new target D, a child of B. A and B match, so common = 1; C gets hover
    // leave, and only D is pushed and entered, giving [A, B, D].
    for (std::size_t i = 0; i < m_hoverStack.size(); ++i) {
        LxGraphicsItem* item = m_hoverStack.at(i).get();
        if (hovered && (item == hovered || item->isAncestorOf(hovered)))
            common = static_cast<int>(i);
    }
    // Leaves go innermost first, and each entry is popped before its leave event is sent.
    while (static_cast<int>(m_hoverStack.size()) > common + 1) {
        const LxWeakPtr<LxGraphicsItem> left = m_hoverStack.at(m_hoverStack.size() - 1);
        m_hoverStack.removeAt(m_hoverStack.size() - 1);
        if (LxGraphicsItem* item = left.get()) {
            LxHoverLeaveEvent leave;
            view->sendEventToItem(item, &leave);
        }
    }
    // The walk up from the new target stops at the deepest kept entry; with no kept entry it
    // climbs to the root, collecting every hover-accepting ancestor.
    LxGraphicsItem* stop = common >= 0 ? m_hoverStack.at(static_cast<std::size_t>(common)).get() : nullptr;
    LxList<LxGraphicsItem*> chain;
    for (LxGraphicsItem* item = hovered; item && item != stop; item = item->parentItem())
        if (item->testFlag(LxGraphicsItem::ItemAcceptsHover))
            chain.append(item);
    // The chain runs inner to outer; walking it backwards pushes and enters outer items first,
    // keeping the stack ordered outer to inner.
    for (std::size_t i = chain.size(); i-- > 0;) {
        LxGraphicsItem* item = chain.at(i);
        const LxWeakPtr<LxGraphicsItem> alive(item);
        m_hoverStack.append(alive);
        LxHoverEnterEvent enter;
        view->sendEventToItem(item, &enter);
    }
}

void LxDefaultViewEventHandler::leaveAll()
{
    LxGraphicsView* view = owner();
    // Unlike runHoverUpdate, this empties the stack even without a view, only without sending
    // events.
    while (!m_hoverStack.isEmpty()) {
        const LxWeakPtr<LxGraphicsItem> left = m_hoverStack.at(m_hoverStack.size() - 1);
        m_hoverStack.removeAt(m_hoverStack.size() - 1);
        if (LxGraphicsItem* item = left.get()) {
            LxHoverLeaveEvent leave;
            if (view)
                view->sendEventToItem(item, &leave);
        }
    }
}

void LxDefaultViewEventHandler::hoverEnter(LxHoverEvent*)
{
    LxGraphicsView* view = owner();
    // The innermost live hovered item becomes the scene's HoverItem, or null for an empty stack.
    if (view && view->scene()) {
        const LxList<LxGraphicsItem*> stack = hoverStack();
        view->scene()->setSpecialItem(LxGraphicsScene::HoverItem, stack.isEmpty() ? nullptr : stack.at(stack.size() - 1));
    }
    startHover();
}

void LxDefaultViewEventHandler::hoverGain(LxHoverEvent*)
{
    startHover();
}

void LxDefaultViewEventHandler::hoverLeave(LxHoverEvent*)
{
    m_hovering = false;
    const LxList<LxGraphicsItem*> stack = hoverStack();
    LxGraphicsView* view = owner();
    if (view && view->scene())
        view->scene()->setSpecialItem(LxGraphicsScene::HoverItem, stack.isEmpty() ? nullptr : stack.at(stack.size() - 1));
    // When other items stay hovered after a leave, the hover timer restarts for them.
    if (!stack.isEmpty())
        startHover();
}

void LxDefaultViewEventHandler::keyDown(LxKeyEvent* event)
{
    LxGraphicsView* view = owner();
    LxGraphicsScene* scene = view ? view->scene() : nullptr;
    // While a keyboard grabber exists, the default handling does nothing, not even showing focus
    // rings.
    if (!scene || scene->specialItem(LxGraphicsScene::KeyboardGrabber))
        return;
    scene->showFocusCue();
    // The focus cue is shown before this check, so Ctrl and Alt combinations show rings but are
    // otherwise left alone.
    if (event->modifiers() & (LxKeyEvent::Control | LxKeyEvent::Alt))
        return;
    if (event->virtualKey == kTabKey) {
        LxGraphicsItem* focus = scene->focusItem();
        // A focus item without ItemTabLeaves keeps Tab to itself; otherwise Shift moves backwards,
        // and the event counts as accepted only when focus actually moved.
        if (focus && !focus->testFlag(LxGraphicsItem::ItemTabLeaves))
            return;
        const bool moved = scene->focusNextPrevChild(!(event->modifiers() & LxKeyEvent::Shift));
        event->setAccepted(moved);
        return;
    }
    if (event->virtualKey != kEnterKey && event->virtualKey != kEscapeKey)
        return;
    // The focus item first (a focused button clicks itself); what it leaves goes to the scope's
    // default or cancel button.
    const LxWeakPtr<LxGraphicsScene> alive(scene);
    LxEventDispatcher::instance()->sendToScene(scene, event);
    if (alive && !event->isAccepted()) {
        const int role = event->virtualKey == kEnterKey ? LxGraphicsScene::DefaultButton : LxGraphicsScene::CancelButton;
        scene->clickItem(scene->specialItem(role));
    }
    // Enter and Escape end up accepted whether or not anything handled them.
    event->accept();
}

void LxDefaultViewEventHandler::resize(LxResizeEvent* event)
{
    LxGraphicsView* view = owner();
    if (!view)
        return;
    // The view fills the new client area from the origin; hover is dropped entirely and rebuilt
    // from the next mouse event.
    view->setGeometry({0, 0, event->clientWidth, event->clientHeight});
    leaveAll();
    view->resetState();
    m_hovering = false;
}

void LxDefaultViewEventHandler::paint(LxPaintEvent* event)
{
    LxGraphicsView* view = owner();
    if (view && event->painter) {
        // The ring is painted after the viewport, so it lies over the items.
        view->drawViewPort(*event->painter, event->exposed);
        paintFocusRing(*event->painter);
        if (m_debug && !event->exposed.isEmpty()) {
            const LxRectF& r = event->exposed;
            // The debug outline is a translucent rectangle inset one unit inside the exposed area.
            event->painter->drawRect({r.x + 1, r.y + 1, r.width - 3, r.height - 3}, {254, 1, 1, 128});
        }
    }
    event->accept();
}

namespace {

// A text of another item (neither the focus item's own nor its ring partner's) that a ring side
// drawn in the scene band would cross.
bool bandCrossesText(LxGraphicsScene* scene, const LxGraphicsItem* focus, const LxRectF& band)
{
    // Texts of the focus item, of its ring partner and of their descendants don't count, nor do
    // hidden items; any other visible LxGraphicsSimpleTextItem in the band does.
    const LxGraphicsItem* partner = focus->focusRingPartner();
    const LxList<LxGraphicsItem*> items = scene->itemsIn(band, 1, 1);
    for (const LxGraphicsItem* item : items)
        if (item != focus && !focus->isAncestorOf(item) && item != partner && !(partner && partner->isAncestorOf(item))
            && item->isVisibleTo(nullptr) && item->inherits(L"LxGraphicsSimpleTextItem"))
            return true;
    return false;
}

}  // namespace

void LxDefaultViewEventHandler::paintFocusRing(LxPainter& painter)
{
    LxGraphicsView* view = owner();
    LxGraphicsScene* scene = view ? view->scene() : nullptr;
    LxGraphicsItem* focus = scene ? scene->focusItem() : nullptr;
    if (!focus || !scene->focusCueVisible() || !focus->isVisibleTo(nullptr))
        return;
    // Three lines outside the item, two dark and a white one inside them, so that the ring shows
    // on light and on dark backgrounds and never covers what the item draws. A side that would
    // cross the text of a neighbour (a link right beside a check box) is left out; near the view's
    // edges the ring is pulled in to stay visible.
    const LxRectF sceneRing = LxGraphicsScene::focusRingRect(focus);
    const double o = LxGraphicsScene::kFocusRingOutset;
    // inner is the ring shrunk by the outset o on each side; each band is the o-wide strip of one
    // side between the inner corners, so the corners never decide a side.
    const LxRectF inner{sceneRing.x + o, sceneRing.y + o, sceneRing.width - 2 * o, sceneRing.height - 2 * o};
    const bool left = !bandCrossesText(scene, focus, {sceneRing.x, inner.y, o, inner.height});
    const bool right = !bandCrossesText(scene, focus, {inner.x + inner.width, inner.y, o, inner.height});
    const bool top = !bandCrossesText(scene, focus, {inner.x, sceneRing.y, inner.width, o});
    const bool bottom = !bandCrossesText(scene, focus, {inner.x, inner.y + inner.height, inner.width, o});
    const LxRectF bounds = view->viewRect();
    const LxRectF ring = view->mapFromScene(sceneRing);
    // Clamped one unit inside the view rect and floored to whole pixels; x1 and y1 step back one
    // more so the last line lies inside. Example: ring x 10, width 40, in a view at 0 with width
    // 200 gives x0 = 10 and x1 = floor(min(50, 199)) - 1 = 49.
    const double x0 = std::floor(std::max(ring.x, bounds.x + 1.0));
    const double y0 = std::floor(std::max(ring.y, bounds.y + 1.0));
    const double x1 = std::floor(std::min(ring.x + ring.width, bounds.x + bounds.width - 1.0)) - 1;
    const double y1 = std::floor(std::min(ring.y + ring.height, bounds.y + bounds.height - 1.0)) - 1;
    // Below 6 units either way no ring is drawn, since the three nested lines need room on both
    // sides.
    if (x1 - x0 < 6 || y1 - y0 < 6)
        return;
    const LxColor* colours[3] = {&kFocusRingOuter, &kFocusRingOuter, &kFocusRingInner};
    // Line k is inset k units: in the example the vertical lines fall at 10, 11, 12 and 49, 48,
    // 47, and the innermost one is white.
    for (int k = 0; k < 3; ++k) {
        const double l = x0 + k, t = y0 + k, r = x1 - k, b = y1 - k;
        const LxColor& c = *colours[k];
        if (top)
            painter.drawLine({l, t}, {r, t}, c);
        if (bottom)
            painter.drawLine({l, b}, {r, b}, c);
        if (left)
            painter.drawLine({l, t}, {l, b}, c);
        if (right)
            painter.drawLine({r, t}, {r, b}, c);
    }
}

void LxDefaultViewEventHandler::updateHover(LxUpdateHoverEvent* event)
{
    // Resets the cache flag so the hover update reads the items under the carried mouse event
    // afresh; a null mouse event makes runHoverUpdate do nothing, yet the event is still accepted.
    m_underCursorValid = false;
    runHoverUpdate(event->mouseEvent);
    event->accept();
}
