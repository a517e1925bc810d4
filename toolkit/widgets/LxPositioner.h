#pragma once
// Positioners: invisible items that line their children up one after another, left to right
// (LxRowPositioner) or top to bottom (LxColumnPositioner), with a fixed spacing, in the order the
// children were added, and take the size of what they hold. A hidden child, or one of zero width
// or height, takes no room and is not moved. Only the coordinate along the direction is written;
// the other one is left to the child (an anchor to the positioner, or its own value).
//
//     auto* row = new LxRowPositioner(titleBar);
//     row->setSpacing(2);
//     new LxPushButton(row); ...           // placed as they are added, shown or resized
//
// A positioner may itself be anchored; its children must not be anchored along its direction
// (nor fill or centre in anything): reportConflictingAnchors says so on the debug channel and
// changes nothing. UI thread only.

#include "LxContainers.h"
#include "LxGraphicsItem.h"

class LxBasePositioner : public LxGraphicsItem {
    LX_DECLARE_CLASS(LxBasePositioner)

public:
    enum Direction { NoDirection = 0, Horizontal = 1, Vertical = 2 };

    // A positioner that positions nothing; LxRowPositioner and LxColumnPositioner do the work.
    explicit LxBasePositioner(LxGraphicsItem* parent = nullptr, LxGraphicsScene* scene = nullptr);
    ~LxBasePositioner() override;

    int direction() const { return m_direction; }
    // Stores the spacing and lays the children out again, even when it is unchanged.
    void setSpacing(double spacing);
    double spacing() const { return m_spacing; }
    // The content size of the last layout pass, which the positioner also takes as its size.
    double implicitWidth() const { return m_implicitWidth; }
    double implicitHeight() const { return m_implicitHeight; }

    // The layout pass. It runs by itself when a child is added, removed, shown, hidden, moved or
    // resized and when the spacing is set; a request while a pass runs is ignored.
    void prePositioning();
    // Reports (once per call) when a positioned child is anchored along the direction, fills or
    // centres in an item, or when that was ever found before; changes nothing.
    virtual void reportConflictingAnchors() {}

    LxVariant itemChange(const LxVariant& value, int change, const LxVariant& newValue) override;

protected:
    LxBasePositioner(int direction, LxGraphicsItem* parent, LxGraphicsScene* scene);

    struct Entry {
        LxGraphicsItem* item = nullptr;
        bool isNew = true;
        bool isVisible = true;
    };
    const LxList<Entry>& positionedItems() const { return m_positioned; }

    // Places the visible children and leaves the size of the content in contentSize.
    virtual void doPositioning(LxSizeF& contentSize);
    // A watched child changed (LxItemObserver kind); the base lays out again.
    virtual void childChanged(LxGraphicsItem* child, int kind);

    // The row's and the column's work, along their direction.
    void placeAlong(bool horizontal, LxSizeF& contentSize);
    void reportConflict(unsigned anchorLines, const wchar_t* message);

private:
    class ChildObserver : public LxItemObserver {
    public:
        explicit ChildObserver(LxBasePositioner* positioner) : LxItemObserver(0x1F), m_positioner(positioner) {}
        void itemNotify(LxGraphicsItem* item, int kind, const LxVariant&, const LxVariant&) override
        {
            m_positioner->childChanged(item, kind);
        }

    private:
        LxBasePositioner* m_positioner;
    };

    // Brings the insertion order and the watched children in line with the current children.
    void syncChildren();
    void forget(LxGraphicsItem* child);

    int m_direction;
    double m_spacing = 0;
    LxList<Entry> m_positioned;
    double m_implicitWidth = 0;
    double m_implicitHeight = 0;
    bool m_doingPositioning = false;
    bool m_anchorConflict = false;
    ChildObserver m_observer{this};
    // The order in which the children were added (the children's sibling indices follow stacking
    // renumbering, so the positioner keeps its own count).
    LxMap<LxGraphicsItem*, unsigned> m_insertion;
    unsigned m_nextInsertion = 0;
};

class LxRowPositioner : public LxBasePositioner {
    LX_DECLARE_CLASS(LxRowPositioner)

public:
    explicit LxRowPositioner(LxGraphicsItem* parent = nullptr, LxGraphicsScene* scene = nullptr);
    void reportConflictingAnchors() override;

protected:
    void doPositioning(LxSizeF& contentSize) override;
};

class LxColumnPositioner : public LxBasePositioner {
    LX_DECLARE_CLASS(LxColumnPositioner)

public:
    explicit LxColumnPositioner(LxGraphicsItem* parent = nullptr, LxGraphicsScene* scene = nullptr);
    void reportConflictingAnchors() override;

protected:
    void doPositioning(LxSizeF& contentSize) override;
};
