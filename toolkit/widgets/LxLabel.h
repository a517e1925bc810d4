#pragma once
// LxLabel: one line of text, centred, with an inset of 2 pixels on every side; setText makes the
// label the size of its text plus the inset. A label takes neither focus, hover nor clicks: they
// reach what lies below it. UI thread only.

#include "LxContainers.h"
#include "LxWidgetItem.h"

class LxGraphicsSimpleTextItem;

class LxLabel : public LxWidgetItem {
    LX_DECLARE_CLASS(LxLabel)

public:
    explicit LxLabel(LxGraphicsItem* parent = nullptr);

    // Sets the text (a new one is announced to screen readers as a name change), then the rectangle (0, 0, text width + left + right inset, text height + top +
    // bottom inset); the position stays.
    void setText(const LxString& text);
    // Font size and colour are set on the text item.
    LxGraphicsSimpleTextItem* textItem() const { return m_text; }

private:
    LxGraphicsSimpleTextItem* m_text = nullptr;  // a child: deleted with the label
    int m_insetLeft = 2, m_insetTop = 2, m_insetRight = 2, m_insetBottom = 2;
};
