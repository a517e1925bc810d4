/*
 * Keeps an item tree with its geometry, state, observers and repaint requests. Most setters run a
 * proposed value through itemChange, apply it, mark cached data dirty and tell observers and
 * itemChanged. They then call update. Dirty marks spread up for children rectangles, down for
 * scene transforms, and to the parent for child order. Depth, scene transform, children rectangle
 * and child order are recomputed lazily by const getters through mutable fields.
 * prepareGeometryChange runs before stored geometry changes, so the area the item covers now is
 * repainted. A static table maps serials to live items for itemById.
 */
#include "LxGraphicsItem.h"

#include <algorithm>
#include <vector>

#include "LxAnimation.h"
#include "LxEventHandler.h"
#include "LxGraphicsScene.h"
#include "LxPainter.h"

LX_DEFINE_CLASS(LxGraphicsItem, lxTypeTag("ITEM"), LxRttiObject)

namespace {

// Serials start at 0 and rise by one per construction; a destroyed item's serial is not handed out
// again.
int g_nextSerial = 0;

// A function-local static, so the table exists on first use no matter when the first item is
// built.
LxMap<int, LxGraphicsItem*>& itemTable()
{
    static LxMap<int, LxGraphicsItem*> table;
    return table;
}

}  // namespace

// A non-null parent brings its own scene in through setParentItem, so the scene argument is used
// only for a top-level item.
LxGraphicsItem::LxGraphicsItem(LxGraphicsItem* parent, LxGraphicsScene* scene) : m_serial(g_nextSerial++)
{
    setParentItem(parent);
    if (scene && !parent)
        scene->addItem(this);
    itemTable().insert(m_serial, this);
}

LxGraphicsItem::~LxGraphicsItem()
{
    clearWeakPointers();
    // Set before children are deleted, so their detaching stops markChildrenRectDirtyUp at this
    // item and skips the scene's top-level bookkeeping.
    m_state |= BeingDestroyed;
    notifyObservers(LxItemObserver::Destruction, LxVariant(), LxVariant());
    // Deletes from the back. The loop ends only because each child leaves m_children as it goes;
    // the destructor above does this through setParentItem(nullptr).
    while (!m_children.isEmpty())
        lxDelete(m_children.at(m_children.size() - 1));
    if (m_scene)
        m_scene->removeItem(this);
    if (m_parent)
        setParentItem(nullptr);
    delete m_handler;
    m_handler = nullptr;
    m_observers.clear();
    stopAnimations();
    itemTable().remove(m_serial);
}

LxRectF LxGraphicsItem::clipRect() const
{
    // Falls back to the item rectangle when either clip dimension is not positive; for example, a
    // clip of {0,0,0,20} yields m_rect.
    return m_clipRect.width > 0 && m_clipRect.height > 0 ? m_clipRect : m_rect;
}

void LxGraphicsItem::setClipRect(const LxRectF& rect)
{
    if (rect == m_clipRect)
        return;
    // Called before the rectangle is stored, so the area drawn with the old clip is repainted.
    prepareGeometryChange();
    m_clipRect = rect;
    update();
}

void LxGraphicsItem::paint(LxPainter*, const void*) {}

// Joins names with dots from the root down: root "win", child "panel", grandchild "ok" give
// "win.panel.ok".
LxString LxGraphicsItem::fullName() const
{
    if (!m_parent)
        return m_objectName;
    LxString name = m_parent->fullName();
    name += L".";
    name += m_objectName;
    return name;
}

LxVariant LxGraphicsItem::itemChange(const LxVariant&, int, const LxVariant& newValue)
{
    // The default accepts the proposed value unchanged.
    return newValue;
}

void LxGraphicsItem::itemChanged(int change, const LxVariant& newValue, const LxVariant& oldValue)
{
    if (m_scene)
        m_scene->itemChanged(this, change, newValue, oldValue);
}

// --- tree

