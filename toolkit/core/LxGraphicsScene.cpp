/*
 * Manages one item tree: it registers items and their children with an index, keeps top-level
 * items sorted lazily by z value and then by insertion order, and holds role pointers for focus,
 * hover and pressed items in a fixed array that is cleared when an item leaves. Mouse grabs form a
 * stack whose top is the grabber. update() and markItemDirty() only collect areas and start a 16
 * ms timer, and processUpdates() then passes the collected areas to every attached view. Tab
 * navigation builds a chain of focusable items in reading order. Listeners hear about items being
 * added, removed and changing top-level state.
 */
#include "LxGraphicsScene.h"

#include <algorithm>
#include <vector>

#include "LxEventDispatcher.h"
#include "LxEventHandler.h"
#include "LxGraphicsItem.h"
#include "LxGraphicsSceneIndex.h"
#include "LxItemTreePainter.h"
#include "LxGraphicsView.h"
#include "LxPainter.h"
#include "LxTransform.h"

LX_DEFINE_CLASS(LxGraphicsScene, lxTypeTag("LGSE"), LxRttiObject)

namespace {
// These are the item repaint-state bits that removeItem and processUpdates clear together.
constexpr unsigned kRepaintBits =
    LxGraphicsItem::RepaintScheduled | LxGraphicsItem::GeometryAnnounced | LxGraphicsItem::FullRepaint;
}

LxGraphicsScene::LxGraphicsScene(LxObject* parent) : LxObject(parent)
{
    // The scene owns this index; the destructor clears and deletes it.
    m_index = new LxGraphicsSceneLinearIndex(this);
    m_timer.timeout.connect(this, &LxGraphicsScene::processUpdates);
}

// The timer is disconnected and stopped first, so no processUpdates runs while items, index and
// views are torn down.
LxGraphicsScene::~LxGraphicsScene()
{
    clearWeakPointers();
    m_timer.timeout.disconnectAll();
    m_timer.stop();
    if (m_flags & OwnsTopLevelItems) {
        // This loop ends only if each deletion takes the item out of m_topLevel.
        while (!m_topLevel.isEmpty())
            lxDelete(m_topLevel.at(m_topLevel.size() - 1));
    }
    while (!m_topLevel.isEmpty())
        removeItem(m_topLevel.at(m_topLevel.size() - 1));
    if (m_index) {
        m_index->clear();
        delete m_index;
        m_index = nullptr;
    }
    // The loop walks a copy, so detaching views cannot disturb the iteration.
    const LxList<LxGraphicsView*> views = m_views;
    for (LxGraphicsView* view : views)
        view->setScene(nullptr);
    delete m_handler;
    m_handler = nullptr;
    m_listeners.clear();
}

// --- items

void LxGraphicsScene::notify(int notification, LxGraphicsItem* item)
{
    // The loop walks a copy. A listener removed during a notification is skipped by the contains
    // check; one added during it is not called this round.
    const LxList<LxSceneListener*> listeners = m_listeners;
    for (LxSceneListener* listener : listeners) {
        if (!m_listeners.contains(listener))
            continue;
        if (listener->functions[notification])
            listener->functions[notification](notification, this, item);
        listener->notified(notification, this, item);
    }
}

void LxGraphicsScene::addItem(LxGraphicsItem* item)
{
    // A null item, or one already in this scene, causes no notifications.
    if (!item || item->m_scene == this)
        return;
    notify(LxSceneListener::AboutToAdd, item);
    if (item->m_scene)
        item->m_scene->removeItem(item);
    // A parent in another scene cannot keep the item, so the item becomes top-level here.
    if (item->m_parent && item->m_parent->m_scene != this)
        item->setParentItem(nullptr);
    if (!item->m_parent) {
        m_topLevel.append(item);
        // The increasing counter records insertion order, which breaks z-value ties in
        // sortTopLevel.
        item->m_siblingIndex = m_topLevelCount++;
        m_flags |= TopLevelUnsorted;
        notify(LxSceneListener::BecameTopLevel, item);
    }
    item->m_scene = this;
    m_index->addItem(item);
    m_flags &= ~CursorCacheValid;
    notify(LxSceneListener::Added, item);
    // A focusable new item replaces the chain head only when a head is already set; a null head
    // stays null.
    if (m_roles[FocusChainHead] && item->testFlag(LxGraphicsItem::ItemIsFocusable))
        m_roles[FocusChainHead] = item;
    // Children follow recursively. Their parent already has m_scene set to this scene, so each
    // child keeps its parent.
    const LxList<LxGraphicsItem*> children = item->m_children;
    for (LxGraphicsItem* child : children)
        addItem(child);
    item->update();
}

