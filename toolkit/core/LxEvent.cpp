/*
 * Registers the runtime class record of every event class and decides which item each event
 * reaches. findTarget maps the view position into the scene and then asks the virtual targetItem,
 * so the mapping always comes before any hit test. Mouse events settle their target once: the
 * grabber first, then a stored target, then a hit search over the items at the scene position,
 * with targetResolved caching the outcome, even a null one. Key events go to the keyboard grabber,
 * the stored target or the focus item, and window events go to the window root. Each class's
 * acceptsItem narrows which items the search and the dispatcher's delivery may choose.
 */
#include "LxEvent.h"

#include "LxGraphicsItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsView.h"
#include "LxWidgetItem.h"

LX_DEFINE_CLASS(LxEvent, 0, LxRttiObject)
LX_DEFINE_CLASS(LxSceneEvent, 0, LxEvent)
LX_DEFINE_CLASS(LxEventAcceptedEvent, 0, LxSceneEvent)
LX_DEFINE_CLASS(LxMouseEvent, 0, LxSceneEvent)
LX_DEFINE_CLASS(LxSceneMouseEvent, 0, LxMouseEvent)
LX_DEFINE_CLASS(LxMouseDownEvent, 0, LxMouseEvent)
LX_DEFINE_CLASS(LxMouseUpEvent, 0, LxMouseEvent)
LX_DEFINE_CLASS(LxMouseDbClickEvent, 0, LxMouseEvent)
LX_DEFINE_CLASS(LxMouseHoverEvent, 0, LxMouseEvent)
LX_DEFINE_CLASS(LxMouseLeaveEvent, 0, LxMouseEvent)
LX_DEFINE_CLASS(LxMouseMoveEvent, 0, LxMouseEvent)
LX_DEFINE_CLASS(LxMouseWheelEvent, 0, LxMouseEvent)
LX_DEFINE_CLASS(LxMouseClickedEvent, 0, LxMouseEvent)
LX_DEFINE_CLASS(LxDragDropEvent, 0, LxMouseEvent)
LX_DEFINE_CLASS(LxKeyEventBase, 0, LxSceneEvent)
LX_DEFINE_CLASS(LxKeyEvent, 0, LxKeyEventBase)
LX_DEFINE_CLASS(LxKeyDownEvent, 0, LxKeyEvent)
LX_DEFINE_CLASS(LxKeyUpEvent, 0, LxKeyEvent)
LX_DEFINE_CLASS(LxCharEvent, 0, LxKeyEventBase)
LX_DEFINE_CLASS(LxHoverEvent, 0, LxSceneEvent)
LX_DEFINE_CLASS(LxHoverEnterEvent, 0, LxHoverEvent)
LX_DEFINE_CLASS(LxHoverGainEvent, 0, LxHoverEvent)
LX_DEFINE_CLASS(LxHoverLeaveEvent, 0, LxHoverEvent)
LX_DEFINE_CLASS(LxFocusEvent, 0, LxSceneEvent)
LX_DEFINE_CLASS(LxFocusInEvent, 0, LxFocusEvent)
LX_DEFINE_CLASS(LxFocusOutEvent, 0, LxFocusEvent)
LX_DEFINE_CLASS(LxFocusGainEvent, 0, LxFocusEvent)
LX_DEFINE_CLASS(LxSceneDragEvent, 0, LxSceneEvent)
LX_DEFINE_CLASS(LxDragStartEvent, 0, LxSceneDragEvent)
LX_DEFINE_CLASS(LxDragEndEvent, 0, LxSceneDragEvent)
LX_DEFINE_CLASS(LxDragMoveEvent, 0, LxSceneDragEvent)
LX_DEFINE_CLASS(LxWinEventBase, 0, LxSceneEvent)
LX_DEFINE_CLASS(LxResizeEvent, 0, LxWinEventBase)
LX_DEFINE_CLASS(LxMoveEvent, 0, LxWinEventBase)
LX_DEFINE_CLASS(LxWinOnShowEvent, 0, LxWinEventBase)
LX_DEFINE_CLASS(LxWinEvent, 0, LxWinEventBase)
LX_DEFINE_CLASS(LxNcHitTestEvent, 0, LxWinEvent)
LX_DEFINE_CLASS(LxWinCommandEventBase, 0, LxWinEventBase)
LX_DEFINE_CLASS(LxWinCommandEvent, 0, LxWinCommandEventBase)
LX_DEFINE_CLASS(LxWinSysCommandEvent, 0, LxWinCommandEventBase)
LX_DEFINE_CLASS(LxPaintEvent, 0, LxSceneEvent)
LX_DEFINE_CLASS(LxEraseBkgndEvent, 0, LxSceneEvent)
LX_DEFINE_CLASS(LxMouseNcToClientEvent, 0, LxSceneEvent)
LX_DEFINE_CLASS(LxWindowEvent, 0, LxWinEventBase)
LX_DEFINE_CLASS(LxUpdateHoverEvent, 0, LxSceneEvent)
LX_DEFINE_CLASS(LxWidgetEvent, 0, LxSceneEvent)