void LxGraphicsItem::setParentItem(LxGraphicsItem* parent)
{
    if (parent == m_parent || parent == this)
        return;
    // Walks up from the new parent. Finding this item there means the move would make a cycle, so
    // it is refused.
    for (const LxGraphicsItem* p = parent; p; p = p->m_parent)
        if (p == this)
            return;  // an item cannot become its own descendant
    prepareGeometryChange();
    const bool destroying = (m_state & BeingDestroyed) != 0;
    // A top-level item that gains a parent is announced to the scene as no longer top-level.
    if (m_scene && !destroying && !m_parent && parent)
        m_scene->topLevelChanged(this, false);
    if (LxGraphicsItem* old = m_parent) {
        old->m_children.removeAll(this);
        m_siblingIndex = -1;
        old->itemChange(LxVariant(), ChildRemoved, LxVariant());
        old->itemChanged(ChildRemoved, LxVariant(), LxVariant());
        old->markChildrenRectDirtyUp();
    }
    m_parent = parent;
    if (parent) {
        // The item's scene follows the new parent: a parent outside any scene takes the item out
        // of its scene, and a parent in another scene adds it there.
        if (!parent->m_scene && m_scene)
            m_scene->removeItem(this);
        else if (parent->m_scene && parent->m_scene != m_scene)
            parent->m_scene->addItem(this);
        const auto& siblings = parent->m_children;
        // The new index is one past the largest among siblings, so with indexes 0, 1 and 4 it gets
        // 5 and stays last in insertion order.
        int last = -1;
        for (const LxGraphicsItem* sibling : siblings)
            last = sibling->m_siblingIndex > last ? sibling->m_siblingIndex : last;
        m_siblingIndex = last + 1;
        parent->m_children.append(this);
        // Ordering is deferred until childItems calls sortChildren.
        parent->m_state |= ChildrenUnsorted;
        parent->itemChange(LxVariant(), ChildAdded, LxVariant());
        parent->itemChanged(ChildAdded, LxVariant(), LxVariant());
        parent->markChildrenRectDirtyUp();
    } else if (m_scene && !destroying) {
        m_scene->topLevelChanged(this, true);
    }
    // Cleared first so markSceneTransformDirtyDown does not return early and still reaches
    // children whose transforms are cached.
    m_state &= ~SceneTransformDirty;
    markSceneTransformDirtyDown();
    m_state |= StackingDirty;
    invalidateDepth();
    itemChange(LxVariant(), ParentChange, LxVariant());
    itemChanged(ParentChange, LxVariant(), LxVariant());
    update();
}

void LxGraphicsItem::sortChildren() const
{
    auto* self = const_cast<LxGraphicsItem*>(this);
    if (!(m_state & ChildrenUnsorted))
        return;
    // The flag is cleared before the empty check, so an emptied child list is not revisited.
    self->m_state &= ~ChildrenUnsorted;
    if (m_children.isEmpty())
        return;
    auto& children = m_children.edit();
    // The first pass renumbers sibling indexes densely in insertion order. The second orders by z
    // and breaks ties by that index. With A(z1,idx0), B(z0,idx3) and C(z1,idx5), indexes become 0,
    // 1, 2 and the order becomes B, A, C.
    std::stable_sort(children.begin(), children.end(),
                     [](const LxGraphicsItem* a, const LxGraphicsItem* b) { return a->m_siblingIndex < b->m_siblingIndex; });
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->m_siblingIndex = static_cast<int>(i);
    std::stable_sort(children.begin(), children.end(), [](const LxGraphicsItem* a, const LxGraphicsItem* b) {
        return a->m_z < b->m_z || (a->m_z == b->m_z && a->m_siblingIndex < b->m_siblingIndex);
    });
}

const LxList<LxGraphicsItem*>& LxGraphicsItem::childItems() const
{
    sortChildren();
    return m_children;
}

LxGraphicsItem* LxGraphicsItem::topLevelItem() const
{
    const LxGraphicsItem* item = this;
    while (item->m_parent)
        item = item->m_parent;
    return const_cast<LxGraphicsItem*>(item);
}

int LxGraphicsItem::depth() const
{
    // A value of -1 means not cached. A root has depth 0, and each level below adds one from the
    // parent's cached depth.
    if (m_depth < 0)
        m_depth = m_parent ? m_parent->depth() + 1 : 0;
    return m_depth;
}

