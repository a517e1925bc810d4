/*
 * Lays out a positioner's children one after another along x (row) or y (column) with a fixed
 * spacing, then gives the positioner the size of the result. Three paths trigger a pass through
 * prePositioning: setSpacing, children added or removed (itemChange), and observer notices from
 * each positioned child (childChanged). m_insertion gives each child an increasing order number
 * when first seen. prePositioning sorts by that number, rebuilds m_positioned while keeping each
 * child's visibility history, lets the subclass's doPositioning place the children, and adopts the
 * content size. reportConflict logs when a child is anchored along the layout axis.
 */
#include "LxPositioner.h"

#include <algorithm>
#include <vector>

#include "DebugMessage.h"
#include "LxAnchors.h"

LX_DEFINE_CLASS(LxBasePositioner, lxTypeTag("GBPR"), LxGraphicsItem)
LX_DEFINE_CLASS(LxRowPositioner, lxTypeTag("GRPR"), LxBasePositioner)
LX_DEFINE_CLASS(LxColumnPositioner, lxTypeTag("GCPR"), LxBasePositioner)

LxBasePositioner::LxBasePositioner(LxGraphicsItem* parent, LxGraphicsScene* scene)
    : LxBasePositioner(NoDirection, parent, scene)
{
}

LxBasePositioner::LxBasePositioner(int direction, LxGraphicsItem* parent, LxGraphicsScene* scene)
    : LxGraphicsItem(parent, scene), m_direction(direction)
{
    setFlag(ItemHasNoContents);
}

LxBasePositioner::~LxBasePositioner()
{
    // Every watched child stops notifying, so none reaches a destroyed positioner.
    for (const Entry& entry : m_positioned)
        entry.item->removeObserver(&m_observer);
}

void LxBasePositioner::setSpacing(double spacing)
{
    m_spacing = spacing;
    prePositioning();
}

LxVariant LxBasePositioner::itemChange(const LxVariant& value, int change, const LxVariant& newValue)
{
    if (change == ChildAdded || change == ChildRemoved) {
        // Syncing first gives new children their order number before the pass sorts them.
        syncChildren();
        prePositioning();
    }
    return LxGraphicsItem::itemChange(value, change, newValue);
}

void LxBasePositioner::childChanged(LxGraphicsItem* child, int kind)
{
    if (kind == LxItemObserver::Destruction)
        forget(child);
    prePositioning();
}

void LxBasePositioner::syncChildren()
{
    const LxList<LxGraphicsItem*>& children = childItems();
    // Items are collected first and forgotten afterwards, because forget removes entries from
    // m_insertion.
    std::vector<LxGraphicsItem*> gone;
    for (const auto& known : m_insertion)
        if (!children.contains(known.first))
            gone.push_back(known.first);
    for (LxGraphicsItem* child : gone)
        forget(child);
    for (LxGraphicsItem* child : children)
        if (!m_insertion.contains(child))
            m_insertion.insert(child, m_nextInsertion++);
}

// The child may be dying or gone to another parent; it is only compared and told to stop
// notifying (every positioned child is watched, so a watched child is never already destroyed).
void LxBasePositioner::forget(LxGraphicsItem* child)
{
    if (m_positioned.removeIf([child](const Entry& entry) { return entry.item == child; }) != 0)
        child->removeObserver(&m_observer);
    m_insertion.remove(child);
}

