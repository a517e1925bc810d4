#pragma once
// Anchor layout: an item's left, right or horizontal centre line is tied to a line of its parent
// or of a sibling, and likewise its top, bottom, vertical centre or baseline; or the item fills
// another item, or is centred in it. The anchor set recomputes the item's position and size
// whenever an item it depends on (the anchored item included) moves or changes size, and writes
// them only through the item's own setters, so the item sends its usual notifications.
//
//     lxAnchors(button)->setRight(LxAnchorLine(parent, LxAnchorLine::Right));
//     lxAnchors(button)->setRightMargin(8);
//     lxAnchors(background)->setFill(widget);
//
// Misuse (a null or foreign target, mixed axes, too many lines on one axis, an anchor loop) is
// reported as one "Debug: " message (DebugMessage) made of the item's object name and the reason;
// a refused call leaves the anchor set exactly as it was, and a detected loop skips only the
// computation at that depth. A destroyed target is dropped from every line and property that named
// it; the anchored item keeps its geometry. UI thread only.
//
// An item's anchor set is reached through lxAnchors(item) and kept in a table of this library, so
// items need no knowledge of layout; it is destroyed with its item (it watches the item's
// destruction) or by lxClearAnchors.

#include <cstddef>

#include "LxContainers.h"
#include "LxGraphicsItem.h"

// A line of a target item: the item (may be null) and the line code.
struct LxAnchorLine {
    enum Line : unsigned {
        Invalid = 0x00,
        Left = 0x01,
        Right = 0x02,
        Top = 0x04,
        Bottom = 0x08,
        HorizontalCenter = 0x10,
        VerticalCenter = 0x20,
        Baseline = 0x40,
    };
    static constexpr unsigned kHorizontalMask = Left | Right | HorizontalCenter;          // 0x13
    static constexpr unsigned kVerticalMask = Top | Bottom | VerticalCenter | Baseline;  // 0x6C

    LxAnchorLine() = default;
    LxAnchorLine(LxGraphicsItem* target, unsigned line) : item(target), anchorLine(line) {}

    LxGraphicsItem* item = nullptr;
    unsigned anchorLine = Invalid;

    bool operator==(const LxAnchorLine& o) const { return item == o.item && anchorLine == o.anchorLine; }
    bool operator!=(const LxAnchorLine& o) const { return !(*this == o); }
};

class LxAnchors : private LxItemObserver {
public:
    // Lines and margins are kept by index: left, right, top, bottom, vertical centre, horizontal
    // centre, baseline; margin index 7 is the common margin last given to setMargins.
    enum Index { LeftIndex, RightIndex, TopIndex, BottomIndex, VerticalCenterIndex, HorizontalCenterIndex,
                 BaselineIndex, LineCount, CommonMarginIndex = LineCount, MarginCount };

    LxAnchors(const LxAnchors&) = delete;
    LxAnchors& operator=(const LxAnchors&) = delete;
    // Anchor sets live in the memory pool like the items they belong to.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    LxGraphicsItem* item() const { return m_item; }

    // Ties the line `code` (one LxAnchorLine::Line value) of the item to `line`. The same target
    // and line again does nothing, without any check. A code that is not one line does nothing.
    void setAnchor(unsigned code, const LxAnchorLine& line);
    void setLeft(const LxAnchorLine& line) { setAnchor(LxAnchorLine::Left, line); }
    void setRight(const LxAnchorLine& line) { setAnchor(LxAnchorLine::Right, line); }
    void setHorizontalCenter(const LxAnchorLine& line) { setAnchor(LxAnchorLine::HorizontalCenter, line); }
    void setTop(const LxAnchorLine& line) { setAnchor(LxAnchorLine::Top, line); }
    void setBottom(const LxAnchorLine& line) { setAnchor(LxAnchorLine::Bottom, line); }
    void setVerticalCenter(const LxAnchorLine& line) { setAnchor(LxAnchorLine::VerticalCenter, line); }
    // Null clears the property without moving the item. While fill is set, no line moves the item;
    // while centerIn is set, no horizontal or vertical line does.
    void setFill(LxGraphicsItem* item);
    void setCenterIn(LxGraphicsItem* item);

    void setLeftMargin(double value) { setMargin(LeftIndex, value); }
    void setRightMargin(double value) { setMargin(RightIndex, value); }
    void setTopMargin(double value) { setMargin(TopIndex, value); }
    void setBottomMargin(double value) { setMargin(BottomIndex, value); }
    void setVerticalCenterOffset(double value) { setMargin(VerticalCenterIndex, value); }
    void setHorizontalCenterOffset(double value) { setMargin(HorizontalCenterIndex, value); }
    void setBaselineOffset(double value) { setMargin(BaselineIndex, value); }
    // Sets right, left, top and bottom margin (in that order) to m wherever that margin is 0 or
    // still holds the previous common margin, then remembers m as the common margin.
    void setMargins(double m);