void LxGraphicsItem::invalidateDepth()
{
    // Clears the whole subtree, because every descendant's depth counts through this item.
    m_depth = -1;
    for (LxGraphicsItem* child : m_children)
        child->invalidateDepth();
}

LxGraphicsItem* LxGraphicsItem::commonAncestor(const LxGraphicsItem* other) const
{
    if (!other)
        return nullptr;
    const LxGraphicsItem* a = this;
    const LxGraphicsItem* b = other;
    // First lifts the deeper item until both depths match, then steps both up together. For depths
    // 3 and 1, a is lifted twice. Items in separate trees end at null.
    while (a && a->depth() > b->depth())
        a = a->m_parent;
    while (b && b->depth() > a->depth())
        b = b->m_parent;
    while (a && b && a != b) {
        a = a->m_parent;
        b = b->m_parent;
    }
    return const_cast<LxGraphicsItem*>(a == b ? a : nullptr);
}

bool LxGraphicsItem::isAncestorOf(const LxGraphicsItem* other) const
{
    // Starts at the other item's parent, so an item is not its own ancestor and a null item has
    // none.
    for (const LxGraphicsItem* p = other ? other->m_parent : nullptr; p; p = p->m_parent)
        if (p == this)
            return true;
    return false;
}

LxGraphicsItem* LxGraphicsItem::itemById(int serial)
{
    // Yields null for a serial that was never issued or whose item is destroyed.
    return itemTable().value(serial, nullptr);
}

// --- geometry

void LxGraphicsItem::markChildrenRectDirtyUp()
{
    for (LxGraphicsItem* item = this; item; item = item->m_parent) {
        // Stops at the first dirty item, since recomputing an item cleans its whole subtree, so an
        // ancestor of a dirty item is dirty as well. It also stops at an item being destroyed.
        if (item->m_state & (ChildrenRectDirty | BeingDestroyed))
            break;
        item->m_state |= ChildrenRectDirty;
    }
}

void LxGraphicsItem::markSceneTransformDirtyDown()
{
    // An already dirty item is taken to have dirty descendants, so the walk ends there.
    if (m_state & (SceneTransformDirty | BeingDestroyed))
        return;
    m_state |= SceneTransformDirty;
    for (LxGraphicsItem* child : m_children)
        child->markSceneTransformDirtyDown();
}

void LxGraphicsItem::setRect(const LxRectF& proposed)
{
    LxRectF rect = proposed;
    if (!(m_state & GeometryNesting)) {
        // itemChange sees the rectangle in parent coordinates and its answer is shifted back. With
        // pos (10,5), a proposed {0,0,40,20} becomes {10,5,40,20}. An answer of {10,5,50,20}
        // stores {0,0,50,20}.
        const LxVariant adjusted = itemChange(geometry(), GeometryChange, proposed.translated(m_pos.x, m_pos.y));
        if (adjusted.holds<LxRectF>())
            rect = adjusted.value<LxRectF>().translated(-m_pos.x, -m_pos.y);
    }
    if (rect == m_rect)
        return;
    prepareGeometryChange();
    const LxRectF old = geometry();
    m_rect = rect;
    if (m_parent)
        m_parent->markChildrenRectDirtyUp();
    // Inside setGeometry these notifications are held back, so observers get one combined geometry
    // change.
    if (!(m_state & GeometryNesting)) {
        notifyObservers(LxItemObserver::Geometry, geometry(), old);
        itemChanged(GeometryChange, geometry(), old);
    }
    update();
}

