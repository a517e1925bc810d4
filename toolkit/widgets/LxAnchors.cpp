/*
 * Ties an item's position and size to lines of its parent or siblings, or to a fill or centerIn
 * target, and keeps them tied as those items change. Setters check a request, record a counted
 * reference to the target (watching it on first use) and run the update for the affected axis or
 * property. Geometry and destruction notices from watched items come back through itemNotify,
 * which drops gone targets or reruns fill, centerIn and the axis updates. All writes go through
 * the setItem helpers, which raise m_writing so the item's own notices are ignored.
 * Per-computation depth counters stop re-entry at two, and each set is kept in one static table
 * keyed by its item.
 */
#include "LxAnchors.h"

#include <cmath>

#include "DebugMessage.h"
#include "MemPool.h"

namespace {

// Line code of each line index (index 4 is the vertical centre, 5 the horizontal one).
constexpr unsigned kIndexCode[LxAnchors::LineCount] = {
    LxAnchorLine::Left,           LxAnchorLine::Right,           LxAnchorLine::Top,      LxAnchorLine::Bottom,
    LxAnchorLine::VerticalCenter, LxAnchorLine::HorizontalCenter, LxAnchorLine::Baseline,
};

// Used both to refuse a third vertical line and to refuse baseline together with any of these
// three.
constexpr unsigned kTopBottomVCenter = LxAnchorLine::Top | LxAnchorLine::Bottom | LxAnchorLine::VerticalCenter;

// Fill and centerIn hold a reference to their target but no line bit.
constexpr int kNoLine = -1;

const wchar_t kNullTarget[] = L"Cannot anchor to a null item.";
const wchar_t kHorizontalToVertical[] = L"Cannot anchor a horizontal edge to a vertical edge.";
const wchar_t kVerticalToHorizontal[] = L"Cannot anchor a vertical edge to a horizontal edge.";
const wchar_t kNotParentOrSibling[] = L"Cannot anchor to an item that isn't a parent or sibling.";
const wchar_t kSelf[] = L"Cannot anchor item to self.";
const wchar_t kHorizontalCombination[] = L"Cannot specify left, right, and hcenter anchors.";
const wchar_t kVerticalCombination[] = L"Cannot specify top, bottom, and vcenter anchors.";
const wchar_t kBaselineCombination[] =
    L"Baseline anchor cannot be used in conjunction with top, bottom, or vcenter anchors.";
const wchar_t kHorizontalLoop[] = L"Possible anchor loop detected on horizontal anchor.";
const wchar_t kVerticalLoop[] = L"Possible anchor loop detected on vertical anchor.";
const wchar_t kFillLoop[] = L"Possible anchor loop detected on fill.";
const wchar_t kCenterInLoop[] = L"Possible anchor loop detected on centerIn.";

// Only a code with exactly one line bit matches; Invalid, or a combination such as Left|Right
// (0x03), gives -1, which setAnchor ignores.
int indexOfCode(unsigned code)
{
    for (int i = 0; i < LxAnchors::LineCount; ++i)
        if (kIndexCode[i] == code)
            return i;
    return -1;
}

// Half a length, rounded the way centring needs it: an odd integral part rounds up, so a width of
// 5 has the half 3, 4 the half 2 and 4.5 the half 2.25.
double half(double length)
{
    return std::fmod(std::trunc(length), 2.0) != 0.0 ? (length + 1) * 0.5 : length * 0.5;
}

// Items carry no baseline of their own, so the baseline line is their top edge.
double baselineOf(const LxGraphicsItem*)
{
    // With 0, a baseline anchor places the item's top edge on the target line plus the baseline
    // offset.
    return 0.0;
}

// A line of the item with the item's own origin.
double adjusted(const LxGraphicsItem* item, unsigned line)
{
    // For a parent target this is the line in the child's coordinates, because a child's origin is
    // the parent's top-left corner.
    switch (line) {
    case LxAnchorLine::Left: return 0;
    case LxAnchorLine::Right: return item->width();
    case LxAnchorLine::Top: return 0;
    case LxAnchorLine::Bottom: return item->height();
    case LxAnchorLine::HorizontalCenter: return half(item->width());
    case LxAnchorLine::VerticalCenter: return half(item->height());
    case LxAnchorLine::Baseline: return baselineOf(item);
    default: return 0;
    }
}

// A line of the item in its parent's coordinates.
double position(const LxGraphicsItem* item, unsigned line)
{
    switch (line) {
    case LxAnchorLine::Left:
    case LxAnchorLine::Right:
    case LxAnchorLine::HorizontalCenter: return item->x() + adjusted(item, line);
    case LxAnchorLine::Top:
    case LxAnchorLine::Bottom:
    case LxAnchorLine::VerticalCenter:
    case LxAnchorLine::Baseline: return item->y() + adjusted(item, line);
    default: return 0;
    }
}

double position(const LxAnchorLine& line)
{
    return position(line.item, line.anchorLine);
}

// Sizes of a parent count as unchanged when they differ by rounding noise only.
bool relativelyEqual(double a, double b)
{
    // The tolerance scales with the smaller magnitude, so a size of 0 counts as unchanged only
    // when the other is exactly 0.
    return std::fabs(a - b) <= 1e-12 * std::fmin(std::fabs(a), std::fabs(b));
}

// A function-local static, so the table is built on first use; entries are added by lxAnchors and
// removed by the destructor.
LxMap<const LxGraphicsItem*, LxAnchors*>& anchorTable()
{
    static LxMap<const LxGraphicsItem*, LxAnchors*> table;
    return table;
}

}  // namespace

