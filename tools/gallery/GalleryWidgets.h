#pragma once
// The gallery's widget rows: push buttons, check boxes, image widgets and progress bars in every
// state, a label, and live widgets for --show: a button and a check box that print what the user
// did ("clicked <text>", "checked <0|1>"), a draggable button, a button that opens a message box
// over the whole gallery, which prints "message box <button name>" when answered and "message box
// deleted" when it goes, and a line edit that holds 20 width units and prints each inserted and
// removed character as "edit <kind> <code> <text>".

class LxGraphicsItem;

constexpr int kGalleryWidgetsHeight = 230;

// Adds the rows to root, starting at top.
void buildGalleryWidgets(LxGraphicsItem* root, double top);