void LxBasePositioner::prePositioning()
{
    // Moving children raises notices that call back here; while the guard is up, those nested
    // calls return at once.
    if (m_doingPositioning)
        return;
    m_doingPositioning = true;

    const LxList<LxGraphicsItem*>& current = childItems();
    std::vector<LxGraphicsItem*> children(current.begin(), current.end());
    if (children.size() > 1)
        std::stable_sort(children.begin(), children.end(), [this](LxGraphicsItem* a, LxGraphicsItem* b) {
            // A child without a number gets ~0u, the largest unsigned value, and sorts last;
            // stable_sort keeps such children in childItems order.
            return m_insertion.value(a, ~0u) < m_insertion.value(b, ~0u);
        });

    LxList<Entry> previous;
    previous.swap(m_positioned);
    for (LxGraphicsItem* child : children) {
        if (!child || (child->state() & BeingDestroyed))
            continue;
        // A child takes room only when visible with non-zero width and height; for example, a
        // visible item of width 0 is skipped in placement.
        const bool takesRoom = child->isVisible() && child->width() != 0 && child->height() != 0;
        const auto found = std::find_if(previous.begin(), previous.end(),
                                        [child](const Entry& entry) { return entry.item == child; });
        Entry entry;
        if (found == previous.end()) {
            child->addObserver(&m_observer);
            entry.item = child;
            // A first-seen child keeps isNew at its default.
            entry.isVisible = takesRoom;
        } else {
            entry = *found;
            if (!takesRoom) {
                entry.isVisible = false;
            } else if (entry.isVisible) {
                entry.isNew = false;
            } else {
                entry.isVisible = true;
                entry.isNew = true;
            }
        }
        m_positioned.append(entry);
    }
    // Entries of children that left without a removal notice stop being watched.
    for (const Entry& old : previous)
        if (std::none_of(m_positioned.begin(), m_positioned.end(),
                         [&old](const Entry& entry) { return entry.item == old.item; }))
            old.item->removeObserver(&m_observer);

    LxSizeF contentSize;
    // Placement runs with the guard still up; the guard is lowered before the positioner's own
    // resize.
    doPositioning(contentSize);
    m_doingPositioning = false;

    // A positioner always takes the size of its content.
    m_implicitHeight = contentSize.height;
    setHeight(contentSize.height);
    m_implicitWidth = contentSize.width;
    setWidth(contentSize.width);
}

void LxBasePositioner::doPositioning(LxSizeF&) {}

void LxBasePositioner::placeAlong(bool horizontal, LxSizeF& contentSize)
{
    // A snapshot: the children's notifications may change the list while they are placed.
    const LxList<Entry> entries = m_positioned;
    // Example: a row with children 20 and 30 wide and spacing 10 places them at x 0 and 30; offset
    // ends at 70, so the width is 60.
    double offset = 0;
    bool placed = false;
    for (const Entry& entry : entries) {
        LxGraphicsItem* child = entry.item;
        if (!child || !entry.isVisible)
            continue;
        if (horizontal) {
            // A child is moved only when its position differs, which avoids needless geometry
            // changes and the notices they raise.
            if (child->x() != offset)
                child->setX(offset);
            // The cross-axis extent is that of the largest child.
            contentSize.height = std::max(contentSize.height, child->height());
            offset += child->width();
        } else {
            if (child->y() != offset)
                child->setY(offset);
            contentSize.width = std::max(contentSize.width, child->width());
            offset += child->height();
        }
        offset += m_spacing;
        placed = true;
    }
    // Spacing lies only between children: without any, the content is empty, not -spacing long.
    const double length = placed ? offset - m_spacing : 0;
    (horizontal ? contentSize.width : contentSize.height) = length;
}

void LxBasePositioner::reportConflict(unsigned anchorLines, const wchar_t* message)
{
    for (const Entry& entry : m_positioned) {
        // m_anchorConflict is never reset here: once set, the scan is skipped and the message is
        // written on every later call.
        if (m_anchorConflict)
            break;
        const LxAnchors* anchors = lxFindAnchors(entry.item);
        // A child conflicts when it uses any anchor line in the mask, or fill or centerIn at all.
        if (anchors && ((anchors->usedAnchors() & anchorLines) || anchors->fill() || anchors->centerIn()))
            m_anchorConflict = true;
    }
    if (m_anchorConflict)
        DebugMessage() << objectName().c_str() << message << L"\n";
}

LxRowPositioner::LxRowPositioner(LxGraphicsItem* parent, LxGraphicsScene* scene)
    : LxBasePositioner(Horizontal, parent, scene)
{
}

void LxRowPositioner::doPositioning(LxSizeF& contentSize)
{
    placeAlong(true, contentSize);
}

void LxRowPositioner::reportConflictingAnchors()
{
    reportConflict(LxAnchorLine::kHorizontalMask,
                   L"Cannot specify left, right, horizontalCenter, fill or centerIn anchors for items inside Row");
}

LxColumnPositioner::LxColumnPositioner(LxGraphicsItem* parent, LxGraphicsScene* scene)
    : LxBasePositioner(Vertical, parent, scene)
{
}

void LxColumnPositioner::doPositioning(LxSizeF& contentSize)
{
    placeAlong(false, contentSize);
}

void LxColumnPositioner::reportConflictingAnchors()
{
    reportConflict(LxAnchorLine::kVerticalMask,
                   L"Cannot specify top, bottom, verticalCenter, fill or centerIn anchors for items inside Column");
}