void* LxAnchors::operator new(std::size_t size) noexcept
{
    return mp_alloc(size);
}

void LxAnchors::operator delete(void* block) noexcept
{
    mp_free(block);
}

// A move of a watched item always arrives as a geometry change as well (after a nested
// setGeometry, once for the whole change), so positions alone are not watched.
LxAnchors::LxAnchors(LxGraphicsItem* item)
    : LxItemObserver(LxItemObserver::Geometry | LxItemObserver::Destruction),
      m_item(item)
{
    m_item->addObserver(this);
}

LxAnchors::~LxAnchors()
{
    // Every target still counted is unwatched before the set is freed, so none can notify a
    // deleted observer.
    for (const auto& dependency : m_dependencies)
        dependency.first->removeObserver(this);
    m_item->removeObserver(this);
    // Removing the entry keeps lxFindAnchors from returning this set after it is deleted.
    anchorTable().remove(m_item);
}

LxAnchors* lxAnchors(LxGraphicsItem* item)
{
    if (!item)
        return nullptr;
    if (LxAnchors* anchors = lxFindAnchors(item))
        return anchors;
    // Only a new set is registered; a second call for the same item returns the stored one.
    LxAnchors* anchors = new LxAnchors(item);
    if (anchors)
        anchorTable().insert(item, anchors);
    return anchors;
}

LxAnchors* lxFindAnchors(const LxGraphicsItem* item)
{
    return anchorTable().value(item, nullptr);
}

void lxClearAnchors(LxGraphicsItem* item)
{
    delete lxFindAnchors(item);
}

// --- notifications

void LxAnchors::itemNotify(LxGraphicsItem* watched, int kind, const LxVariant& newValue, const LxVariant& oldValue)
{
    if (kind == LxItemObserver::Destruction) {
        // The destructor unwatches all targets and unregisters the set, so nothing touches it
        // after this.
        if (watched == m_item)
            delete this;
        else
            targetGone(watched);
        return;
    }
    // Writes made by this set to its own item are skipped; a move made by anyone else reapplies
    // the anchors.
    if (kind != LxItemObserver::Geometry || (watched == m_item && m_writing > 0))
        return;
    geometryChanged(watched, newValue.value<LxRectF>(), oldValue.value<LxRectF>());
}

void LxAnchors::geometryChanged(LxGraphicsItem* watched, const LxRectF& now, const LxRectF& before)
{
    // Anchor coordinates are relative to the parent: only its size matters.
    if (watched == m_item->parentItem() && relativelyEqual(now.width, before.width)
        && relativelyEqual(now.height, before.height))
        return;
    // Both return at once when their property is unset, and updateLines returns while either is
    // set, so only one mode moves the item.
    updateFill();
    updateCenterIn();
    // Each axis reruns only when its position or size changed, so a purely vertical move leaves
    // left and right anchors untouched.
    if (now.x != before.x || now.width != before.width)
        updateHorizontalAnchors();
    if (now.y != before.y || now.height != before.height)
        updateVerticalAnchors();
}