void LxGraphicsScene::removeItem(LxGraphicsItem* item)
{
    if (!item || item->m_scene != this)
        return;
    // While the item is being destroyed, the index is told to delete it and its children are not
    // walked.
    const bool destroying = (item->m_state & LxGraphicsItem::BeingDestroyed) != 0;
    // The area is repainted while the item still counts as being in the scene.
    if (item->isVisible())
        update(item->sceneSubtreeRect());
    if (m_flags & CursorCacheValid)
        m_cursorItems.removeAll(item);
    // ungrabMouse also releases every grab pushed above the item.
    if (m_grabStack.contains(item))
        ungrabMouse(item);
    m_dirtyItems.removeAll(item);
    item->m_state &= ~kRepaintBits;
    if (m_lastGrabber == item)
        m_lastGrabber = nullptr;
    clearRolesOf(item);
    notify(LxSceneListener::AboutToRemove, item);
    if (destroying)
        m_index->deleteItem(item);
    else
        m_index->removeItem(item);
    // m_scene is cleared before the Removed notification and before the children are handled.
    item->m_scene = nullptr;
    notify(LxSceneListener::Removed, item);
    if (!destroying) {
        const LxList<LxGraphicsItem*> children = item->m_children;
        for (LxGraphicsItem* child : children)
            removeItem(child);
    }
    if (m_topLevel.removeAll(item)) {
        notify(LxSceneListener::LeftTopLevel, item);
        m_flags |= TopLevelUnsorted;
    }
    // During recursion the parent's m_scene is already null, so children keep their parent. Only
    // an item removed by itself from inside a tree is detached from its parent.
    if (item->m_parent && item->m_parent->m_scene == this)
        item->setParentItem(nullptr);
}

void LxGraphicsScene::clearRolesOf(LxGraphicsItem* item)
{
    // Losing the focus item also clears HasFocus. The loop below clears every other role that
    // points at the item.
    if (m_roles[FocusItem] == item) {
        m_roles[FocusItem] = nullptr;
        m_flags &= ~HasFocus;
    }
    if (m_roles[FocusChainHead] == item)
        m_roles[FocusChainHead] = nullptr;
    for (LxGraphicsItem*& role : m_roles)
        if (role == item)
            role = nullptr;
}

void LxGraphicsScene::topLevelChanged(LxGraphicsItem* item, bool becameTopLevel)
{
    if (becameTopLevel) {
        if (!m_topLevel.contains(item)) {
            m_topLevel.append(item);
            item->m_siblingIndex = m_topLevelCount++;
            notify(LxSceneListener::BecameTopLevel, item);
        }
    } else if (m_topLevel.removeAll(item)) {
        notify(LxSceneListener::LeftTopLevel, item);
    }
    m_flags |= TopLevelUnsorted;
}

void LxGraphicsScene::sortTopLevel()
{
    // The list is sorted only when an add, a removal or a z change has marked it unsorted.
    if (!(m_flags & TopLevelUnsorted))
        return;
    m_flags &= ~TopLevelUnsorted;
    auto& v = m_topLevel.edit();
    // The first pass renumbers the insertion order from 0 and resets the counter, for example 3,
    // 7, 9 becomes 0, 1, 2 with the counter at 3. The second pass orders by z value, with ties
    // kept in insertion order.
    std::stable_sort(v.begin(), v.end(),
                     [](const LxGraphicsItem* a, const LxGraphicsItem* b) { return a->m_siblingIndex < b->m_siblingIndex; });
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i]->m_siblingIndex = static_cast<int>(i);
    m_topLevelCount = static_cast<int>(v.size());
    std::stable_sort(v.begin(), v.end(), [](const LxGraphicsItem* a, const LxGraphicsItem* b) {
        return a->m_z < b->m_z || (a->m_z == b->m_z && a->m_siblingIndex < b->m_siblingIndex);
    });
}

