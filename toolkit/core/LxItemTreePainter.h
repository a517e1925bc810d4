#pragma once
// The tree painter: draws an item with its subtree onto a painter. UI thread only.

#include "LxGeometry.h"
#include "LxTransform.h"

class LxGraphicsItem;
class LxPainter;

// Draws the item and its visible descendants in stacking order, each under its scene transform
// followed by the painter's own transform; items with ItemHasNoContents only draw their children;
// clip flags clip to the clip region or rectangle. An item with opacity below 1 is drawn with its
// subtree into an offscreen layer first, and the layer is blended with that opacity, so
// overlapping children fade as one picture.
void lxPaintItemTree(LxPainter& painter, LxGraphicsItem& item);
// The same for one item and its subtree under viewTransform (scene to device). Only items whose
// scene area meets exposed (scene coordinates; an empty rectangle means everything) paint.
void lxDrawItem(LxPainter& painter, LxGraphicsItem& item, const LxTransform& viewTransform, const LxRectF& exposed);