void LxAnchors::targetGone(LxGraphicsItem* target)
{
    // One target may be named by several lines, so every line is checked and its bit in m_used
    // cleared.
    for (int i = 0; i < LineCount; ++i) {
        if (m_lines[i].item == target) {
            m_lines[i] = LxAnchorLine();
            m_used &= ~kIndexCode[i];
        }
    }
    if (m_fill == target)
        m_fill = nullptr;
    if (m_centerIn == target)
        m_centerIn = nullptr;
    // The entry is removed outright whatever its count, since no line or property names the target
    // any more.
    m_dependencies.remove(target);
    target->removeObserver(this);
}

// --- setters

void LxAnchors::setAnchor(unsigned code, const LxAnchorLine& line)
{
    const int index = indexOfCode(code);
    // An identical line returns before any check, so repeating a call neither reports nor
    // recomputes.
    if (index < 0 || m_lines[index] == line)
        return;
    const bool horizontal = (code & LxAnchorLine::kHorizontalMask) != 0;
    if (!line.item)
        return report(kNullTarget);
    if (horizontal && (line.anchorLine & LxAnchorLine::kVerticalMask))
        return report(kHorizontalToVertical);
    if (!horizontal && (line.anchorLine & LxAnchorLine::kHorizontalMask))
        return report(kVerticalToHorizontal);
    // A target is accepted only when it is the parent or shares the parent; the self check follows
    // because the item is its own sibling by that test.
    if (!isParent(line.item) && !isSibling(line.item))
        return report(kNotParentOrSibling);
    if (line.item == m_item)
        return report(kSelf);

    // The union with the new code is checked, so with left and right set, adding hcenter gives
    // 0x13 and is refused before anything changes.
    const unsigned used = m_used | code;
    if (horizontal && (used & LxAnchorLine::kHorizontalMask) == LxAnchorLine::kHorizontalMask)
        return report(kHorizontalCombination);
    if (!horizontal && (used & kTopBottomVCenter) == kTopBottomVCenter)
        return report(kVerticalCombination);
    // Baseline is refused with any of top, bottom or vcenter, in either order of setting.
    if (!horizontal && (used & LxAnchorLine::Baseline) && (used & kTopBottomVCenter))
        return report(kBaselineCombination);

    // The old target is released before the new one is counted, keeping each dependency count
    // equal to the lines naming it.
    if (m_lines[index].item)
        releaseReference(m_lines[index].item, index);
    m_lines[index] = line;
    addReference(line.item, index);
    if (horizontal)
        updateHorizontalAnchors();
    else
        updateVerticalAnchors();
}

void LxAnchors::setFill(LxGraphicsItem* target)
{
    setTargetProperty(&m_fill, target);
}

void LxAnchors::setCenterIn(LxGraphicsItem* target)
{
    setTargetProperty(&m_centerIn, target);
}

void LxAnchors::setTargetProperty(LxGraphicsItem** property, LxGraphicsItem* target)
{
    if (target == *property)
        return;
    if (!target) {
        // Releasing with kNoLine leaves m_used alone, since fill and centerIn own no line bit; the
        // item stays where it is.
        releaseReference(*property, kNoLine);
        *property = nullptr;
        return;
    }
    if (!isParent(target) && !isSibling(target))
        return report(kNotParentOrSibling);
    // An item that fills or centres in itself would shrink by its margins on every change.
    if (target == m_item)
        return report(kSelf);
    // The old target is released only after every check passes, so a refused call changes nothing.
    if (*property)
        releaseReference(*property, kNoLine);
    *property = target;
    addReference(target, kNoLine);
    if (property == &m_fill)
        updateFill();
    else
        updateCenterIn();
}

void LxAnchors::setMargin(int index, double value)
{
    // An unchanged margin returns early, which also keeps setMargins from recomputing margins it
    // leaves as they are.
    if (m_margins[index] == value)
        return;
    m_margins[index] = value;
    const bool centreOffset = index == HorizontalCenterIndex || index == VerticalCenterIndex;
    // Centre offsets feed centerIn and the other margins feed fill; otherwise left, right and
    // hcenter go to the horizontal pass and the rest to the vertical one.
    if (centreOffset && m_centerIn)
        return updateCenterIn();
    if (!centreOffset && m_fill)
        return updateFill();
    if (index == LeftIndex || index == RightIndex || index == HorizontalCenterIndex)
        updateHorizontalAnchors();
    else
        updateVerticalAnchors();
}

