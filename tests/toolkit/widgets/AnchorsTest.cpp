/*
 * Checks how LxAnchors places a graphics item by tying its edges, centres or baseline to lines of
 * its parent or of a sibling, or by fill and centerIn, and how that placement follows later
 * changes to the targets or to the item. Most tests build a fresh Family, set anchors through
 * lxAnchors, and compare the item's geometry in parent coordinates with numbers worked from the
 * Family layout. A DebugCapture records the reports the anchors send: placement tests expect none,
 * while misuse and loop tests expect exact texts naming the item. Further tests cover margins,
 * destroyed targets and cleared anchors.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LayoutTestSupport.h"
#include "LxAnchors.h"
#include "LxGraphicsItem.h"

namespace {

using Line = LxAnchorLine;

// A parent at (7, 9) sized 100 x 80 in a root, holding a sibling (50, 20, 30, 40) and the item
// under test (0, 0, 20, 10); a stranger sits beside the parent, so it is neither parent nor
// sibling of the item.
struct Family {
    // Members are initialised in declaration order, so root exists before parent, and parent
    // before sibling and item. Only root is a value; the other items are created with parents and
    // not deleted here.
    LxGraphicsItem root;
    LxGraphicsItem* parent = new LxGraphicsItem(&root);
    LxGraphicsItem* stranger = new LxGraphicsItem(&root);
    LxGraphicsItem* sibling = new LxGraphicsItem(parent);
    LxGraphicsItem* item = new LxGraphicsItem(parent);

    Family()
    {
        parent->setGeometry(7, 9, 100, 80);
        sibling->setGeometry(50, 20, 30, 40);
        item->setGeometry(0, 0, 20, 10);
        stranger->setGeometry(200, 200, 10, 10);
        // These object names appear in the recorded reports, as in report(L"item", ...).
        item->setObjectName(L"item");
        sibling->setObjectName(L"sibling");
    }
    // lxAnchors gives the item's anchor set and creates one when there is none; lxFindAnchors only
    // looks one up, as ClearAndDestroyTheAnchoredItem shows.
    LxAnchors* anchors() { return lxAnchors(item); }
};

// expected is the item's geometry (x, y, width, height) in its parent's coordinates after apply.
struct AnchorCase {
    const char* name;
    std::function<void(Family&)> apply;
    LxRectF expected;
};

TEST(Anchors, LineCombinationsGiveExactRectangles)
{
    // Some cases set the margin before the line and others after it, and both orders must give the
    // same rectangle. With the parent 100 x 80, the sibling at (50, 20, 30, 40) and the item 20 x
    // 10, a right margin of 5 gives x = 100 - 5 - 20 = 75.
    const AnchorCase cases[] = {
        {"left to parent left, margin 10",
         [](Family& f) {
             f.anchors()->setLeftMargin(10);
             f.anchors()->setLeft(Line(f.parent, Line::Left));
         },
         {10, 0, 20, 10}},
        {"right to parent right, margin 5",
         [](Family& f) {
             f.anchors()->setRight(Line(f.parent, Line::Right));
             f.anchors()->setRightMargin(5);
         },
         {75, 0, 20, 10}},
        {"left and right to the parent stretch",
         [](Family& f) {
             f.anchors()->setLeft(Line(f.parent, Line::Left));
             f.anchors()->setRight(Line(f.parent, Line::Right));
             f.anchors()->setLeftMargin(4);
             f.anchors()->setRightMargin(6);
         },
         {4, 0, 90, 10}},
        {"horizontal centre in the parent, offset 3",
         [](Family& f) {
             // The centre 50, minus half width 10, plus offset 3 gives x 43.
             f.anchors()->setHorizontalCenter(Line(f.parent, Line::HorizontalCenter));
             f.anchors()->setHorizontalCenterOffset(3);
         },
         {43, 0, 20, 10}},
        {"left to a sibling's right, right to the parent's right",
         [](Family& f) {
             // The sibling's right edge is at 50 + 30 = 80, and the right edge goes to 100 - 5 =
             // 95, leaving width 15.
             f.anchors()->setLeft(Line(f.sibling, Line::Right));
             f.anchors()->setRight(Line(f.parent, Line::Right));
             f.anchors()->setRightMargin(5);
         },
         {80, 0, 15, 10}},
        {"left to the parent, right to a sibling's left",
         [](Family& f) {
             f.anchors()->setLeftMargin(10);
             f.anchors()->setRightMargin(5);
             f.anchors()->setLeft(Line(f.parent, Line::Left));
             f.anchors()->setRight(Line(f.sibling, Line::Left));
         },
         {10, 0, 35, 10}},
        {"left and horizontal centre stretch to twice the distance",
         [](Family& f) {
             // Left edge 10 with the centre at 50 gives a half width of 40, so width 80.
             f.anchors()->setLeftMargin(10);
             f.anchors()->setLeft(Line(f.parent, Line::Left));
             f.anchors()->setHorizontalCenter(Line(f.parent, Line::HorizontalCenter));
         },
         {10, 0, 80, 10}},
        {"right and horizontal centre stretch to twice the distance",
         [](Family& f) {
             f.anchors()->setRightMargin(10);
             f.anchors()->setRight(Line(f.parent, Line::Right));
             f.anchors()->setHorizontalCenter(Line(f.parent, Line::HorizontalCenter));
         },
         {10, 0, 80, 10}},
        {"left to a sibling's left, margin 2",
         [](Family& f) {
             f.anchors()->setLeftMargin(2);
             f.anchors()->setLeft(Line(f.sibling, Line::Left));
         },
         {52, 0, 20, 10}},
        {"horizontal centre on a sibling's",
         [](Family& f) { f.anchors()->setHorizontalCenter(Line(f.sibling, Line::HorizontalCenter)); },
         {55, 0, 20, 10}},
        {"top and bottom to the parent stretch",
         [](Family& f) {
             f.anchors()->setTop(Line(f.parent, Line::Top));
             f.anchors()->setBottom(Line(f.parent, Line::Bottom));
             f.anchors()->setTopMargin(3);
             f.anchors()->setBottomMargin(7);
         },
         {0, 3, 20, 70}},
        {"vertical centre in the parent, offset -5",
         [](Family& f) {
             // The parent's centre 40, minus half height 5, minus 5 gives y 30.
             f.anchors()->setVerticalCenterOffset(-5);
             f.anchors()->setVerticalCenter(Line(f.parent, Line::VerticalCenter));
         },
         {0, 30, 20, 10}},
        {"bottom to a sibling's top, margin 1",
         [](Family& f) {
             f.anchors()->setBottomMargin(1);
             // The sibling's top 20 less margin 1 puts the bottom at 19, so y is 9.
             f.anchors()->setBottom(Line(f.sibling, Line::Top));
         },
         {0, 9, 20, 10}},
        {"top to a sibling's bottom, bottom to the parent's bottom",
         [](Family& f) {
             f.anchors()->setTop(Line(f.sibling, Line::Bottom));
             f.anchors()->setBottom(Line(f.parent, Line::Bottom));
         },
         {0, 60, 20, 20}},
        {"baseline on a sibling's baseline, offset 2 (items have no baseline: the top)",
         [](Family& f) {
             // The sibling's top 20 stands in for its baseline; plus offset 2, y is 22.
             f.anchors()->setBaselineOffset(2);
             f.anchors()->setAnchor(Line::Baseline, Line(f.sibling, Line::Baseline));
         },
         {0, 22, 20, 10}},
        {"baseline on the parent's top, offset 4",
         [](Family& f) {
             f.anchors()->setAnchor(Line::Baseline, Line(f.parent, Line::Top));
             f.anchors()->setBaselineOffset(4);
         },
         {0, 4, 20, 10}},
        {"all four edges to the parent with common margins 5",
         [](Family& f) {
             f.anchors()->setLeft(Line(f.parent, Line::Left));
             f.anchors()->setRight(Line(f.parent, Line::Right));
             f.anchors()->setTop(Line(f.parent, Line::Top));
             f.anchors()->setBottom(Line(f.parent, Line::Bottom));
             f.anchors()->setMargins(5);
         },
         {5, 5, 90, 70}},
        {"right to a sibling's left, vertical centre on the sibling's",
         [](Family& f) {
             // The sibling's left 50 less width 20 gives x 30; its vertical centre 20 + 20 = 40,
             // less half height 5, gives y 35.
             f.anchors()->setRight(Line(f.sibling, Line::Left));
             f.anchors()->setVerticalCenter(Line(f.sibling, Line::VerticalCenter));
         },
         {30, 35, 20, 10}},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.name);
        DebugCapture debug;
        Family f;
        c.apply(f);
        EXPECT_EQ(f.item->geometry(), c.expected);
        // No case may send a report.
        EXPECT_TRUE(debug.sent().empty());
        // Another pass over unchanged inputs keeps the rectangle.
        f.parent->setPos(0, 0);
        EXPECT_EQ(f.item->geometry(), c.expected);
    }
}

TEST(Anchors, CentringRoundsOddHalvesUp)
{
    struct Case {
        double parentSize, itemSize, expected;
    } cases[] = {
        {100, 5, 47},      // 50 - 3
        {100, 4, 48},      // 50 - 2
        {100, 4.5, 47.75}, // 50 - 2.25
        {101, 5, 48},      // 51 - 3
        {5, 1, 2},         // 3 - 1
        {100, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.itemSize << " in " << c.parentSize);
        Family f;
        f.parent->setSize(c.parentSize, c.parentSize);
        f.item->setSize(c.itemSize, c.itemSize);
        f.anchors()->setHorizontalCenter(Line(f.parent, Line::HorizontalCenter));
        f.anchors()->setVerticalCenter(Line(f.parent, Line::VerticalCenter));
        // The table shows centres and halves ending in .5 rounded up and other fractions kept: 101
        // gives centre 51, a size of 5 gives half 3, and a half of 2.25 stays as it is.
        EXPECT_EQ(f.item->pos(), (LxPointF{c.expected, c.expected}));

        LxGraphicsItem* centred = new LxGraphicsItem(f.parent);
        centred->setSize(c.itemSize, c.itemSize);
        // setCenterIn must place the item exactly as the two centre lines do.
        lxAnchors(centred)->setCenterIn(f.parent);
        EXPECT_EQ(centred->pos(), (LxPointF{c.expected, c.expected}));
    }
}

TEST(Anchors, FollowTheParentTheSiblingAndTheItemItself)
{
    DebugCapture debug;
    Family f;
    LxGraphicsItem* rightAnchored = new LxGraphicsItem(f.parent);
    rightAnchored->setSize(20, 10);
    // The parent is 100 wide, so the right-anchored item sits at 100 - 20 = 80.
    lxAnchors(rightAnchored)->setRight(Line(f.parent, Line::Right));
    f.anchors()->setLeftMargin(10);
    f.anchors()->setLeft(Line(f.parent, Line::Left));

    f.parent->setPos(300, 300);  // coordinates are relative to the parent: nothing moves
    EXPECT_EQ(f.item->geometry(), (LxRectF{10, 0, 20, 10}));
    EXPECT_EQ(rightAnchored->geometry(), (LxRectF{80, 0, 20, 10}));

    f.parent->setSize(150, 80);  // the left edge stays, the right edge follows the width
    EXPECT_EQ(f.item->geometry(), (LxRectF{10, 0, 20, 10}));
    // 150 - 20 = 130.
    EXPECT_EQ(rightAnchored->geometry(), (LxRectF{130, 0, 20, 10}));
    f.parent->setGeometry(0, 0, 120, 60);  // one nested change
    // A whole-geometry change is followed as well: 120 - 20 = 100.
    EXPECT_EQ(rightAnchored->geometry(), (LxRectF{100, 0, 20, 10}));

    rightAnchored->setWidth(50);  // its own size: it stays right-aligned
    // 120 - 50 = 70.
    EXPECT_EQ(rightAnchored->geometry(), (LxRectF{70, 0, 50, 10}));

    // An item between a sibling's right edge and the parent's right edge: moving or resizing the
    // sibling changes both its position and its width in one pass, without a loop report.
    LxGraphicsItem* between = new LxGraphicsItem(f.parent);
    lxAnchors(between)->setLeft(Line(f.sibling, Line::Right));
    lxAnchors(between)->setRight(Line(f.parent, Line::Right));
    // From the sibling's right edge at 80 to the parent's right edge at 120, width 40; height 0,
    // since this item has no size of its own.
    EXPECT_EQ(between->geometry(), (LxRectF{80, 0, 40, 0}));
    f.sibling->setWidth(10);
    // The sibling's right edge becomes 50 + 10 = 60, then 30 + 10 = 40, then 0 + 100 = 100; the
    // width takes up the rest of the 120.
    EXPECT_EQ(between->geometry(), (LxRectF{60, 0, 60, 0}));
    f.sibling->setX(30);
    EXPECT_EQ(between->geometry(), (LxRectF{40, 0, 80, 0}));
    f.sibling->setGeometry(0, 0, 100, 5);
    EXPECT_EQ(between->geometry(), (LxRectF{100, 0, 20, 0}));
    EXPECT_TRUE(debug.sent().empty());
}

TEST(Anchors, FillAndCenterIn)
{
    DebugCapture debug;
    Family f;
    LxAnchors* a = f.anchors();
    a->setFill(f.parent);
    EXPECT_EQ(f.item->geometry(), (LxRectF{0, 0, 100, 80}));
    a->setMargins(4);
    // 100 - 8 = 92 and 80 - 8 = 72.
    EXPECT_EQ(f.item->geometry(), (LxRectF{4, 4, 92, 72}));
    a->setLeftMargin(7);
    EXPECT_EQ(f.item->geometry(), (LxRectF{7, 4, 89, 72}));
    f.parent->setSize(60, 50);
    // Width 60 - 7 - 4 = 49, height 50 - 4 - 4 = 42.
    EXPECT_EQ(f.item->geometry(), (LxRectF{7, 4, 49, 42}));

    // Lines are recorded while fill is set, but move nothing.
    a->setRight(Line(f.sibling, Line::Left));
    // Only the Right bit is set: fill is not counted in usedAnchors.
    EXPECT_EQ(a->usedAnchors(), unsigned(Line::Right));
    EXPECT_EQ(f.item->geometry(), (LxRectF{7, 4, 49, 42}));
    a->setHorizontalCenterOffset(30);  // an offset feeds centerIn only
    EXPECT_EQ(f.item->geometry(), (LxRectF{7, 4, 49, 42}));

    a->setFill(f.sibling);  // a sibling: its position plus the margins
    // The sibling at (50, 20), sized 30 x 40, gives x 50 + 7, y 20 + 4, width 30 - 11 and height
    // 40 - 8.
    EXPECT_EQ(f.item->geometry(), (LxRectF{57, 24, 19, 32}));
    f.sibling->setPos(0, 0);
    EXPECT_EQ(f.item->geometry(), (LxRectF{7, 4, 19, 32}));

    a->setFill(nullptr);  // cleared: the item stays until a line applies again
    EXPECT_EQ(a->fill(), nullptr);
    EXPECT_EQ(f.item->geometry(), (LxRectF{7, 4, 19, 32}));
    f.sibling->setSize(5, 5);  // right edge on the sibling's left edge, margin 4
    // With fill gone, the right line applies: the sibling's left edge 0 minus margin 4 puts the
    // right edge at -4, and the width 19 stays, so x is -23.
    EXPECT_EQ(f.item->geometry(), (LxRectF{-23, 4, 19, 32}));

    // centerIn with the centre offsets; the parent is 60 x 50, the item 20 x 20.
    LxGraphicsItem* centred = new LxGraphicsItem(f.parent);
    centred->setSize(20, 20);
    LxAnchors* c = lxAnchors(centred);
    c->setCenterIn(f.parent);
    // (30 - 10, 25 - 10).
    EXPECT_EQ(centred->geometry(), (LxRectF{20, 15, 20, 20}));
    c->setHorizontalCenterOffset(3);
    c->setVerticalCenterOffset(-2);
    EXPECT_EQ(centred->geometry(), (LxRectF{23, 13, 20, 20}));
    c->setLeft(Line(f.parent, Line::Left));  // recorded, moves nothing
    EXPECT_EQ(centred->geometry(), (LxRectF{23, 13, 20, 20}));
    centred->setSize(10, 10);  // its own size re-centres it
    // (30 - 5 + 3, 25 - 5 - 2).
    EXPECT_EQ(centred->geometry(), (LxRectF{28, 18, 10, 10}));
    f.sibling->setGeometry(10, 10, 31, 31);
    c->setCenterIn(f.sibling);  // 10 + 16 - 5 + 3, 10 + 16 - 5 - 2
    EXPECT_EQ(centred->geometry(), (LxRectF{24, 19, 10, 10}));
    c->setFill(f.parent);  // fill wins over centerIn
    // This item's margins are 0, so fill covers the whole parent, and moving the sibling
    // afterwards no longer moves it.
    EXPECT_EQ(centred->geometry(), (LxRectF{0, 0, 60, 50}));
    f.sibling->setPos(0, 0);
    EXPECT_EQ(centred->geometry(), (LxRectF{0, 0, 60, 50}));
    EXPECT_TRUE(debug.sent().empty());
}

// What an anchor set holds, to show that a refused call changes nothing.
struct AnchorState {
    unsigned used;
    // The seven lines, in the order of the constructor's list; operator== compares them pairwise.
    LxAnchorLine lines[7];
    LxGraphicsItem* fill;
    LxGraphicsItem* centerIn;
    LxRectF geometry;

    explicit AnchorState(LxAnchors* a)
        : used(a->usedAnchors()),
          lines{a->left(), a->right(), a->top(), a->bottom(), a->verticalCenter(), a->horizontalCenter(),
                a->baseline()},
          fill(a->fill()),
          centerIn(a->centerIn()),
          geometry(a->item()->geometry())
    {
    }
    bool operator==(const AnchorState& o) const
    {
        for (int i = 0; i < 7; ++i)
            if (lines[i] != o.lines[i])
                return false;
        return used == o.used && fill == o.fill && centerIn == o.centerIn && geometry == o.geometry;
    }
};

// For each case: a fresh Family, a setUp that must send no report, a snapshot, the misuse, then an
// unchanged snapshot and exactly one report naming "item".
TEST(Anchors, MisuseIsReportedOnceAndChangesNothing)
{
    struct Misuse {
        const char* name;
        std::function<void(Family&)> setUp;
        std::function<void(Family&)> misuse;
        const wchar_t* message;
    };
    const auto nothing = [](Family&) {};
    const Misuse cases[] = {
        {"null target", nothing, [](Family& f) { f.anchors()->setLeft(Line(nullptr, Line::Left)); },
         L"Cannot anchor to a null item."},
        {"horizontal line to a vertical one", nothing,
         [](Family& f) { f.anchors()->setLeft(Line(f.parent, Line::Top)); },
         L"Cannot anchor a horizontal edge to a vertical edge."},
        {"vertical line to a horizontal one", nothing,
         [](Family& f) { f.anchors()->setAnchor(Line::Baseline, Line(f.sibling, Line::HorizontalCenter)); },
         L"Cannot anchor a vertical edge to a horizontal edge."},
        {"line to a stranger", nothing, [](Family& f) { f.anchors()->setTop(Line(f.stranger, Line::Top)); },
         L"Cannot anchor to an item that isn't a parent or sibling."},
        {"line to the root (a grandparent)", nothing,
         [](Family& f) { f.anchors()->setLeft(Line(&f.root, Line::Left)); },
         L"Cannot anchor to an item that isn't a parent or sibling."},
        {"fill a stranger", nothing, [](Family& f) { f.anchors()->setFill(f.stranger); },
         L"Cannot anchor to an item that isn't a parent or sibling."},
        {"centre in a stranger", [](Family& f) { f.anchors()->setCenterIn(f.sibling); },
         [](Family& f) { f.anchors()->setCenterIn(f.stranger); },
         L"Cannot anchor to an item that isn't a parent or sibling."},
        {"line to the item itself", nothing, [](Family& f) { f.anchors()->setRight(Line(f.item, Line::Left)); },
         L"Cannot anchor item to self."},
        {"fill the item itself", [](Family& f) { f.anchors()->setMargins(3); },
         [](Family& f) { f.anchors()->setFill(f.item); }, L"Cannot anchor item to self."},
        {"centre in the item itself", nothing, [](Family& f) { f.anchors()->setCenterIn(f.item); },
         L"Cannot anchor item to self."},
        {"left, right, then horizontal centre",
         [](Family& f) {
             f.anchors()->setLeft(Line(f.parent, Line::Left));
             f.anchors()->setRight(Line(f.sibling, Line::Left));
         },
         [](Family& f) { f.anchors()->setHorizontalCenter(Line(f.parent, Line::HorizontalCenter)); },
         L"Cannot specify left, right, and hcenter anchors."},
        {"horizontal centre, left, then right",
         [](Family& f) {
             // Centre and left are accepted together; the refusal comes only when right makes
             // three horizontal lines.
             f.anchors()->setHorizontalCenter(Line(f.parent, Line::HorizontalCenter));
             f.anchors()->setLeft(Line(f.parent, Line::Left));
         },
         [](Family& f) { f.anchors()->setRight(Line(f.parent, Line::Right)); },
         L"Cannot specify left, right, and hcenter anchors."},
        {"top, bottom, then vertical centre",
         [](Family& f) {
             f.anchors()->setTop(Line(f.parent, Line::Top));
             f.anchors()->setBottom(Line(f.parent, Line::Bottom));
         },
         [](Family& f) { f.anchors()->setVerticalCenter(Line(f.sibling, Line::VerticalCenter)); },
         L"Cannot specify top, bottom, and vcenter anchors."},
        {"top, then baseline", [](Family& f) { f.anchors()->setTop(Line(f.parent, Line::Top)); },
         [](Family& f) { f.anchors()->setAnchor(Line::Baseline, Line(f.sibling, Line::Baseline)); },
         L"Baseline anchor cannot be used in conjunction with top, bottom, or vcenter anchors."},
        {"baseline, then vertical centre",
         [](Family& f) { f.anchors()->setAnchor(Line::Baseline, Line(f.sibling, Line::Top)); },
         [](Family& f) { f.anchors()->setVerticalCenter(Line(f.parent, Line::VerticalCenter)); },
         L"Baseline anchor cannot be used in conjunction with top, bottom, or vcenter anchors."},
    };
    for (const Misuse& c : cases) {
        SCOPED_TRACE(c.name);
        DebugCapture debug;
        Family f;
        c.setUp(f);
        ASSERT_TRUE(debug.sent().empty());
        const AnchorState before(f.anchors());
        c.misuse(f);
        EXPECT_TRUE(AnchorState(f.anchors()) == before);
        ASSERT_EQ(debug.sent().size(), 1u);
        EXPECT_EQ(debug.sent()[0], DebugCapture::report(L"item", c.message));
        // The anchors that were accepted keep working.
        f.parent->setSize(140, 90);
        f.sibling->setGeometry(60, 30, 20, 20);
        EXPECT_EQ(debug.sent().size(), 1u);
    }
}

TEST(Anchors, RefusedCombinationKeepsTheStretch)
{
    DebugCapture debug;
    Family f;
    f.anchors()->setLeft(Line(f.parent, Line::Left));
    f.anchors()->setRight(Line(f.parent, Line::Right));
    f.anchors()->setHorizontalCenter(Line(f.parent, Line::HorizontalCenter));
    EXPECT_EQ(debug.sent().size(), 1u);
    // Only the two accepted lines stay used, and the refused centre line stays the default.
    EXPECT_EQ(f.anchors()->usedAnchors(), unsigned(Line::Left | Line::Right));
    EXPECT_EQ(f.anchors()->horizontalCenter(), LxAnchorLine());
    EXPECT_EQ(f.item->geometry(), (LxRectF{0, 0, 100, 10}));
    f.parent->setWidth(50);
    // The stretch covers 0 to 100 and then follows the new width 50.
    EXPECT_EQ(f.item->geometry(), (LxRectF{0, 0, 50, 10}));
}

TEST(Anchors, TheSameLineAgainDoesNothingEvenWhenNoLongerValid)
{
    DebugCapture debug;
    Family f;
    f.anchors()->setLeft(Line(f.sibling, Line::Right));
    // The sibling's right edge, 50 + 30.
    EXPECT_EQ(f.item->x(), 80);
    f.sibling->setParentItem(f.stranger);  // no longer a sibling
    f.item->setX(5);
    // Setting the very line already held is a no-op: it is not checked against the changed family,
    // not reported and not applied again, so the x of 5 set by hand stays.
    f.anchors()->setLeft(Line(f.sibling, Line::Right));
    EXPECT_TRUE(debug.sent().empty());
    EXPECT_EQ(f.item->x(), 5);
    f.anchors()->setLeft(Line(f.sibling, Line::Left));  // another line is checked
    ASSERT_EQ(debug.sent().size(), 1u);
    EXPECT_EQ(debug.sent()[0], DebugCapture::report(L"item", L"Cannot anchor to an item that isn't a parent or sibling."));
    f.anchors()->setLeft(Line(f.parent, Line::Left));  // a valid new line replaces the old one
    // After the refusal, a valid different line replaces the old one and applies at once.
    EXPECT_EQ(f.item->x(), 0);
    EXPECT_EQ(f.anchors()->left(), Line(f.parent, Line::Left));
}

TEST(Anchors, LoopsAreReportedWithoutEndlessRecursion)
{
    struct Loop {
        const char* name;
        std::function<void(LxGraphicsItem* a, LxGraphicsItem* b)> make;
        const wchar_t* message;
        // Two items whose edges follow each other meet once; two that fill or centre in each other
        // with margins move apart at every pass and meet the guard at several depths.
        bool once;
    };
    const Loop loops[] = {
        {"horizontal",
         [](LxGraphicsItem* a, LxGraphicsItem* b) {
             lxAnchors(a)->setLeft(Line(b, Line::Right));
             lxAnchors(b)->setLeft(Line(a, Line::Right));
         },
         L"Possible anchor loop detected on horizontal anchor.", true},
        {"vertical",
         [](LxGraphicsItem* a, LxGraphicsItem* b) {
             lxAnchors(a)->setTop(Line(b, Line::Bottom));
             lxAnchors(b)->setTop(Line(a, Line::Bottom));
         },
         L"Possible anchor loop detected on vertical anchor.", true},
        {"fill",
         [](LxGraphicsItem* a, LxGraphicsItem* b) {
             lxAnchors(a)->setMargins(1);
             lxAnchors(b)->setMargins(1);
             lxAnchors(a)->setFill(b);
             lxAnchors(b)->setFill(a);
         },
         L"Possible anchor loop detected on fill.", false},
        {"centerIn",
         [](LxGraphicsItem* a, LxGraphicsItem* b) {
             lxAnchors(a)->setHorizontalCenterOffset(1);
             lxAnchors(b)->setHorizontalCenterOffset(1);
             lxAnchors(a)->setCenterIn(b);
             lxAnchors(b)->setCenterIn(a);
         },
         L"Possible anchor loop detected on centerIn.", false},
    };
    for (const Loop& loop : loops) {
        SCOPED_TRACE(loop.name);
        DebugCapture debug;
        LxGraphicsItem parent;
        LxGraphicsItem* a = new LxGraphicsItem(&parent);
        LxGraphicsItem* b = new LxGraphicsItem(&parent);
        a->setObjectName(L"a");
        b->setObjectName(L"b");
        a->setSize(10, 10);
        b->setSize(10, 10);
        loop.make(a, b);
        ASSERT_FALSE(debug.sent().empty());
        // The first report names b, whose setter closes the loop.
        EXPECT_EQ(debug.sent()[0], DebugCapture::report(L"b", loop.message));
        for (const std::wstring& sent : debug.sent())
            EXPECT_TRUE(sent == DebugCapture::report(L"a", loop.message) || sent == DebugCapture::report(L"b", loop.message));
        if (loop.once) {
            EXPECT_EQ(debug.sent().size(), 1u);
        }
        // Every later change meets the loop again, and ends.
        const std::size_t before = debug.sent().size();
        // Moving a after the loop exists meets the loop again and sends at least one more report.
        a->setGeometry(1, 1, 12, 12);
        EXPECT_GT(debug.sent().size(), before);
    }
}

TEST(Anchors, DestroyedTargetIsDroppedAndTheItemStays)
{
    DebugCapture debug;
    Family f;
    LxAnchors* a = f.anchors();
    a->setLeft(Line(f.sibling, Line::Right));
    a->setTop(Line(f.sibling, Line::Bottom));
    a->setBottom(Line(f.parent, Line::Bottom));
    // Left at the sibling's right edge 80, top at its bottom 60 and bottom at the parent's 80, so
    // height 20.
    EXPECT_EQ(f.item->geometry(), (LxRectF{80, 60, 20, 20}));
    a->setCenterIn(f.sibling);
    // centerIn overrides the lines: the sibling's centre (65, 40) less half sizes (10, 10).
    EXPECT_EQ(f.item->geometry(), (LxRectF{55, 30, 20, 20}));
    a->setCenterIn(nullptr);
    // Clearing centerIn leaves the item in place until a line applies again.
    EXPECT_EQ(f.item->geometry(), (LxRectF{55, 30, 20, 20}));
    f.sibling->setSize(10, 20);  // the lines apply again
    // The new sibling right edge is 50 + 10 = 60 and its bottom 20 + 20 = 40; the bottom at 80
    // makes the height 40.
    EXPECT_EQ(f.item->geometry(), (LxRectF{60, 40, 20, 40}));

    delete f.sibling;
    EXPECT_EQ(f.item->geometry(), (LxRectF{60, 40, 20, 40}));
    // Deleting the sibling drops both lines on it, leaving only the Bottom bit; the geometry
    // stays.
    EXPECT_EQ(a->usedAnchors(), unsigned(Line::Bottom));
    EXPECT_EQ(a->left(), LxAnchorLine());
    EXPECT_EQ(a->top(), LxAnchorLine());
    f.parent->setSize(100, 100);  // only the bottom line is left: the item moves down
    // Bottom 100 less height 40.
    EXPECT_EQ(f.item->geometry(), (LxRectF{60, 60, 20, 40}));

    // A fill target that dies leaves the item where it was.
    LxGraphicsItem* target = new LxGraphicsItem(f.parent);
    target->setGeometry(1, 2, 3, 4);
    LxGraphicsItem* filler = new LxGraphicsItem(f.parent);
    lxAnchors(filler)->setFill(target);
    delete target;
    EXPECT_EQ(lxAnchors(filler)->fill(), nullptr);
    EXPECT_EQ(filler->geometry(), (LxRectF{1, 2, 3, 4}));
    EXPECT_TRUE(debug.sent().empty());
}

TEST(Anchors, ClearAndDestroyTheAnchoredItem)
{
    Family f;
    f.anchors()->setRight(Line(f.sibling, Line::Left));
    // 50 - 20 = 30.
    EXPECT_EQ(f.item->x(), 30);
    lxClearAnchors(f.item);
    // lxClearAnchors removes the set entirely; lxFindAnchors does not create one, unlike lxAnchors
    // below.
    EXPECT_EQ(lxFindAnchors(f.item), nullptr);
    f.sibling->setX(0);  // no longer followed
    EXPECT_EQ(f.item->x(), 30);
    LxAnchors* fresh = lxAnchors(f.item);
    EXPECT_EQ(fresh->usedAnchors(), 0u);
    EXPECT_EQ(fresh->right(), LxAnchorLine());

    // An anchored item destroyed before its targets: the targets' later changes reach nobody.
    LxGraphicsItem* doomed = new LxGraphicsItem(f.parent);
    lxAnchors(doomed)->setFill(f.sibling);
    lxAnchors(doomed)->setTop(Line(f.parent, Line::Top));
    delete doomed;
    // The deleted pointer serves only as a lookup key, and no anchor set remains under it.
    EXPECT_EQ(lxFindAnchors(doomed), nullptr);
    // The targets change after their follower is gone; the test expects nothing beyond these calls
    // returning.
    f.sibling->setGeometry(3, 3, 3, 3);
    f.parent->setSize(1, 1);

    // Children anchored to a parent that is destroyed with them.
    LxGraphicsItem* box = new LxGraphicsItem(f.parent);
    LxGraphicsItem* inner = new LxGraphicsItem(box);
    lxAnchors(inner)->setFill(box);
    lxAnchors(box)->setFill(f.parent);
    // box and its child inner are destroyed together while inner fills box and box fills the
    // parent; the parent is then resized.
    delete box;
    f.parent->setSize(50, 50);
}

TEST(Anchors, SetMarginsOnlyReplacesUnsetOrCommonMargins)
{
    Family f;
    LxAnchors* a = f.anchors();
    a->setLeft(Line(f.parent, Line::Left));
    a->setRight(Line(f.parent, Line::Right));
    a->setTop(Line(f.parent, Line::Top));
    a->setBottom(Line(f.parent, Line::Bottom));
    a->setLeftMargin(7);
    // setMargins fills only margins that are unset or hold the old common value, so the explicit 7
    // stays. Width 100 - 7 - 4 = 89, height 80 - 8 = 72.
    a->setMargins(4);
    EXPECT_EQ(a->leftMargin(), 7);
    EXPECT_EQ(a->rightMargin(), 4);
    EXPECT_EQ(a->topMargin(), 4);
    EXPECT_EQ(a->bottomMargin(), 4);
    EXPECT_EQ(a->margins(), 4);
    EXPECT_EQ(f.item->geometry(), (LxRectF{7, 4, 89, 72}));

    a->setMargins(6);  // the three that hold the old common margin follow
    EXPECT_EQ(a->leftMargin(), 7);
    EXPECT_EQ(a->rightMargin(), 6);
    EXPECT_EQ(a->topMargin(), 6);
    EXPECT_EQ(a->bottomMargin(), 6);
    // 100 - 7 - 6 = 87 and 80 - 12 = 68.
    EXPECT_EQ(f.item->geometry(), (LxRectF{7, 6, 87, 68}));

    a->setTopMargin(0);  // a margin set back to 0 takes the next common margin too
    a->setBottomMargin(9);
    // Top at 0 counts as unset and takes 2; right held the common 6 and follows; bottom 9 stays.
    a->setMargins(2);
    EXPECT_EQ(a->leftMargin(), 7);
    EXPECT_EQ(a->rightMargin(), 2);
    EXPECT_EQ(a->topMargin(), 2);
    EXPECT_EQ(a->bottomMargin(), 9);
    // 100 - 7 - 2 = 91 and 80 - 2 - 9 = 69.
    EXPECT_EQ(f.item->geometry(), (LxRectF{7, 2, 91, 69}));
    // setMargins leaves the centre and baseline offsets at 0.
    EXPECT_EQ(a->horizontalCenterOffset(), 0);
    EXPECT_EQ(a->verticalCenterOffset(), 0);
    EXPECT_EQ(a->baselineOffset(), 0);
}

}  // namespace
