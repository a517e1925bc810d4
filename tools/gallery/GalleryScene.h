#pragma once
// The gallery scene: one item tree with every simple item kind and every widget, laid out in
// labelled rows.

#include "LxContainers.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsItem.h"

constexpr int kGalleryWidth = 640;
constexpr int kGalleryHeight = 650;

// The root item (owning the whole tree) of a new gallery scene; the five state frames (normal,
// hover, pressed, focused, disabled; named "state0" to "state4") are appended to stateFrames.
LxGraphicsItem* buildGalleryScene(LxList<LxGraphicsFrameItem*>* stateFrames = nullptr);