LxList<LxGraphicsItem*> LxGraphicsScene::topLevelItems(int order)
{
    sortTopLevel();
    LxList<LxGraphicsItem*> result = m_topLevel;
    // Only order 1 reverses the list to put the topmost item first; any other value keeps the
    // bottom item first.
    if (order == 1)
        std::reverse(result.edit().begin(), result.edit().end());
    return result;
}

LxList<LxGraphicsItem*> LxGraphicsScene::itemsAt(const LxPointF& point)
{
    // The cache is hit only for exactly the same point. Adding an item, most item changes and
    // geometry changes clear it.
    if ((m_flags & CursorCacheValid) && point == m_cursorPoint)
        return m_cursorItems;
    m_cursorItems = m_index->items(point, 1, 1);
    m_cursorPoint = point;
    m_flags |= CursorCacheValid;
    return m_cursorItems;
}

LxList<LxGraphicsItem*> LxGraphicsScene::itemsIn(const LxRectF& rect, int mode, int order)
{
    return m_index->items(rect, mode, order);
}

void LxGraphicsScene::itemChanged(LxGraphicsItem* item, int change, const LxVariant& newValue, const LxVariant&)
{
    switch (change) {
    case LxGraphicsItem::ZValueChange:
        // Only a top-level item's z value affects m_topLevel.
        if (!item->parentItem())
            m_flags |= TopLevelUnsorted;
        break;
    case LxGraphicsItem::VisibleChange:
    case LxGraphicsItem::EnabledChange:
        // A hidden or disabled item keeps neither focus nor a mouse grab, nor do its descendants.
        if (!newValue.value<bool>()) {
            // Focus is cleared with reason 8 when the item or one of its descendants holds it.
            LxGraphicsItem* focus = focusItem();
            if (focus && (focus == item || item->isAncestorOf(focus)))
                setFocusItem(nullptr, 8);
            for (std::size_t i = 0; i < m_grabStack.size(); ++i) {
                LxGraphicsItem* grabber = m_grabStack.at(i);
                if (grabber == item || item->isAncestorOf(grabber)) {
                    // The first grab found in the item's subtree is released, and ungrabMouse also
                    // drops the grabs above it, so one pass is enough.
                    ungrabMouse(grabber);
                    break;
                }
            }
        }
        break;
    default:
        break;
    }
    // Every change except opacity invalidates the cursor cache.
    if (change != LxGraphicsItem::OpacityChange)
        m_flags &= ~CursorCacheValid;
    m_index->itemChange(item, change, newValue);
}

void LxGraphicsScene::prepareItemGeometryChange(LxGraphicsItem* item)
{
    m_flags &= ~CursorCacheValid;
    m_index->prepareBoundingRectChange(item);
}

// --- roles

LxGraphicsItem* LxGraphicsScene::specialItem(int role) const
{
    return role >= 0 && role < RoleCount ? m_roles[role] : nullptr;
}

void LxGraphicsScene::setSpecialItem(int role, LxGraphicsItem* item)
{
    // The call is ignored for a role out of range or an item of another scene; null clears the
    // role.
    if (role >= 0 && role < RoleCount && (!item || item->scene() == this))
        m_roles[role] = item;
}

// --- focus

void LxGraphicsScene::setFocusItem(LxGraphicsItem* item, int reason)
{
    if (item && (!item->testFlag(LxGraphicsItem::ItemIsFocusable) || !item->isVisible() || !item->isEnabled()))
        item = nullptr;
    if (item == m_roles[FocusItem])
        return;
    // The old item loses focus, and LastFocusItem records it, before the new item gains it, so
    // FocusOut is sent before FocusIn.
    if (LxGraphicsItem* old = m_roles[FocusItem]) {
        m_flags &= ~HasFocus;
        m_roles[FocusItem] = nullptr;
        m_roles[LastFocusItem] = old;
        if (focusCueVisible())
            update(focusRingRect(old));
        LxFocusOutEvent out;
        out.reason = reason;
        sendEventToItem(old, &out);
    }
    // An item of another scene is not focused, so the call only clears focus.
    if (item && item->scene() == this) {
        m_flags |= HasFocus;
        m_roles[FocusItem] = item;
        if (focusCueVisible())
            update(focusRingRect(item));
        LxFocusInEvent in;
        in.reason = reason;
        sendEventToItem(item, &in);
    }
}

void LxGraphicsScene::setFocus(LxGraphicsItem* item, int reason)
{
    // At most 64 proxy steps are followed, so a proxy cycle still ends.
    for (int guard = 0; item && item->focusProxy() && guard < 64; ++guard)
        item = item->focusProxy();
    setFocusItem(item, reason);
}