void LxGraphicsItem::setPos(const LxPointF& proposed)
{
    // Ignored during destruction, so no change passes through itemChange or observers then.
    if (m_state & BeingDestroyed)
        return;
    LxPointF pos = proposed;
    const LxVariant adjusted = itemChange(m_pos, PositionChange, proposed);
    if (adjusted.holds<LxPointF>())
        pos = adjusted.value<LxPointF>();
    if (pos == m_pos)
        return;
    prepareGeometryChange();
    const LxRectF oldGeometry = geometry();
    const LxPointF old = m_pos;
    m_pos = pos;
    // The transform's translation mirrors pos; mapToParent and the scene transform depend on it.
    m_transform.setTranslation(pos.x, pos.y);
    if (m_parent)
        m_parent->markChildrenRectDirtyUp();
    m_state &= ~SceneTransformDirty;
    markSceneTransformDirtyDown();
    if (!(m_state & GeometryNesting)) {
        notifyObservers(LxItemObserver::Geometry, geometry(), oldGeometry);
        itemChanged(GeometryChange, geometry(), oldGeometry);
    }
    // Position notifications go out even inside setGeometry, unlike the geometry ones.
    notifyObservers(LxItemObserver::Position, m_pos, old);
    itemChanged(PositionChange, m_pos, old);
    update();
}

void LxGraphicsItem::setGeometry(double x, double y, double width, double height)
{
    const LxRectF old = geometry();
    // A call made while another setGeometry is in progress keeps the outer call's flag and leaves
    // notifying to it.
    const bool nested = (m_state & GeometryNesting) != 0;
    LxRectF target{x, y, width, height};
    if (!nested) {
        const LxVariant adjusted = itemChange(old, GeometryChange, target);
        if (adjusted.holds<LxRectF>())
            target = adjusted.value<LxRectF>();
    }
    m_state |= GeometryNesting;
    // The position takes the origin and the rectangle is reset to origin zero.
    // setGeometry(10,20,100,50) gives pos (10,20), rect {0,0,100,50} and geometry {10,20,100,50}.
    setPos(target.x, target.y);
    setRect({0, 0, target.width, target.height});
    if (!nested)
        m_state &= ~GeometryNesting;
    if (!nested && geometry() != old) {
        notifyObservers(LxItemObserver::Geometry, geometry(), old);
        itemChanged(GeometryChange, geometry(), old);
    }
}

void LxGraphicsItem::setSize(double width, double height)
{
    // Keeps the rectangle's origin and changes only its size.
    setRect({m_rect.x, m_rect.y, width, height});
}

LxTransform LxGraphicsItem::sceneTransform() const
{
    if (m_state & SceneTransformDirty) {
        // Combines the local transform with the parent's scene transform, which this call
        // recomputes first if it is dirty.
        m_sceneTransform = m_parent ? m_transform * m_parent->sceneTransform() : m_transform;
        const_cast<LxGraphicsItem*>(this)->m_state &= ~SceneTransformDirty;
    }
    return m_sceneTransform;
}

LxRectF LxGraphicsItem::childrenBoundingRect() const
{
    if (m_state & ChildrenRectDirty) {
        LxRectF united;
        // Each child contributes its own bounding rectangle united with its children's, mapped
        // through the child's transform into this item's coordinates. The recursion cleans the
        // descendants as it goes.
        for (const LxGraphicsItem* child : m_children)
            united = united.united(child->mapToParent(child->childrenBoundingRect().united(child->boundingRect())));
        m_childrenRect = united;
        const_cast<LxGraphicsItem*>(this)->m_state &= ~ChildrenRectDirty;
    }
    return m_childrenRect;
}

// --- state

void LxGraphicsItem::setVisible(bool proposed)
{
    bool visible = proposed;
    const LxVariant adjusted = itemChange(isVisible(), VisibleChange, proposed);
    if (adjusted.holds<bool>())
        visible = adjusted.value<bool>();
    if (visible == isVisible())
        return;
    // The area is repainted both while it is still shown and once it is.
    prepareGeometryChange();
    // The visible bit is written only after prepareGeometryChange has run on the old visibility.
    m_state = visible ? (m_state | Visible) : (m_state & ~Visible);
    notifyObservers(LxItemObserver::Visibility, visible, !visible);
    itemChanged(VisibleChange, visible, !visible);
    update();
}

bool LxGraphicsItem::isVisibleTo(const LxGraphicsItem* ancestor) const
{
    // A null ancestor checks the whole chain up to the root, and so does an ancestor that is not
    // in the chain.
    for (const LxGraphicsItem* item = this; item && item != ancestor; item = item->m_parent)
        if (!item->isVisible())
            return false;
    return true;
}