    LxAnchorLine left() const { return m_lines[LeftIndex]; }
    LxAnchorLine right() const { return m_lines[RightIndex]; }
    LxAnchorLine top() const { return m_lines[TopIndex]; }
    LxAnchorLine bottom() const { return m_lines[BottomIndex]; }
    LxAnchorLine verticalCenter() const { return m_lines[VerticalCenterIndex]; }
    LxAnchorLine horizontalCenter() const { return m_lines[HorizontalCenterIndex]; }
    LxAnchorLine baseline() const { return m_lines[BaselineIndex]; }
    LxGraphicsItem* fill() const { return m_fill; }
    LxGraphicsItem* centerIn() const { return m_centerIn; }
    double leftMargin() const { return m_margins[LeftIndex]; }
    double rightMargin() const { return m_margins[RightIndex]; }
    double topMargin() const { return m_margins[TopIndex]; }
    double bottomMargin() const { return m_margins[BottomIndex]; }
    double verticalCenterOffset() const { return m_margins[VerticalCenterIndex]; }
    double horizontalCenterOffset() const { return m_margins[HorizontalCenterIndex]; }
    double baselineOffset() const { return m_margins[BaselineIndex]; }
    double margins() const { return m_margins[CommonMarginIndex]; }
    // The line codes that have a target.
    unsigned usedAnchors() const { return m_used; }

private:
    friend LxAnchors* lxAnchors(LxGraphicsItem* item);
    friend void lxClearAnchors(LxGraphicsItem* item);

    explicit LxAnchors(LxGraphicsItem* item);
    ~LxAnchors() override;

    void itemNotify(LxGraphicsItem* item, int kind, const LxVariant& newValue, const LxVariant& oldValue) override;
    void geometryChanged(LxGraphicsItem* watched, const LxRectF& now, const LxRectF& before);
    void targetGone(LxGraphicsItem* target);

    bool isParent(const LxGraphicsItem* target) const;
    bool isSibling(const LxGraphicsItem* target) const;
    bool calcStretch(const LxAnchorLine& edge1, const LxAnchorLine& edge2, double offset1, double offset2,
                     unsigned lineOfParent, double* length) const;
    void updateHorizontalAnchors();
    void updateVerticalAnchors();
    void updateLines(bool horizontal);
    void updateFill();
    void updateCenterIn();
    void setMargin(int index, double value);
    void setTargetProperty(LxGraphicsItem** property, LxGraphicsItem* target);
    void addReference(LxGraphicsItem* target, int index);
    void releaseReference(LxGraphicsItem* target, int index);
    void report(const wchar_t* message) const;

    // The item's own setters, with the notifications they cause for this set ignored: a pass
    // computes size before position, so re-running it would change nothing, but the nested passes
    // would count towards the loop guard and report a loop that is not there.
    template <typename Write>
    void writeItem(Write write)
    {
        ++m_writing;
        write(m_item);
        --m_writing;
    }
    void setItemX(double x) { writeItem([x](LxGraphicsItem* item) { item->setX(x); }); }
    void setItemY(double y) { writeItem([y](LxGraphicsItem* item) { item->setY(y); }); }
    void setItemWidth(double w) { writeItem([w](LxGraphicsItem* item) { item->setWidth(w); }); }
    void setItemHeight(double h) { writeItem([h](LxGraphicsItem* item) { item->setHeight(h); }); }
    void setItemPos(double x, double y) { writeItem([x, y](LxGraphicsItem* item) { item->setPos(x, y); }); }
    void setItemSize(double w, double h) { writeItem([w, h](LxGraphicsItem* item) { item->setSize(w, h); }); }

    LxGraphicsItem* m_item;
    LxGraphicsItem* m_fill = nullptr;
    LxGraphicsItem* m_centerIn = nullptr;
    LxAnchorLine m_lines[LineCount];
    double m_margins[MarginCount] = {};
    unsigned m_used = 0;
    // How many times each computation is active on the stack (0 to 2): the loop guard.
    unsigned char m_horizontalDepth = 0;
    unsigned char m_verticalDepth = 0;
    unsigned char m_fillDepth = 0;
    unsigned char m_centerInDepth = 0;
    int m_writing = 0;
    // Each target with the number of lines, fill and centerIn that name it; watched while listed.
    LxMap<LxGraphicsItem*, int> m_dependencies;
};

// The item's anchor set, created on the first call; it lives until lxClearAnchors or the item's
// destruction. Null for a null item.
LxAnchors* lxAnchors(LxGraphicsItem* item);
// The item's anchor set when it has one; never creates one.
LxAnchors* lxFindAnchors(const LxGraphicsItem* item);
// Destroys the item's anchor set (it stops watching every item); the item keeps its geometry and
// the next lxAnchors call creates a fresh, empty set.
void lxClearAnchors(LxGraphicsItem* item);
