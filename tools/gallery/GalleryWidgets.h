#pragma once
// The gallery's widget rows: push buttons, check boxes, image widgets and progress bars in every
// state, a label, and live widgets for --show (a button and a check box that print what the user
// did, "clicked <text>" and "checked <0|1>", a draggable button and a line edit that holds 20
// width units and prints each inserted and removed character as "edit <kind> <code> <text>").

class LxGraphicsItem;

constexpr int kGalleryWidgetsHeight = 230;

// Adds the rows to root, starting at top.
void buildGalleryWidgets(LxGraphicsItem* root, double top);