LxGraphicsItem* LxEvent::findTarget(LxGraphicsView* view)
{
    if (!view)
        return nullptr;
    // The mouse and non-client hit searches read scenePos, so it must be computed before
    // targetItem runs.
    mapFromView(view);
    return view->scene() ? targetItem(view->scene()) : nullptr;
}

void LxSceneEvent::setTarget(LxGraphicsItem* item)
{
    m_target = item;
}

LxGraphicsItem* LxSceneEvent::target() const
{
    return m_target.get();
}

// Scene events without an override take the target their sender stored; the scene is ignored.
LxGraphicsItem* LxSceneEvent::targetItem(LxGraphicsScene*)
{
    return target();
}

void LxSceneEvent::setAcceptedBy(LxGraphicsItem* item)
{
    m_acceptedBy = item;
}

LxGraphicsItem* LxSceneEvent::acceptedBy() const
{
    return m_acceptedBy.get();
}

void LxSceneEvent::setView(LxGraphicsView* view)
{
    m_view = view;
}

LxGraphicsView* LxSceneEvent::view() const
{
    return m_view.get();
}

// The item pressed is the target, not the item under the release point. The result is null once
// that item has been destroyed.
LxGraphicsItem* LxMouseClickedEvent::targetItem(LxGraphicsScene*)
{
    return pressedItem.get();
}

// --- mouse

void LxMouseEvent::mapFromView(LxGraphicsView* view)
{
    // Without a view, scenePos keeps whatever value it already had.
    if (view)
        mouse.scenePos = view->mapToScene(LxPointF{static_cast<double>(mouse.viewPos.x), static_cast<double>(mouse.viewPos.y)});
}

void LxMouseEvent::mapToItem(LxGraphicsItem* item)
{
    if (item)
        mouse.itemPos = item->mapFromScene(mouse.scenePos);
}

bool LxMouseEvent::acceptsItem(LxGraphicsItem* item) const
{
    // Button 0 is accepted by any item. Otherwise the item's mask must contain the button bit:
    // RightButton 2 against a mask of 1 gives 0, so the item refuses.
    return item && (mouse.button == 0 || (item->acceptedMouseButtons() & static_cast<unsigned>(mouse.button)) != 0);
}

LxGraphicsItem* LxMouseEvent::searchTarget(LxGraphicsScene* scene)
{
    // Returns the stored target, or the cached null of an earlier failed search, without
    // hit-testing again.
    if (targetResolved || target())
        return target();
    // Set before the scene check, so a call without a scene also settles the target as null.
    targetResolved = true;
    if (!scene)
        return nullptr;
    const LxList<LxGraphicsItem*> items = scene->itemsAt(mouse.scenePos);
    for (LxGraphicsItem* item : items) {
        if (acceptsItem(item)) {
            setTarget(item);
            return item;
        }
        // An item that refused the event but carries this flag hides the items beneath it from the
        // search.
        if (item->testFlag(LxGraphicsItem::ItemStopsHitTest))
            break;
    }
    return nullptr;
}

LxGraphicsItem* LxMouseEvent::targetItem(LxGraphicsScene* scene)
{
    // The grabber is checked on every call and overwrites any target stored earlier.
    if (LxGraphicsItem* grabber = grabberAsTarget(scene))
        return grabber;
    return searchTarget(scene);
}

LxGraphicsItem* LxMouseEvent::grabberAsTarget(LxGraphicsScene* scene)
{
    // An event found the grabber keeps it as its target, even when the scene stage releases the
    // grab before the items see the event (the mouse-up of a click).
    LxGraphicsItem* grabber = scene ? scene->mouseGrabberItem() : nullptr;
    if (grabber) {
        setTarget(grabber);
        targetResolved = true;
    }
    return grabber;
}

void LxMouseEvent::copyFrom(const LxMouseEvent& other)
{
    // The flags are copied whole, so a copy of an accepted event starts accepted.
    mouse = other.mouse;
    m_flags = other.flags();
    targetResolved = other.targetResolved;
}

LxGraphicsItem* LxMouseMoveEvent::targetItem(LxGraphicsScene* scene)
{
    if (!scene)
        return nullptr;
    if (LxGraphicsItem* grabber = grabberAsTarget(scene))
        return grabber;
    if (targetResolved || target())
        return target();
    // The hover item is taken without an acceptsItem check and is preferred over a fresh hit
    // search.
    if (LxGraphicsItem* hover = scene->specialItem(LxGraphicsScene::HoverItem)) {
        targetResolved = true;
        setTarget(hover);
        return hover;
    }
    return searchTarget(scene);
}