void LxGraphicsItem::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    // Not passed through itemChange; the event handler's enabled bit is kept in step.
    m_state = enabled ? (m_state | Enabled) : (m_state & ~Enabled);
    if (m_handler)
        m_handler->setEnabled(enabled);
    itemChanged(EnabledChange, enabled, !enabled);
    update();
}

bool LxGraphicsItem::isEffectivelyEnabled() const
{
    for (const LxGraphicsItem* item = this; item; item = item->m_parent)
        if (!item->isEnabled())
            return false;
    return true;
}

void LxGraphicsItem::setZValue(double proposed)
{
    double z = proposed;
    const LxVariant adjusted = itemChange(m_z, ZValueChange, proposed);
    if (adjusted.holds<double>())
        z = adjusted.value<double>();
    if (z == m_z)
        return;
    const double old = m_z;
    m_z = z;
    m_state |= StackingDirty;
    // Makes the parent re-sort its children on the next childItems.
    if (m_parent)
        m_parent->m_state |= ChildrenUnsorted;
    itemChanged(ZValueChange, z, old);
    update();
}

void LxGraphicsItem::setOpacity(double opacity)
{
    // Not passed through itemChange and not clamped.
    if (opacity == m_opacity)
        return;
    const double old = m_opacity;
    m_opacity = opacity;
    itemChanged(OpacityChange, opacity, old);
    update();
}

double LxGraphicsItem::effectiveOpacity() const
{
    double opacity = 1.0;
    // Multiplies down the chain; 0.5 under 0.5 gives 0.25.
    for (const LxGraphicsItem* item = this; item; item = item->m_parent)
        opacity *= item->m_opacity;
    return opacity;
}

void LxGraphicsItem::setClipRegion(const LxRegion* region)
{
    // A null pointer stores an empty region, for which clipRegion returns null.
    m_clipRegion = region ? *region : LxRegion();
}

void LxGraphicsItem::setFlag(unsigned flag, bool on)
{
    const unsigned old = m_flags;
    unsigned flags = on ? (m_flags | flag) : (m_flags & ~flag);
    const LxVariant adjusted = itemChange(static_cast<int>(old), FlagsChange, static_cast<int>(flags));
    if (adjusted.holds<int>())
        flags = static_cast<unsigned>(adjusted.value<int>());
    if (flags == old)
        return;
    m_flags = flags;
    itemChanged(FlagsChange, static_cast<int>(m_flags), static_cast<int>(old));
    update();
}

void LxGraphicsItem::setAcceptedMouseButtons(unsigned mask, bool on)
{
    // Only the low five bits of mask are kept, in state bits 26 to 30, above every State flag.
    // Mask 0x3 sets 0x0C000000.
    const unsigned bits = (mask & 0x1f) << 26;
    m_state = on ? (m_state | bits) : (m_state & ~bits);
}

void LxGraphicsItem::addObserver(LxItemObserver* observer)
{
    // A null or duplicate observer is ignored, so each one is told about each change only once.
    if (!observer || m_observers.contains(observer))
        return;
    m_observers.append(observer);
    observer->attached(this);
}

void LxGraphicsItem::removeObserver(LxItemObserver* observer)
{
    // Removes every entry of the observer; it gets no callback.
    m_observers.removeAll(observer);
}

// --- attached animations

void LxGraphicsItem::attach(LxAbstractAnimation* animation)
{
    if (!animation || m_attached.contains(animation))
        return;
    // The animation is told before it is listed, once per animation.
    animation->attachedTo(this);
    m_attached.append(animation);
}

void LxGraphicsItem::detach(LxAbstractAnimation* animation)
{
    // An animation that is not attached is ignored, so detachedFrom is called only for listed
    // ones.
    if (!animation || !m_attached.contains(animation))
        return;
    animation->detachedFrom(this);
    m_attached.removeAll(animation);
}

void LxGraphicsItem::stopAnimations()
{
    // A snapshot: stopping one animation may destroy another, which then detaches itself.
    const LxList<LxAbstractAnimation*> attached = m_attached;
    for (LxAbstractAnimation* animation : attached) {
        // Skips entries that earlier stops already detached.
        if (!m_attached.contains(animation))
            continue;
        animation->stop();
        detach(animation);
    }
    while (!m_attached.isEmpty())  // attached while the others stopped
        detach(m_attached.first());
}

