/*
 * Draws an item tree: lxDrawItem skips hidden and fully transparent items and sends a partly
 * transparent subtree through an offscreen layer, while drawContents paints one item under its
 * transform and calls lxDrawItem for each child with the same base, so nested translucent items
 * get layers of their own. Save and restore pairs keep each item's transform and clip from
 * reaching its siblings.
 */
#include "LxItemTreePainter.h"

#include "LxGraphicsItem.h"
#include "LxOffscreenLayer.h"
#include "LxPainter.h"

namespace {

bool nearlyZero(double value)
{
    return value > -1e-12 && value < 1e-12;
}

void clipToShape(LxPainter& painter, const LxGraphicsItem& item)
{
    // Mode 2 intersects with the clip already set, so an item inside a clipped ancestor shows only
    // where both clips allow.
    if (const LxRegion* region = item.clipRegion())
        painter.setClipRegion(*region, 2);
    else
        painter.setClipRect(item.clipRect(), 2);
}

void drawContents(LxPainter& painter, LxGraphicsItem& item, const LxTransform& base, const LxRectF& exposed)
{
    const LxRectF sceneRect = item.sceneBoundingRect();
    const bool everything = exposed.isEmpty();
    const bool paintsSelf =
        !item.testFlag(LxGraphicsItem::ItemHasNoContents) && (everything || exposed.intersects(sceneRect));
    const LxList<LxGraphicsItem*> children = item.childItems();
    if (!paintsSelf && children.isEmpty())
        return;
    const LxTransform transform = item.sceneTransform() * base;
    painter.save();
    painter.setTransform(transform);
    if (paintsSelf) {
        const bool clip = item.testFlag(LxGraphicsItem::ItemClipsToShape);
        // The nested save confines the item's own clip to its paint call; children are clipped
        // only through ItemClipsChildrenToShape.
        if (clip) {
            painter.save();
            clipToShape(painter, item);
        }
        item.paint(&painter, nullptr);
        if (clip)
            painter.restore();
    }
    const bool needsVisibleRect =
        (item.flags() & (LxGraphicsItem::ItemChildrenNeedVisibleRect | LxGraphicsItem::ItemClipsChildrenToShape)) != 0;
    // Without either flag, children are drawn even when the parent's rectangle misses the exposed
    // area, because their own rectangles may reach outside it.
    if (!children.isEmpty() && (!needsVisibleRect || everything || exposed.intersects(sceneRect))) {
        if (item.testFlag(LxGraphicsItem::ItemClipsChildrenToShape)) {
            painter.setTransform(transform);
            clipToShape(painter, item);
        }
        for (LxGraphicsItem* child : children)
            lxDrawItem(painter, *child, base, exposed);
    }
    painter.restore();
}

}  // namespace

void lxDrawItem(LxPainter& painter, LxGraphicsItem& item, const LxTransform& base, const LxRectF& exposed)
{
    if (!item.isVisible() || nearlyZero(item.opacity()))
        return;
    if (item.opacity() >= 1.0 - 1e-12) {
        drawContents(painter, item, base, exposed);
        return;
    }
    // Group opacity: the subtree is drawn opaque into a layer covering its device area (within
    // the exposed area), and the layer is blended once.
    LxRectF area = (item.sceneTransform() * base).mapRect(item.boundingRect().united(item.childrenBoundingRect()));
    if (!exposed.isEmpty())
        area = area.intersected(base.mapRect(exposed));
    const LxRect pixels = area.toAlignedRect();
    if (pixels.isEmpty())
        return;
    LxOffscreenLayer layer(pixels.width(), pixels.height());
    if (!layer.isValid())
        return;
    {
        LxPainter layerPainter(layer);
        // The shifted base puts the area's corner at the layer's origin: for an area starting at
        // (40, 25), device point (45, 30) lands on layer pixel (5, 5).
        drawContents(layerPainter, item, base * LxTransform::fromTranslate(-pixels.left, -pixels.top), exposed);
    }
    layer.setOpacity(item.opacity());
    painter.save();
    painter.setTransform(LxTransform::fromTranslate(pixels.left, pixels.top));
    painter.drawLayer(layer);
    painter.restore();
}

void lxPaintItemTree(LxPainter& painter, LxGraphicsItem& item)
{
    lxDrawItem(painter, item, painter.transform(), LxRectF());
}
