#pragma once
// Scene indexes answer which items of a scene lie at a point or in a rectangle. Queries walk the
// visible item trees in stacking order (topmost first; order 0 reverses), skipping the subtree of
// an invisible item and the children of an item that clips its children and missed the test.
// A point hits an item when the point mapped into it lies inside its bounding rectangle; a
// rectangle in mode 0 or 2 must hold the item's scene bounding rectangle, in modes 1 and 3 meet it.
//
// LxGraphicsSceneLinearIndex keeps a flat list of every item; its estimates are the items whose
// scene bounding rectangle meets the rectangle (every item for an empty one) in global stacking
// order (bottom first; order 1 topmost first). UI thread only.

#include "LxContainers.h"
#include "LxGeometry.h"
#include "LxRttiObject.h"
#include "LxVariant.h"

class LxGraphicsItem;
class LxGraphicsScene;

class LxGraphicsSceneIndex : public LxRttiObject {
    LX_DECLARE_CLASS(LxGraphicsSceneIndex)

public:
    explicit LxGraphicsSceneIndex(LxGraphicsScene* scene = nullptr) : m_scene(scene) {}
    ~LxGraphicsSceneIndex() override = default;

    virtual LxList<LxGraphicsItem*> items(const LxRectF& rect, int mode, int order) const;
    virtual LxList<LxGraphicsItem*> items(const LxPointF& point, int mode, int order) const;
    virtual LxList<LxGraphicsItem*> estimateItems(const LxRectF& rect, int order) const = 0;
    virtual LxList<LxGraphicsItem*> estimateTopLevelItems(const LxRectF& rect, int order) const = 0;
    virtual LxList<LxGraphicsItem*> items(const LxPointF& point) const;
    virtual LxList<LxGraphicsItem*> topLevelItems(int order) const;
    virtual void clear();
    virtual void addItem(LxGraphicsItem* item) = 0;
    virtual void removeItem(LxGraphicsItem* item) = 0;
    virtual void deleteItem(LxGraphicsItem* item) { removeItem(item); }
    virtual void prepareBoundingRectChange(LxGraphicsItem*) {}
    virtual void itemChange(LxGraphicsItem*, int, const LxVariant&) {}

    LxGraphicsScene* scene() const { return m_scene; }
    void setScene(LxGraphicsScene* scene) { m_scene = scene; }

    // True when a is drawn below b: same parent by z value then sibling index; otherwise the
    // deeper item is walked up (an ancestor is drawn below its descendants) and the children of
    // the common ancestor compared (top-level items by z value and sibling index).
    static bool stacksBelow(const LxGraphicsItem* a, const LxGraphicsItem* b);

protected:
    virtual LxList<LxGraphicsItem*> allItems() const = 0;
    LxGraphicsScene* m_scene;
};

class LxGraphicsSceneLinearIndex : public LxGraphicsSceneIndex {
    LX_DECLARE_CLASS(LxGraphicsSceneLinearIndex)

public:
    explicit LxGraphicsSceneLinearIndex(LxGraphicsScene* scene = nullptr) : LxGraphicsSceneIndex(scene) {}

    LxList<LxGraphicsItem*> estimateItems(const LxRectF& rect, int order) const override;
    LxList<LxGraphicsItem*> estimateTopLevelItems(const LxRectF& rect, int order) const override;
    void clear() override { m_items.clear(); }
    void addItem(LxGraphicsItem* item) override;
    void removeItem(LxGraphicsItem* item) override { m_items.removeAll(item); }
    std::size_t size() const { return m_items.size(); }

protected:
    LxList<LxGraphicsItem*> allItems() const override { return m_items; }

private:
    LxList<LxGraphicsItem*> m_items;
};
