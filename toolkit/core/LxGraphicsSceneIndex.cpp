/*
 * Answers which scene items lie at a point or in a rectangle by walking each visible item tree
 * from the scene's top-level items and testing every item. The base class provides these exact
 * queries and the stacksBelow order. Subclasses supply the item store through addItem, removeItem,
 * allItems and the estimate methods. The linear index keeps a flat list and filters and sorts a
 * copy of it on every estimate.
 */
#include "LxGraphicsSceneIndex.h"

#include <algorithm>
#include <vector>

#include "LxGraphicsItem.h"
#include "LxGraphicsScene.h"

LX_DEFINE_ABSTRACT_CLASS(LxGraphicsSceneIndex, lxTypeTag("GSIX"), LxRttiObject)
LX_DEFINE_CLASS(LxGraphicsSceneLinearIndex, lxTypeTag("SLIX"), LxGraphicsSceneIndex)

namespace {

// Appends the passing items of a subtree in post-order: the last child's subtree first, then the
// parent. With children listed bottom first, the output therefore runs topmost first.
template <typename Test>
void collect(LxGraphicsItem* item, const Test& test, LxList<LxGraphicsItem*>& out)
{
    if (!item->isVisible())
        return;
    const bool passed = test(item);
    const LxList<LxGraphicsItem*>& children = item->childItems();
    // Children are skipped only when the item clips them to its shape and also failed the test; a
    // clipping item that passed still has its children searched.
    if (!children.isEmpty() && !(item->testFlag(LxGraphicsItem::ItemClipsChildrenToShape) && !passed)) {
        const LxList<LxGraphicsItem*> snapshot = children;
        // i-- > 0 tests before it decrements, so index 0 is visited and the unsigned counter never
        // wraps.
        for (std::size_t i = snapshot.size(); i-- > 0;)
            collect(snapshot.at(i), test, out);
    }
    if (passed)
        out.append(item);
}

template <typename Test>
LxList<LxGraphicsItem*> walk(LxGraphicsScene* scene, int order, const Test& test)
{
    LxList<LxGraphicsItem*> out;
    if (!scene)
        return out;
    const LxList<LxGraphicsItem*> roots = scene->topLevelItems(1);
    for (LxGraphicsItem* root : roots)
        collect(root, test, out);
    // collect yields topmost first; order 0 asks for bottom first, so the list is reversed.
    if (order == 0)
        std::reverse(out.edit().begin(), out.edit().end());
    return out;
}

// The lower z value is below; at equal z the earlier sibling index is below.
bool siblingBelow(const LxGraphicsItem* a, const LxGraphicsItem* b)
{
    if (a->zValue() != b->zValue())
        return a->zValue() < b->zValue();
    return a->siblingIndex() < b->siblingIndex();
}

}  // namespace

LxList<LxGraphicsItem*> LxGraphicsSceneIndex::items(const LxRectF& rect, int mode, int order) const
{
    const bool contain = mode == 0 || mode == 2;
    return walk(m_scene, order, [&](LxGraphicsItem* item) {
        const LxRectF area = item->sceneBoundingRect();
        return contain ? rect.contains(area) : rect.intersects(area);
    });
}

// The mode is ignored. The one-unit square is a cheap test against the scene bounding rectangle
// before the point is mapped into the item and checked exactly.
LxList<LxGraphicsItem*> LxGraphicsSceneIndex::items(const LxPointF& point, int, int order) const
{
    const LxRectF pixel{point.x, point.y, 1, 1};
    return walk(m_scene, order, [&](LxGraphicsItem* item) {
        return pixel.intersects(item->sceneBoundingRect()) && item->boundingRect().contains(item->mapFromScene(point));
    });
}

// Answers from the subclass estimate with order 1, not from the exact per-item test of the other
// point overload.
LxList<LxGraphicsItem*> LxGraphicsSceneIndex::items(const LxPointF& point) const
{
    return estimateItems({point.x, point.y, 1, 1}, 1);
}

LxList<LxGraphicsItem*> LxGraphicsSceneIndex::topLevelItems(int order) const
{
    return m_scene ? m_scene->topLevelItems(order) : LxList<LxGraphicsItem*>();
}

void LxGraphicsSceneIndex::clear()
{
    // Removal runs over a copy of allItems, so removeItem may change the store during the loop.
    const LxList<LxGraphicsItem*> all = allItems();
    for (LxGraphicsItem* item : all)
        removeItem(item);
}

// Example: a is a child of top-level P with z 0, and b is top-level with z 1. a climbs to P, P and
// b share a parent, and siblingBelow(P, b) returns true.
bool LxGraphicsSceneIndex::stacksBelow(const LxGraphicsItem* a, const LxGraphicsItem* b)
{
    if (a == b || !a || !b)
        return false;
    if (a->parentItem() == b->parentItem())
        return siblingBelow(a, b);
    while (a->depth() > b->depth()) {
        if (a->parentItem() == b)
            return false;  // b is an ancestor of a: drawn below it
        a = a->parentItem();
    }
    // a is now no deeper than b. If b climbs onto a, then a is b's ancestor and so is drawn below
    // it.
    while (b->depth() > a->depth()) {
        if (b->parentItem() == a)
            return true;
        b = b->parentItem();
    }
    // At equal depth, both climb in step until their parents match, so the children of the common
    // ancestor are compared.
    while (a->parentItem() != b->parentItem()) {
        a = a->parentItem();
        b = b->parentItem();
    }
    return siblingBelow(a, b);
}

// Null and duplicate items are ignored; contains scans the whole list.
void LxGraphicsSceneLinearIndex::addItem(LxGraphicsItem* item)
{
    if (item && !m_items.contains(item))
        m_items.append(item);
}

LxList<LxGraphicsItem*> LxGraphicsSceneLinearIndex::estimateItems(const LxRectF& rect, int order) const
{
    // Sorting reads children in their current stacking order: bring every sibling list up to date.
    for (LxGraphicsItem* item : m_items)
        item->childItems();
    LxList<LxGraphicsItem*> sorted;
    if (rect.isEmpty()) {
        sorted = m_items;
    } else {
        for (LxGraphicsItem* item : m_items)
            if (rect.intersects(item->sceneBoundingRect()))
                sorted.append(item);
    }
    auto& v = sorted.edit();
    // stable_sort keeps the insertion order of items that stacksBelow ranks neither way. The
    // result runs bottom first, and order 1 reverses it, whereas walk reverses on order 0.
    std::stable_sort(v.begin(), v.end(), [](const LxGraphicsItem* a, const LxGraphicsItem* b) { return stacksBelow(a, b); });
    if (order == 1)
        std::reverse(v.begin(), v.end());
    return sorted;
}

// The rectangle is unused; the scene's own top-level list is returned.
LxList<LxGraphicsItem*> LxGraphicsSceneLinearIndex::estimateTopLevelItems(const LxRectF&, int order) const
{
    return m_scene ? m_scene->topLevelItems(order) : LxList<LxGraphicsItem*>();
}