void LxGraphicsItem::notifyObservers(int kind, const LxVariant& newValue, const LxVariant& oldValue)
{
    // A snapshot: observers may detach themselves while being told.
    const LxList<LxItemObserver*> observers = m_observers;
    for (LxItemObserver* observer : observers)
        if ((observer->mask() & kind) && m_observers.contains(observer))
            observer->itemNotify(this, kind, newValue, oldValue);
}

void LxGraphicsItem::setEventHandler(LxItemEventHandler* handler)
{
    // Passing the current handler again returns here, so it is not deleted while still in use.
    if (handler == m_handler)
        return;
    delete m_handler;
    m_handler = handler;
    if (m_handler)
        m_handler->setEnabled(isEnabled());
}

bool LxGraphicsItem::hasFocus() const
{
    if (!m_scene || !m_scene->hasFocus())
        return false;
    const LxGraphicsItem* focus = m_scene->focusItem();
    // The focus proxy holding focus counts as focus for this item.
    return focus && (focus == this || focus == m_focusProxy);
}

void LxGraphicsItem::setFocus(int reason)
{
    if (m_scene)
        m_scene->setFocus(this, reason);
}

void LxGraphicsItem::clearFocus()
{
    // Clears focus only when this item or its focus proxy holds it, leaving other items' focus
    // alone.
    if (m_scene && (m_scene->focusItem() == this || (m_focusProxy && m_scene->focusItem() == m_focusProxy)))
        m_scene->setFocusItem(nullptr, 8);
}

void LxGraphicsItem::grabMouse()
{
    if (m_scene)
        m_scene->grabMouse(this, false);
}

void LxGraphicsItem::ungrabMouse()
{
    if (m_scene)
        m_scene->ungrabMouse(this);
}

LxRectF LxGraphicsItem::sceneSubtreeRect() const
{
    // The item with its children, mapped as one rectangle into scene coordinates.
    return sceneTransform().mapRect(boundingRect().united(childrenBoundingRect()));
}

LxRectF LxGraphicsItem::clippedByAncestors(const LxRectF& sceneRect) const
{
    LxRectF rect = sceneRect;
    // The walk stops once the rectangle is empty, since nothing further can widen it.
    for (const LxGraphicsItem* a = m_parent; a && !rect.isEmpty(); a = a->m_parent) {
        if (a->testFlag(ItemClipsChildrenToShape) && !a->clipRegion())
            rect = rect.intersected(a->mapToScene(a->clipRect()));
    }
    return rect;
}

void LxGraphicsItem::update(const LxRectF& rect)
{
    // Nothing of a hidden item is drawn, so it asks for no repaint: showing it, or the ancestor that
    // hides it, repaints the whole subtree (setVisible).
    if (!m_scene || !isVisibleTo(nullptr))
        return;
    // An empty rectangle asks for a full repaint and informs the scene only once while
    // RepaintScheduled is set.
    if (rect.isEmpty()) {
        m_state |= FullRepaint;
        if (m_state & RepaintScheduled)
            return;
        m_state |= RepaintScheduled;
        m_scene->markItemDirty(this);
        return;
    }
    // A partial repaint goes to the scene at once, in scene coordinates, cut by clipping
    // ancestors.
    m_scene->update(clippedByAncestors(sceneTransform().mapRect(rect)));
}

void LxGraphicsItem::prepareGeometryChange()
{
    // GeometryAnnounced makes repeated calls during one change repaint the old area only once.
    if (!m_scene || (m_state & GeometryAnnounced))
        return;
    if (!isVisibleTo(nullptr)) {
        // Nothing of it is drawn where it was; showing it repaints its subtree where it is then.
        m_scene->prepareItemGeometryChange(this);
        return;
    }
    m_state |= GeometryAnnounced;
    // Repaints the area covered now, then tells the scene. The update that follows schedules the
    // repaint at the new place.
    m_scene->update(clippedByAncestors(sceneSubtreeRect()));
    m_scene->prepareItemGeometryChange(this);
    update();
}