void LxGraphicsScene::showFocusCue()
{
    if (focusCueVisible())
        return;
    m_flags |= FocusCueVisible;
    if (LxGraphicsItem* focus = focusItem())
        update(focusRingRect(focus));
}

bool LxGraphicsScene::clickItem(LxGraphicsItem* item)
{
    if (!item || item->scene() != this || !item->isVisibleTo(nullptr) || !item->isEffectivelyEnabled())
        return false;
    // The synthetic click lands at the centre of the item's scene rectangle.
    const LxRectF r = item->sceneBoundingRect();
    LxMouseClickedEvent clicked;
    clicked.mouse.button = LxMouseEvent::LeftButton;
    clicked.mouse.scenePos = {r.x + r.width / 2, r.y + r.height / 2};
    clicked.pressedItem = item;
    clicked.setTarget(item);
    sendEvent(&clicked);
    return true;
}

LxRectF LxGraphicsScene::focusRingRect(const LxGraphicsItem* item)
{
    // The part of the item (and of its partner) that can be seen: ancestors that clip their
    // children cut it.
    const auto visiblePart = [](const LxGraphicsItem* part) {
        LxRectF r = part->sceneBoundingRect();
        for (const LxGraphicsItem* up = part->parentItem(); up; up = up->parentItem())
            if (up->testFlag(LxGraphicsItem::ItemClipsChildrenToShape))
                r = r.intersected(up->sceneBoundingRect());
        return r;
    };
    LxRectF r = visiblePart(item);
    const LxGraphicsItem* partner = item->focusRingPartner();
    // The partner counts only when it is in the same scene, visible and not empty. For example, r
    // (0,0,10,10) and p (20,0,10,10) join to (0,0,30,10), and the outset of 3 gives (-3,-3,36,16).
    if (partner && partner->scene() == item->scene() && partner->isVisibleTo(nullptr)) {
        const LxRectF p = visiblePart(partner);
        if (p.width > 0 && p.height > 0) {
            const double left = std::min(r.x, p.x), top = std::min(r.y, p.y);
            r = {left, top, std::max(r.x + r.width, p.x + p.width) - left, std::max(r.y + r.height, p.y + p.height) - top};
        }
    }
    return {r.x - kFocusRingOutset, r.y - kFocusRingOutset, r.width + 2 * kFocusRingOutset,
            r.height + 2 * kFocusRingOutset};
}

namespace {

bool takesTabFocus(const LxGraphicsItem* item)
{
    // A focus policy with bit 1 set marks the item as a tab stop.
    return item->testFlag(LxGraphicsItem::ItemIsFocusable) && item->isEffectivelyEnabled()
           && item->isVisibleTo(nullptr) && (item->focusPolicy() & 1) != 0;
}

void collectTabStops(LxGraphicsItem* item, LxList<LxGraphicsItem*>& out)
{
    // A hidden item removes its whole subtree from the chain. Visible items are collected parent
    // first, in child order.
    if (!item->isVisible())
        return;
    if (takesTabFocus(item))
        out.append(item);
    const LxList<LxGraphicsItem*> children = item->childItems();
    for (LxGraphicsItem* child : children)
        collectTabStops(child, out);
}

// Rows from top to bottom, each from left to right; items are compared by their scene rectangles.
void sortInReadingOrder(LxList<LxGraphicsItem*>& items)
{
    struct Stop {
        LxGraphicsItem* item;
        LxRectF rect;
    };
    std::vector<Stop> stops;
    for (LxGraphicsItem* item : items)
        stops.push_back({item, item->sceneBoundingRect()});
    // Items are sorted by top edge, then grouped into rows by the first item's bottom edge. For
    // example, with a at y 0 and height 20, b at y 10 and c at y 25, a and b share a row and c
    // starts a new one.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.rect.y < b.rect.y; });
    std::size_t rowStart = 0;
    while (rowStart < stops.size()) {
        const double rowBottom = stops[rowStart].rect.y + stops[rowStart].rect.height;
        std::size_t rowEnd = rowStart + 1;
        while (rowEnd < stops.size() && stops[rowEnd].rect.y < rowBottom)
            ++rowEnd;
        std::stable_sort(stops.begin() + static_cast<std::ptrdiff_t>(rowStart),
                         stops.begin() + static_cast<std::ptrdiff_t>(rowEnd),
                         [](const Stop& a, const Stop& b) { return a.rect.x < b.rect.x; });
        rowStart = rowEnd;
    }
    items.clear();
    for (const Stop& stop : stops)
        items.append(stop.item);
}

}  // namespace