void LxAnchors::setMargins(double m)
{
    const double old = m_margins[CommonMarginIndex];
    if (m == old)
        return;
    // A margin the caller set to something else is kept; for example with old 4, right 4 and left
    // 10, setMargins(6) changes right to 6 and leaves left at 10.
    for (int index : {RightIndex, LeftIndex, TopIndex, BottomIndex})
        if (m_margins[index] == 0 || m_margins[index] == old)
            setMargin(index, m);
    m_margins[CommonMarginIndex] = m;
}

// --- references

void LxAnchors::addReference(LxGraphicsItem* target, int index)
{
    if (index != kNoLine)
        m_used |= kIndexCode[index];
    // The count makes a target watched once however many lines, fill and centerIn name it.
    const int count = m_dependencies.value(target, 0) + 1;
    m_dependencies.insert(target, count);
    // The item itself is watched from the constructor, so it is never added a second time.
    if (count == 1 && target != m_item)
        target->addObserver(this);
}

void LxAnchors::releaseReference(LxGraphicsItem* target, int index)
{
    if (index != kNoLine)
        m_used &= ~kIndexCode[index];
    if (!target)
        return;
    const int count = m_dependencies.value(target, 0);
    // Only the last reference removes the entry and stops watching the target.
    if (count > 1) {
        m_dependencies.insert(target, count - 1);
        return;
    }
    m_dependencies.remove(target);
    if (target != m_item)
        target->removeObserver(this);
}

// --- computations

bool LxAnchors::isParent(const LxGraphicsItem* target) const
{
    return target && target == m_item->parentItem();
}

bool LxAnchors::isSibling(const LxGraphicsItem* target) const
{
    return target && target->parentItem() == m_item->parentItem();
}

bool LxAnchors::calcStretch(const LxAnchorLine& edge1, const LxAnchorLine& edge2, double offset1, double offset2,
                            unsigned lineOfParent, double* length) const
{
    // Items are compared in the parent's coordinates; a sibling line is shifted by the parent's
    // low line when the other line belongs to the parent.
    const bool parent1 = isParent(edge1.item), parent2 = isParent(edge2.item);
    const bool sibling1 = isSibling(edge1.item), sibling2 = isSibling(edge2.item);
    // Example with parent at x 10 width 200, sibling right at 70, left margin 5 and right margin
    // 5: (210 - 5) - (10 + 70 + 5) = 120, from 75 to 195 inside the parent.
    if ((parent1 && parent2) || (sibling1 && sibling2))
        *length = (position(edge2) + offset2) - (position(edge1) + offset1);
    else if (parent2 && sibling1)
        *length = (position(edge2) + offset2) - (position(m_item->parentItem(), lineOfParent) + position(edge1) + offset1);
    else if (sibling2 && parent1)
        *length = (position(m_item->parentItem(), lineOfParent) + position(edge2) + offset2) - (position(edge1) + offset1);
    else
        return false;
    return true;
}

void LxAnchors::updateHorizontalAnchors()
{
    updateLines(true);
}

void LxAnchors::updateVerticalAnchors()
{
    updateLines(false);
}

