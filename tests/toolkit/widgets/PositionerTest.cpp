/*
 * Tests for the row and column positioners: children placed one after another with spacing, hidden
 * and zero-sized children skipped, order by insertion, empty content, children anchored across the
 * direction, reports of conflicting anchors, and the class records. Axis maps "along" and "across"
 * onto x and y, so most tests run the same body once as a row and once as a column. ThreeChildren
 * builds the shared starting layout. Each expectation is checked straight after the setter that
 * should change the layout, with no event pumping between them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "LayoutTestSupport.h"
#include "LxAnchors.h"
#include "LxPositioner.h"

namespace {

using Line = LxAnchorLine;

// Rows and columns are the same work along different axes; tests run on both through this.
struct Axis {
    // Passed to SCOPED_TRACE so a failure names the axis it happened on.
    const char* name;
    // True for rows: along is x and length is width. False for columns: along is y and length is
    // height.
    bool horizontal;

    // The positioner is parented to the given item and never deleted by the tests, so it lives as
    // long as that parent.
    LxBasePositioner* make(LxGraphicsItem* parent) const
    {
        if (horizontal)
            return new LxRowPositioner(parent);
        return new LxColumnPositioner(parent);
    }
    double along(const LxGraphicsItem* item) const { return horizontal ? item->x() : item->y(); }
    double across(const LxGraphicsItem* item) const { return horizontal ? item->y() : item->x(); }
    double length(const LxGraphicsItem* item) const { return horizontal ? item->width() : item->height(); }
    double thickness(const LxGraphicsItem* item) const { return horizontal ? item->height() : item->width(); }
    double implicitLength(const LxBasePositioner* p) const
    {
        return horizontal ? p->implicitWidth() : p->implicitHeight();
    }
    double implicitThickness(const LxBasePositioner* p) const
    {
        return horizontal ? p->implicitHeight() : p->implicitWidth();
    }
    // Takes sizes in axis terms. For a column, length becomes the height and thickness the width.
    void resize(LxGraphicsItem* item, double length, double thickness) const
    {
        if (horizontal)
            item->setSize(length, thickness);
        else
            item->setSize(thickness, length);
    }
    void moveAlong(LxGraphicsItem* item, double to) const
    {
        if (horizontal)
            item->setX(to);
        else
            item->setY(to);
    }
    // Parenting the item to the positioner is what hands its placement to the positioner.
    LxGraphicsItem* child(LxBasePositioner* p, double length, double thickness) const
    {
        auto* item = new LxGraphicsItem(p);
        resize(item, length, thickness);
        return item;
    }
};

// Index 0 is the row and index 1 the column; later tests pick one by index.
const Axis kAxes[] = {{"row", true}, {"column", false}};

// Collects the along-axis positions in the order given, so a whole layout compares as one vector.
std::vector<double> alongAll(const Axis& axis, const std::vector<LxGraphicsItem*>& items)
{
    std::vector<double> out;
    for (const LxGraphicsItem* item : items)
        out.push_back(axis.along(item));
    return out;
}

// A positioner with spacing 5 holding children 20, 30 and 40 long and 10, 25 and 15 thick.
struct ThreeChildren {
    LxGraphicsItem root;
    LxBasePositioner* positioner;
    LxGraphicsItem *a, *b, *c;

    // The children are added in the order a, b, c, which is the order they are placed in.
    explicit ThreeChildren(const Axis& axis) : positioner(axis.make(&root))
    {
        positioner->setSpacing(5);
        a = axis.child(positioner, 20, 10);
        b = axis.child(positioner, 30, 25);
        c = axis.child(positioner, 40, 15);
    }
};

TEST(Positioner, PlacesChildrenOneAfterAnotherWithSpacing)
{
    for (const Axis& axis : kAxes) {
        SCOPED_TRACE(axis.name);
        ThreeChildren t(axis);
        LxBasePositioner* p = t.positioner;
        LxGraphicsItem *a = t.a, *b = t.b, *c = t.c;
        // a at 0, b at 20 + 5 = 25, c at 25 + 30 + 5 = 60. The length is 60 + 40 = 100 and the
        // thickness is the largest child's, 25.
        EXPECT_EQ(alongAll(axis, {a, b, c}), (std::vector<double>{0, 25, 60}));
        EXPECT_EQ(axis.length(p), 100);
        EXPECT_EQ(axis.thickness(p), 25);
        EXPECT_EQ(axis.implicitLength(p), 100);
        EXPECT_EQ(axis.implicitThickness(p), 25);

        // The other coordinate is the child's own.
        if (axis.horizontal)
            b->setY(3);
        else
            b->setX(3);
        EXPECT_EQ(axis.across(b), 3);
        EXPECT_EQ(axis.along(b), 25);

        // Without spacing, b sits at 20 and c at 20 + 30 = 50, for a length of 90.
        p->setSpacing(0);
        EXPECT_EQ(alongAll(axis, {a, b, c}), (std::vector<double>{0, 20, 50}));
        EXPECT_EQ(axis.length(p), 90);
        // b becomes 10 long and 40 thick, so c moves to 30, the length drops to 70 and the
        // thickness grows to 40.
        axis.resize(b, 10, 40);
        EXPECT_EQ(alongAll(axis, {a, b, c}), (std::vector<double>{0, 20, 30}));
        EXPECT_EQ(axis.length(p), 70);
        EXPECT_EQ(axis.thickness(p), 40);
        // Moving a child triggers a new layout pass, which puts c back at 30.
        axis.moveAlong(c, 500);  // a child moved away is put back
        EXPECT_EQ(axis.along(c), 30);
    }
}

TEST(Positioner, HiddenAndZeroSizedChildrenTakeNoRoom)
{
    for (const Axis& axis : kAxes) {
        SCOPED_TRACE(axis.name);
        ThreeChildren t(axis);
        LxBasePositioner* p = t.positioner;
        LxGraphicsItem *a = t.a, *b = t.b, *c = t.c;

        b->setVisible(false);
        // c takes b's slot at 20 + 5 = 25, and b keeps its old place. The length is 20 + 5 + 40 =
        // 65 and the thickness is max(10, 15) = 15.
        EXPECT_EQ(alongAll(axis, {a, b, c}), (std::vector<double>{0, 25, 25}));
        EXPECT_EQ(axis.length(p), 65);
        EXPECT_EQ(axis.thickness(p), 15);
        axis.moveAlong(b, 999);  // a hidden child is not moved
        EXPECT_EQ(axis.along(b), 999);
        b->setVisible(true);  // shown again: placed by the next pass
        EXPECT_EQ(alongAll(axis, {a, b, c}), (std::vector<double>{0, 25, 60}));
        EXPECT_EQ(axis.length(p), 100);

        // A zero length counts as hidden, and so does a zero thickness below: c falls back to 25
        // either way.
        axis.resize(b, 0, 25);  // no length
        EXPECT_EQ(axis.along(c), 25);
        EXPECT_EQ(axis.length(p), 65);
        axis.resize(b, 30, 0);  // no thickness
        EXPECT_EQ(axis.along(c), 25);
        EXPECT_EQ(axis.thickness(p), 15);
        axis.resize(b, 30, 25);
        EXPECT_EQ(alongAll(axis, {a, b, c}), (std::vector<double>{0, 25, 60}));

        // Hidden only through the positioner itself: the children still count as visible.
        p->setVisible(false);
        // Layout goes on while the positioner is hidden. a shrinks to 10, so b moves to 15 and c
        // to 15 + 30 + 5 = 50.
        axis.resize(a, 10, 10);
        EXPECT_EQ(alongAll(axis, {a, b, c}), (std::vector<double>{0, 15, 50}));
    }
}

TEST(Positioner, OrdersChildrenByInsertionNotStackingOrPosition)
{
    LxGraphicsItem root;
    LxRowPositioner* row = new LxRowPositioner(&root);
    std::vector<LxGraphicsItem*> items;
    for (int i = 0; i < 3; ++i) {
        auto* item = new LxGraphicsItem(row);
        // The z values are 10, 9 and 8, the reverse of insertion order.
        item->setZValue(10 - i);  // stacked in reverse
        item->setSize(10, 10);
        items.push_back(item);
    }
    LxGraphicsItem *a = items[0], *b = items[1], *c = items[2];
    // Each child is 10 wide and there is no spacing, so they land at 0, 10 and 20.
    EXPECT_EQ(alongAll(kAxes[0], {a, b, c}), (std::vector<double>{0, 10, 20}));
    // Added while the first child is topmost: still last.
    LxGraphicsItem* d = new LxGraphicsItem(row);
    d->setSize(10, 10);
    EXPECT_EQ(alongAll(kAxes[0], {a, b, c, d}), (std::vector<double>{0, 10, 20, 30}));
    // Neither a new z value nor a manual x changes the order or the places.
    a->setZValue(-5);  // restacked: still first
    c->setX(-100);
    EXPECT_EQ(alongAll(kAxes[0], {a, b, c, d}), (std::vector<double>{0, 10, 20, 30}));

    // a stays at 0, c moves to 10 and d to 20, so the row shrinks to 30.
    b->setParentItem(nullptr);  // removed: the rest close up and b is no longer watched
    EXPECT_EQ(alongAll(kAxes[0], {a, c, d}), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(row->width(), 30);
    // b's changes in size and position no longer reach the row, and b keeps the x it was given.
    b->setSize(50, 10);
    b->setX(7);
    EXPECT_EQ(row->width(), 30);
    EXPECT_EQ(b->x(), 7);
    // Appended at the end: 10 + 10 + 10 + 50 gives a width of 80.
    b->setParentItem(row);  // added again: last
    EXPECT_EQ(alongAll(kAxes[0], {a, c, d, b}), (std::vector<double>{0, 10, 20, 30}));
    EXPECT_EQ(row->width(), 80);
}

TEST(Positioner, WithoutVisibleChildrenTheContentIsEmpty)
{
    for (const Axis& axis : kAxes) {
        SCOPED_TRACE(axis.name);
        LxGraphicsItem root;
        LxBasePositioner* p = axis.make(&root);
        p->setSpacing(5);
        // The spacing of 5 adds nothing while there are no children.
        EXPECT_EQ(p->rect(), (LxRectF{0, 0, 0, 0}));
        EXPECT_EQ(axis.implicitLength(p), 0);

        LxGraphicsItem* a = axis.child(p, 20, 10);
        EXPECT_EQ(axis.length(p), 20);
        EXPECT_EQ(axis.thickness(p), 10);
        a->setVisible(false);  // spacing lies between children only: no negative size
        EXPECT_EQ(p->rect(), (LxRectF{0, 0, 0, 0}));
        EXPECT_EQ(axis.implicitLength(p), 0);
        EXPECT_EQ(axis.implicitThickness(p), 0);

        // Setting the spacing to its current value still lays out.
        p->setSize(500, 500);
        // This relayout also drops the 500 x 500 set just before, back to an empty rect.
        p->setSpacing(5);
        EXPECT_EQ(p->rect(), (LxRectF{0, 0, 0, 0}));
        // Deleting the last, hidden child keeps the content empty.
        delete a;
        EXPECT_EQ(p->rect(), (LxRectF{0, 0, 0, 0}));
    }
}

TEST(Positioner, ChildrenAnchoredAcrossTheDirectionFollowThePositioner)
{
    DebugCapture debug;
    LxGraphicsItem root;
    // The root is 200 wide, so anchoring the row's right edge with margin 4 puts that edge at 196.
    root.setSize(200, 100);
    LxRowPositioner* row = new LxRowPositioner(&root);
    row->setSpacing(2);
    lxAnchors(row)->setRight(Line(&root, Line::Right));  // the row itself may be anchored
    lxAnchors(row)->setRightMargin(4);
    LxGraphicsItem* small = new LxGraphicsItem(row);
    small->setSize(10, 10);
    // A vertical centre lies across the row's direction, so it is allowed. small gets y = (30 -
    // 10) / 2 = 10.
    lxAnchors(small)->setVerticalCenter(Line(row, Line::VerticalCenter));
    LxGraphicsItem* tall = new LxGraphicsItem(row);
    tall->setSize(20, 30);
    // Width 10 + 2 + 20 = 32 gives x = 196 - 32 = 164, and the height is the tallest child's, 30.
    EXPECT_EQ(row->geometry(), (LxRectF{164, 0, 32, 30}));
    EXPECT_EQ(small->geometry(), (LxRectF{0, 10, 10, 10}));
    EXPECT_EQ(tall->geometry(), (LxRectF{12, 0, 20, 30}));

    LxGraphicsItem* wide = new LxGraphicsItem(row);
    // Width 10 + 2 + 20 + 2 + 30 = 64 gives x = 196 - 64 = 132. small re-centres at (50 - 10) / 2
    // = 20, and wide sits at 10 + 2 + 20 + 2 = 34.
    wide->setSize(30, 50);  // the row grows to the left and the small child re-centres
    EXPECT_EQ(row->geometry(), (LxRectF{132, 0, 64, 50}));
    EXPECT_EQ(small->geometry(), (LxRectF{0, 20, 10, 10}));
    EXPECT_EQ(wide->geometry(), (LxRectF{34, 0, 30, 50}));

    delete tall;
    // Width 10 + 2 + 30 = 42 gives x = 196 - 42 = 154, and wide moves up to 10 + 2 = 12.
    EXPECT_EQ(row->geometry(), (LxRectF{154, 0, 42, 50}));
    EXPECT_EQ(wide->x(), 12);

    // Only the across-axis anchor is set here, so nothing is reported.
    row->reportConflictingAnchors();
    EXPECT_TRUE(debug.sent().empty());
    delete row;  // its children go with it; the root's later changes reach nobody
    root.setSize(300, 300);
}

TEST(Positioner, ConflictingAnchorsAreReportedAndStaySo)
{
    struct Case {
        const char* name;
        bool row;
        std::function<void(LxGraphicsItem* child, LxGraphicsItem* positioner)> anchor;
        bool conflict;
    } cases[] = {
        {"row, left", true, [](LxGraphicsItem* c, LxGraphicsItem* p) { lxAnchors(c)->setLeft(Line(p, Line::Left)); },
         true},
        {"row, horizontal centre", true,
         [](LxGraphicsItem* c, LxGraphicsItem* p) { lxAnchors(c)->setHorizontalCenter(Line(p, Line::HorizontalCenter)); },
         true},
        {"row, fill", true, [](LxGraphicsItem* c, LxGraphicsItem* p) { lxAnchors(c)->setFill(p); }, true},
        {"row, centerIn", true, [](LxGraphicsItem* c, LxGraphicsItem* p) { lxAnchors(c)->setCenterIn(p); }, true},
        {"row, top and bottom only", true,
         [](LxGraphicsItem* c, LxGraphicsItem* p) {
             lxAnchors(c)->setTop(Line(p, Line::Top));
             lxAnchors(c)->setBottom(Line(p, Line::Bottom));
         },
         false},
        {"column, top", false, [](LxGraphicsItem* c, LxGraphicsItem* p) { lxAnchors(c)->setTop(Line(p, Line::Top)); },
         true},
        {"column, baseline", false,
         [](LxGraphicsItem* c, LxGraphicsItem* p) { lxAnchors(c)->setAnchor(Line::Baseline, Line(p, Line::Top)); },
         true},
        {"column, fill", false, [](LxGraphicsItem* c, LxGraphicsItem* p) { lxAnchors(c)->setFill(p); }, true},
        {"column, right only", false,
         [](LxGraphicsItem* c, LxGraphicsItem* p) { lxAnchors(c)->setRight(Line(p, Line::Right)); }, false},
    };
    // The expected text carries the object name "box", which each case's positioner is given
    // below.
    const std::wstring rowMessage = DebugCapture::report(
        L"box", L"Cannot specify left, right, horizontalCenter, fill or centerIn anchors for items inside Row");
    const std::wstring columnMessage = DebugCapture::report(
        L"box", L"Cannot specify top, bottom, verticalCenter, fill or centerIn anchors for items inside Column");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LxGraphicsItem root;
        // c.row picks the row (index 0) or the column (index 1) from kAxes.
        LxBasePositioner* p = kAxes[c.row ? 0 : 1].make(&root);
        p->setObjectName(L"box");
        LxGraphicsItem* plain = new LxGraphicsItem(p);
        plain->setSize(10, 10);
        LxGraphicsItem* anchored = new LxGraphicsItem(p);
        anchored->setSize(10, 10);
        // The capture is created after the plain setup, so it only sees the anchoring and the
        // report.
        DebugCapture debug;
        c.anchor(anchored, p);
        debug.clear();  // conflicting anchors fight the placement; only the report is looked at
        // These are snapshots that show reporting changes no geometry.
        const LxRectF before[] = {p->geometry(), plain->geometry(), anchored->geometry()};
        p->reportConflictingAnchors();
        EXPECT_EQ(p->geometry(), before[0]);
        EXPECT_EQ(plain->geometry(), before[1]);
        EXPECT_EQ(anchored->geometry(), before[2]);
        if (!c.conflict) {
            EXPECT_TRUE(debug.sent().empty());
            continue;
        }
        // One report call yields exactly one message.
        ASSERT_EQ(debug.sent().size(), 1u);
        EXPECT_EQ(debug.sent()[0], c.row ? rowMessage : columnMessage);
        lxClearAnchors(anchored);  // once found, the conflict stays reported
        // With its anchors gone, the child still gets the same message on the next report, so the
        // reported state is kept.
        p->reportConflictingAnchors();
        ASSERT_EQ(debug.sent().size(), 2u);
        EXPECT_EQ(debug.sent()[1], debug.sent()[0]);
    }
}

TEST(Positioner, ClassRecordsAndTheBasePositioner)
{
    struct Record {
        const wchar_t* name;
        LxTypeId tag;
        int direction;
    } records[] = {
        {L"LxBasePositioner", lxTypeTag("GBPR"), LxBasePositioner::NoDirection},
        {L"LxRowPositioner", lxTypeTag("GRPR"), LxBasePositioner::Horizontal},
        {L"LxColumnPositioner", lxTypeTag("GCPR"), LxBasePositioner::Vertical},
    };
    for (const Record& r : records) {
        // The lookup goes by class name string. create() builds an instance through the record,
        // and lx_cast confirms the type.
        const LxClassInfo* info = LxClassInfo::find(r.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->typeId(), r.tag);
        LxRttiObject* object = info->create();
        auto* positioner = lx_cast<LxBasePositioner>(object);
        ASSERT_NE(positioner, nullptr);
        EXPECT_TRUE(positioner->inherits(LxGraphicsItem::staticClassInfo()));
        EXPECT_EQ(positioner->direction(), r.direction);
        // Every positioner is flagged as drawing no content of its own.
        EXPECT_TRUE(positioner->testFlag(LxGraphicsItem::ItemHasNoContents));
        delete object;
    }
    // The row's record names the base positioner as its base class.
    EXPECT_EQ(LxClassInfo::find(L"LxRowPositioner")->base(), LxBasePositioner::staticClassInfo());

    // The base positions nothing and holds no content.
    LxBasePositioner base;
    // A base positioner with NoDirection leaves the child's geometry as set and keeps its own rect
    // empty, even after a spacing change.
    auto* child = new LxGraphicsItem(&base);
    child->setGeometry(5, 6, 7, 8);
    base.setSpacing(3);
    EXPECT_EQ(child->geometry(), (LxRectF{5, 6, 7, 8}));
    EXPECT_EQ(base.rect(), (LxRectF{0, 0, 0, 0}));
}

}  // namespace
