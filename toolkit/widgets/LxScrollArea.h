#pragma once
// LxScrollArea: shows one content item through a clipped viewport and adds a vertical and a
// horizontal LxScrollBar when the content (with its anchor margins) is higher or wider than the
// area. The bars' values are fractions of the distance the content can travel: value 1 of the
// vertical bar puts the content's bottom margin edge at the area's bottom. Bars are made the first
// time the content outgrows the area and are then only hidden and shown; the vertical bar runs
// along the right edge (2 pixels in, 1 from the top and the bottom or the horizontal bar), the
// horizontal one along the bottom (2 pixels in, 2 from the left, up to the vertical bar or 1 from
// the right). The visible bar (horizontal first) holds the area's focus, so the wheel steps it.
//
//     auto* area = new LxScrollArea(page);
//     area->setGeometry(10, 10, 300, 200);
//     area->setContent(text);   // the area owns it from now on
//
// A content that clips itself (flag 0x8 or 0x10) gets the part of it inside the area as its clip
// rectangle, so it need not draw what cannot be seen. Degenerate sizes are skipped without a
// report. UI thread only.

#include "LxGraphicsItem.h"
#include "LxWeakRef.h"
#include "LxWidgetItem.h"

class LxScrollBar;

class LxScrollArea : public LxWidgetItem {
    LX_DECLARE_CLASS(LxScrollArea)

public:
    explicit LxScrollArea(LxGraphicsItem* parent = nullptr);
    ~LxScrollArea() override;

    // Deletes the old content and takes the item: it becomes a child below the bars, keeps its
    // size, and a wheel over it (when it has an event handler) steps the visible bar. The same
    // item again does nothing.
    void setContent(LxGraphicsItem* item);
    LxGraphicsItem* content() const { return m_content.get(); }

    // Called by the bars: put the content at fraction f (0 to 1) of the distance it can travel
    // across (down). Content that fits sits at its margin; only that axis is touched.
    void scrollHorizontal(double fraction);
    void scrollVertical(double fraction);

    // Shows the bars the content needs and hides the others (see above); skipped while the area
    // moves its content.
    void updateScrollBars();

    // The bars, null until first needed.
    LxScrollBar* horizontalBar() const { return m_horizontal; }
    LxScrollBar* verticalBar() const { return m_vertical; }
    // The content's size with its anchor margins.
    LxSizeF contentExtent() const;

private:
    class ContentObserver;
    friend class ContentObserver;
    void contentChanged();
    void updateVisibleRect();
    // Puts the content at the fraction of its travel along one axis; the other stays.
    void scrollAlong(bool vertical, double fraction);
    LxScrollBar* makeBar(int orientation);

    LxWeakPtr<LxGraphicsItem> m_content;     // a child: deleted with the children
    LxScrollBar* m_horizontal = nullptr;     // children
    LxScrollBar* m_vertical = nullptr;
    ContentObserver* m_observer = nullptr;   // owned
    bool m_updating = false;
};