// The lines of one axis: left, right and horizontal centre with x and width, or top, bottom,
// vertical centre and baseline with y and height. A low edge with the high edge or the centre
// stretches the item first; then the item is placed by the first used line of low, high, centre
// and baseline.
void LxAnchors::updateLines(bool horizontal)
{
    if (m_fill || m_centerIn)
        return;
    unsigned char& depth = horizontal ? m_horizontalDepth : m_verticalDepth;
    // Depth 2 means one nested rerun is already active, for instance through another set reacting
    // to this item; a third is cut off and reported.
    if (depth == 2)
        return report(horizontal ? kHorizontalLoop : kVerticalLoop);
    ++depth;

    const int lowIndex = horizontal ? LeftIndex : TopIndex;
    const int highIndex = horizontal ? RightIndex : BottomIndex;
    const int centreIndex = horizontal ? HorizontalCenterIndex : VerticalCenterIndex;
    const unsigned lineOfParent = horizontal ? LxAnchorLine::Left : LxAnchorLine::Top;
    const LxAnchorLine& low = m_lines[lowIndex];
    const LxAnchorLine& high = m_lines[highIndex];
    const LxAnchorLine& centre = m_lines[centreIndex];
    const double* margin = m_margins;
    const auto used = [this](int index) { return (m_used & kIndexCode[index]) != 0; };
    const auto length = [this, horizontal] { return horizontal ? m_item->width() : m_item->height(); };
    const auto setLength = [this, horizontal](double value) {
        if (horizontal)
            setItemWidth(value);
        else
            setItemHeight(value);
    };
    // Puts the item's low edge at the line plus offset.
    const auto place = [this, horizontal](const LxAnchorLine& line, double offset) {
        double at;
        // For the parent the line is taken relative to its own origin, for a sibling in the shared
        // parent coordinates.
        if (isParent(line.item))
            at = adjusted(line.item, line.anchorLine) + offset;
        else if (isSibling(line.item))
            at = position(line) + offset;
        else
            return;
        if (horizontal)
            setItemX(at);
        else
            setItemY(at);
    };

    double stretch = 0;
    if (used(lowIndex)) {
        bool stretched = false;
        if (used(highIndex)) {
            stretched = calcStretch(low, high, margin[lowIndex], -margin[highIndex], lineOfParent, &stretch);
        } else if (used(centreIndex)) {
            stretched = calcStretch(low, centre, margin[lowIndex], margin[centreIndex], lineOfParent, &stretch);
            // The low-to-centre distance is half the length; parent left with margin 0 and parent
            // hcenter of width 200 give 100, doubled to 200.
            stretch *= 2;
        }
        if (stretched)
            setLength(stretch);
        // Size is set before position so placement uses the new length.
        place(low, margin[lowIndex]);
    } else if (used(highIndex)) {
        if (used(centreIndex)
            && calcStretch(centre, high, margin[centreIndex], -margin[highIndex], lineOfParent, &stretch))
            setLength(stretch * 2);
        // The low edge goes a length and a margin before the line; parent width 200, item width 50
        // and right margin 8 give x 142.
        place(high, -length() - margin[highIndex]);
    } else if (used(centreIndex)) {
        // The item is centred with the same rounding as the target line, so width 5 on a centre
        // line at 100 puts x at 97.
        place(centre, -half(length()) + margin[centreIndex]);
    } else if (!horizontal && used(BaselineIndex)) {
        place(m_lines[BaselineIndex], -baselineOf(m_item) + margin[BaselineIndex]);
    }
    --depth;
}

void LxAnchors::updateFill()
{
    if (!m_fill)
        return;
    if (m_fillDepth == 2)
        return report(kFillLoop);
    ++m_fillDepth;
    const double* margin = m_margins;
    // A parent's origin is the child's zero, so only the margins place the item; a sibling adds
    // its own position.
    if (isParent(m_fill))
        setItemPos(margin[LeftIndex], margin[TopIndex]);
    else if (isSibling(m_fill))
        setItemPos(m_fill->x() + margin[LeftIndex], m_fill->y() + margin[TopIndex]);
    // Size follows even when the target is neither parent nor sibling; width 100 with left and
    // right margins 10 gives 80.
    setItemSize(m_fill->width() - margin[LeftIndex] - margin[RightIndex],
                m_fill->height() - margin[TopIndex] - margin[BottomIndex]);
    --m_fillDepth;
}

void LxAnchors::updateCenterIn()
{
    if (!m_centerIn || m_fill)
        return;
    if (m_centerInDepth == 2)
        return report(kCenterInLoop);
    ++m_centerInDepth;
    const LxGraphicsItem* c = m_centerIn;
    // For a parent of width 100 and an item of width 30 with no offset, dx is 50 - 15 = 35.
    const double dx = half(c->width()) - half(m_item->width()) + m_margins[HorizontalCenterIndex];
    const double dy = half(c->height()) - half(m_item->height()) + m_margins[VerticalCenterIndex];
    if (isParent(c))
        setItemPos(dx, dy);
    else if (isSibling(c))
        setItemPos(c->x() + dx, c->y() + dy);
    --m_centerInDepth;
}

void LxAnchors::report(const wchar_t* message) const
{
    // One message with the item's object name and the reason, ended by a newline.
    DebugMessage() << m_item->objectName().c_str() << message << L"\n";
}