LxList<LxGraphicsItem*> LxGraphicsScene::tabChain() const
{
    LxList<LxGraphicsItem*> chain;
    // A focus scope wins over the focus item's tree, and the focus item's tree wins over all
    // top-level trees.
    if (LxGraphicsItem* scope = m_roles[FocusScope]) {
        collectTabStops(scope, chain);
    } else if (LxGraphicsItem* focus = m_roles[FocusItem]) {
        collectTabStops(focus->topLevelItem(), chain);
    } else {
        for (LxGraphicsItem* root : m_topLevel)
            collectTabStops(root, chain);
    }
    sortInReadingOrder(chain);
    return chain;
}

bool LxGraphicsScene::focusNextPrevChild(bool forward)
{
    LxList<LxGraphicsItem*> chain = tabChain();
    const int stops = static_cast<int>(chain.size());
    // With no tab stops, nothing moves, even when a focus item exists.
    if (stops == 0)
        return false;
    LxGraphicsItem* current = focusItem();
    // Without a focus item, the search starts from the last focus item and then from the chain
    // head.
    if (!current)
        current = m_roles[LastFocusItem] ? m_roles[LastFocusItem] : m_roles[FocusChainHead];
    // A focus item that is no tab stop (a scrolled text that took focus) counts at its place in
    // reading order.
    if (current && current->scene() == this && current->isVisibleTo(nullptr) && !chain.contains(current)) {
        chain.append(current);
        sortInReadingOrder(chain);
    }
    const int n = static_cast<int>(chain.size());
    const int at = current ? chain.indexOf(current) : -1;
    int i;
    if (at < 0)
        i = forward ? 0 : n - 1;
    else
        i = ((at + (forward ? 1 : -1)) % n + n) % n;
    LxGraphicsItem* candidate = chain.at(static_cast<std::size_t>(i));
    if (candidate == focusItem())
        return false;
    // Reason 1 is used for forward moves and 2 for backward ones. The return value checks that
    // setFocusItem actually accepted the candidate.
    setFocusItem(candidate, forward ? 1 : 2);
    return focusItem() == candidate;
}

// --- grabs

LxGraphicsItem* LxGraphicsScene::mouseGrabberItem() const
{
    return m_grabStack.isEmpty() ? nullptr : m_grabStack.at(m_grabStack.size() - 1);
}

void LxGraphicsScene::grabMouse(LxGraphicsItem* item, bool implicit)
{
    if (!item || item->scene() != this)
        return;
    // Only the current top grabber can turn an implicit grab into an explicit one; grabs lower on
    // the stack are left as they are.
    if (m_grabStack.contains(item)) {
        if (item == mouseGrabberItem() && !implicit)
            m_flags &= ~ImplicitGrab;
        return;
    }
    if (!m_grabStack.isEmpty() && (m_flags & ImplicitGrab))
        releaseGrab(mouseGrabberItem());
    m_grabStack.append(item);
    // ImplicitGrab describes only the newest grab, the one on top.
    m_flags = implicit ? (m_flags | ImplicitGrab) : (m_flags & ~ImplicitGrab);
}

void LxGraphicsScene::releaseGrab(LxGraphicsItem* item)
{
    m_grabStack.removeAll(item);
    m_flags &= ~ImplicitGrab;
}

int LxGraphicsScene::ungrabMouse(LxGraphicsItem* item)
{
    const int at = m_grabStack.indexOf(item);
    if (at < 0)
        return -1;
    // Grabs above the item are popped first, top down, through recursion.
    while (static_cast<int>(m_grabStack.size()) > at + 1)
        ungrabMouse(m_grabStack.at(m_grabStack.size() - 1));
    m_grabStack.removeAt(static_cast<std::size_t>(at));
    m_flags &= ~ImplicitGrab;
    return 0;
}

void LxGraphicsScene::releaseImplicitGrab()
{
    LxGraphicsItem* grabber = mouseGrabberItem();
    if (!grabber)
        return;
    // The grabber is remembered as lastGrabber even when its grab is explicit and stays in place.
    m_lastGrabber = grabber;
    if (m_flags & ImplicitGrab)
        ungrabMouse(grabber);
}