LxGraphicsItem* LxMouseWheelEvent::targetItem(LxGraphicsScene* scene)
{
    if (!scene)
        return nullptr;
    if (LxGraphicsItem* grabber = grabberAsTarget(scene))
        return grabber;
    if (targetResolved || target())
        return target();
    targetResolved = true;
    // The focus item is stored even when it is null. Later calls then return null without asking
    // the scene again, unless a grabber has appeared.
    setTarget(scene->focusItem());
    return target();
}

bool LxMouseWheelEvent::acceptsItem(LxGraphicsItem* item) const
{
    // Wheel events skip the button check of LxMouseEvent; only focusability matters.
    return item && item->testFlag(LxGraphicsItem::ItemIsFocusable);
}

bool LxDragDropEvent::acceptsItem(LxGraphicsItem* item) const
{
    const unsigned needed = LxGraphicsItem::AcceptsDrops | LxGraphicsItem::Visible | LxGraphicsItem::Enabled;
    // All three state bits are required. The source item is excluded, so a dragged item cannot be
    // its own drop target.
    return item && item != source.get() && (item->state() & needed) == needed;
}

// --- keys

LxGraphicsItem* LxKeyEventBase::targetItem(LxGraphicsScene* scene)
{
    if (!scene)
        return target();
    // The keyboard grabber wins over a stored target but is not stored itself.
    if (LxGraphicsItem* grabber = scene->specialItem(LxGraphicsScene::KeyboardGrabber))
        return grabber;
    if (LxGraphicsItem* stored = target())
        return stored;
    // The focus item is not stored, so each call reads the scene's current focus.
    return scene->focusItem();
}

bool LxKeyEventBase::acceptsItem(LxGraphicsItem* item) const
{
    if (!item || !item->scene())
        return false;
    // Refuses items that are outside any scene.
    return item->hasFocus() || item->scene()->mouseGrabberItem() == item;
}

void LxKeyEvent::setModifiers(int modifiers)
{
    // Bits other than the three modifiers are dropped. For example, 0x5 (Shift and Alt) gives
    // modifiers 5 and mask 0x2000000 | 0x8000000 = 0xA000000.
    m_modifiers = modifiers & (Shift | Control | Alt);
    m_modifierMask = ((modifiers & Shift) ? ShiftMask : 0) | ((modifiers & Control) ? ControlMask : 0)
                     | ((modifiers & Alt) ? AltMask : 0);
}

// --- hover, focus, drag

bool LxHoverEvent::acceptsItem(LxGraphicsItem* item) const
{
    return item && item->testFlag(LxGraphicsItem::ItemAcceptsHover);
}

bool LxFocusEvent::acceptsItem(LxGraphicsItem* item) const
{
    return item && item->testFlag(LxGraphicsItem::ItemIsFocusable);
}

bool LxSceneDragEvent::acceptsItem(LxGraphicsItem* item) const
{
    return item && item->testFlag(LxGraphicsItem::ItemIsMovable);
}

// --- window events

LxGraphicsItem* LxWinEventBase::targetItem(LxGraphicsScene* scene)
{
    // Null without a scene; window events never run a hit search.
    return scene ? scene->specialItem(LxGraphicsScene::WindowRoot) : nullptr;
}

bool LxResizeEvent::acceptsItem(LxGraphicsItem* item) const
{
    return item && item->isVisible();
}

void LxNcHitTestEvent::mapFromView(LxGraphicsView* view)
{
    if (view)
        scenePos = view->mapToScene(LxPointF{static_cast<double>(viewPos.x), static_cast<double>(viewPos.y)});
}

void LxNcHitTestEvent::mapToItem(LxGraphicsItem* item)
{
    if (item)
        itemPos = item->mapFromScene(scenePos);
}

bool LxNcHitTestEvent::acceptsItem(LxGraphicsItem* item) const
{
    return lx_cast<LxWidgetItem>(item) != nullptr;
}

LxGraphicsItem* LxNcHitTestEvent::targetItem(LxGraphicsScene* scene)
{
    // With no scene, m_searched stays false, so a later call with a scene still searches.
    if (m_searched || target() || !scene)
        return target();
    m_searched = true;
    const LxList<LxGraphicsItem*> items = scene->itemsAt(scenePos);
    for (LxGraphicsItem* item : items) {
        if (acceptsItem(item)) {
            setTarget(item);
            // Stops at the first widget item; a refusing item carrying ItemStopsHitTest ends the
            // search with no target.
            break;
        }
        if (item->testFlag(LxGraphicsItem::ItemStopsHitTest))
            break;
    }
    return target();
}