// --- events

bool LxGraphicsScene::sendEvent(LxEvent* event)
{
    return LxEventDispatcher::instance()->sendToScene(this, event);
}

bool LxGraphicsScene::sendEventToItem(LxGraphicsItem* item, LxEvent* event)
{
    LxSceneEvent::setTargetOf(event, item);
    return sendEvent(event);
}

void LxGraphicsScene::setEventHandler(LxSceneEventHandler* handler)
{
    lxInstallHandler(m_handler, handler, this);
}

// --- views and painting

void LxGraphicsScene::attachView(LxGraphicsView* view)
{
    if (view && !m_views.contains(view))
        m_views.append(view);
}

void LxGraphicsScene::detachView(LxGraphicsView* view)
{
    m_views.removeAll(view);
}

void LxGraphicsScene::setSceneRect(const LxRectF& rect)
{
    m_sceneRect = rect;
    m_flags |= ExplicitSceneRect;
}

LxRectF LxGraphicsScene::sceneRect() const
{
    if (m_flags & ExplicitSceneRect)
        return m_sceneRect;
    LxRectF united;
    // Without an explicit rectangle, the union over no items is a default LxRectF.
    for (const LxGraphicsItem* item : m_topLevel)
        united = united.united(item->sceneSubtreeRect());
    return united;
}

void LxGraphicsScene::update(const LxRectF& rect)
{
    if (rect.isEmpty() || (m_flags & FullRepaintPending))
        return;
    const LxRectF whole = sceneRect();
    // A rectangle covering the whole non-empty scene turns into one pending full repaint.
    // Collected areas are dropped, and later calls return early until processUpdates runs.
    if (!whole.isEmpty() && rect.contains(whole)) {
        m_flags |= FullRepaintPending;
        m_dirtyAreas.clear();
    } else {
        m_dirtyAreas.append(rect);
    }
    // Only the first update starts the timer, so later updates do not delay the repaint step.
    if (!m_timer.isActive())
        m_timer.start(kUpdateInterval);
}

void LxGraphicsScene::markItemDirty(LxGraphicsItem* item)
{
    if (!item || item->scene() != this)
        return;
    m_dirtyItems.append(item);
    if (!m_timer.isActive())
        m_timer.start(kUpdateInterval);
}

void LxGraphicsScene::processUpdates()
{
    m_timer.stop();
    // The list is taken and cleared before the loop, because update() inside it may start the
    // timer again.
    const LxList<LxGraphicsItem*> dirtyItems = m_dirtyItems;
    m_dirtyItems.clear();
    for (LxGraphicsItem* item : dirtyItems) {
        if (item->m_state & LxGraphicsItem::FullRepaint)
            update(item->clippedByAncestors(item->sceneSubtreeRect()));
        item->m_state &= ~kRepaintBits;
    }
    if (m_flags & FullRepaintPending) {
        m_dirtyAreas.clear();
        // A pending full repaint replaces every collected area with the whole scene rectangle.
        m_dirtyAreas.append(sceneRect());
        m_flags &= ~FullRepaintPending;
    }
    // Updates made while an item was announced above may have started the timer again.
    m_timer.stop();
    if (m_dirtyAreas.isEmpty())
        return;
    const LxList<LxRectF> areas = m_dirtyAreas;
    m_dirtyAreas.clear();
    // Each view gets the same copied list of areas.
    const LxList<LxGraphicsView*> views = m_views;
    for (LxGraphicsView* view : views)
        view->updateScene(areas);
}

void LxGraphicsScene::drawItems(LxPainter& painter, const LxTransform* viewTransform, const LxRectF& exposedRect)
{
    const LxTransform base = viewTransform ? *viewTransform : LxTransform();
    const LxList<LxGraphicsItem*> roots = topLevelItems(0);
    for (LxGraphicsItem* root : roots) {
        // Painter state is saved and restored around each root, so one root's state does not reach
        // the next.
        painter.save();
        lxDrawItem(painter, *root, base, exposedRect);
        painter.restore();
    }
}

// --- listeners

void LxGraphicsScene::addListener(LxSceneListener* listener)
{
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void LxGraphicsScene::removeListener(LxSceneListener* listener)
{
    m_listeners.removeAll(listener);
}
