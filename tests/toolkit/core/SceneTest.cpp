// The scene without a window: repaint batching, roles, grabs, lookups and the view's mapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "LxDpi.h"
#include "LxGraphicsSceneIndex.h"
#include "MessagePump.h"
#include "SceneFixture.h"

namespace {

class SceneItemsTest : public SceneTest {
protected:
    // Waits for the scene's next repaint step.
    bool waitForRepaint()
    {
        return pumpUntil([&] { return !scene->updatePending(); }, 5000);
    }
};

}  // namespace

TEST_F(SceneItemsTest, UpdatesWithinOneStepBecomeOneRepaintOfTheirUnion)
{
    LxGraphicsItem* item = probe(L"item", nullptr, 0, 0, 400, 300);
    ASSERT_TRUE(waitForRepaint());
    window.invalidated.clear();

    item->update({10, 10, 20, 20});
    item->update({50, 40, 10, 10});
    EXPECT_TRUE(scene->updatePending());
    EXPECT_TRUE(window.invalidated.empty());  // nothing before the step
    ASSERT_TRUE(waitForRepaint());
    ASSERT_EQ(window.invalidated.size(), 1u);
    EXPECT_EQ(window.invalidated[0], (LxRect{10, 10, 59, 49}));
    EXPECT_EQ(view->updateRegion().size(), 2u);

    // Moving an item repaints where it was and where it is, in the same step.
    window.invalidated.clear();
    LxGraphicsItem* small = probe(L"small", item, 0, 0, 10, 10);
    ASSERT_TRUE(waitForRepaint());
    window.invalidated.clear();
    small->setPos(100, 100);
    small->setPos(200, 100);
    ASSERT_TRUE(waitForRepaint());
    ASSERT_EQ(window.invalidated.size(), 1u);
    EXPECT_EQ(window.invalidated[0], (LxRect{0, 0, 209, 109}));
}

TEST_F(SceneItemsTest, AnUpdateLargerThanTheSceneIsOneFullRepaint)
{
    LxGraphicsItem* item = probe(L"item", nullptr, 0, 0, 200, 100);
    ASSERT_TRUE(waitForRepaint());
    window.invalidated.clear();
    item->update({5, 5, 5, 5});
    scene->update({-50, -50, 500, 500});
    item->update({100, 50, 5, 5});  // ignored: a full repaint is pending
    EXPECT_EQ(scene->dirtyAreas().size(), 0u);
    ASSERT_TRUE(waitForRepaint());
    ASSERT_EQ(window.invalidated.size(), 1u);
    EXPECT_EQ(window.invalidated[0], (LxRect{0, 0, 199, 99}));
    // Items outside a scene repaint nothing.
    LxGraphicsItem loose;
    loose.update();
    EXPECT_FALSE(scene->updatePending());
}

TEST_F(SceneItemsTest, HiddenItemsAskForNoRepaintAndShowingRepaintsTheirSubtree)
{
    LxGraphicsItem* page = probe(L"page", nullptr, 0, 0, 400, 300);
    page->setVisible(false);
    ASSERT_TRUE(waitForRepaint());
    window.invalidated.clear();

    // Built, moved and changed while its page is hidden: nothing to repaint.
    LxGraphicsItem* child = probe(L"child", page, 10, 10, 20, 20);
    child->setPos(50, 60);
    child->update();
    child->update({0, 0, 5, 5});
    EXPECT_FALSE(scene->updatePending());

    // Shown, the page repaints with the child where it is now; hidden, once more where it was.
    page->setVisible(true);
    ASSERT_TRUE(waitForRepaint());
    ASSERT_EQ(window.invalidated.size(), 1u);
    EXPECT_EQ(window.invalidated[0], (LxRect{0, 0, 399, 299}));
    window.invalidated.clear();
    child->setVisible(false);
    ASSERT_TRUE(waitForRepaint());
    ASSERT_EQ(window.invalidated.size(), 1u);
    EXPECT_EQ(window.invalidated[0], (LxRect{50, 60, 69, 79}));
}

TEST_F(SceneItemsTest, RemovingTheFocusItemOrTheGrabberClearsIt)
{
    LxGraphicsItem* root = probe(L"root", nullptr, 0, 0, 100, 100);
    LxGraphicsItem* a = button(L"a", root, 0, 0, 10, 10);
    LxGraphicsItem* b = button(L"b", root, 20, 0, 10, 10);
    scene->setFocusItem(a);
    scene->grabMouse(b, false);
    EXPECT_TRUE(a->hasFocus());
    scene->removeItem(a);
    EXPECT_EQ(scene->focusItem(), nullptr);
    EXPECT_FALSE(scene->hasFocus());
    EXPECT_EQ(a->scene(), nullptr);
    EXPECT_EQ(a->parentItem(), nullptr);  // detached from its parent in the scene
    delete b;
    EXPECT_EQ(scene->mouseGrabberItem(), nullptr);
    EXPECT_EQ(scene->ungrabMouse(b), -1);
    delete a;

    // Hiding the focus item's parent takes focus away too.
    LxGraphicsItem* c = button(L"c", root, 40, 0, 10, 10);
    c->setFocus();
    EXPECT_EQ(scene->focusItem(), c);
    root->setVisible(false);
    EXPECT_EQ(scene->focusItem(), nullptr);
    // Unfocusable, hidden and disabled items count as null.
    root->setVisible(true);
    c->setEnabled(false);
    c->setFocus();
    EXPECT_EQ(scene->focusItem(), nullptr);
}

TEST_F(SceneItemsTest, GrabsStack)
{
    LxGraphicsItem* a = probe(L"a", nullptr, 0, 0, 10, 10);
    LxGraphicsItem* b = probe(L"b", nullptr, 0, 0, 10, 10);
    LxGraphicsItem* c = probe(L"c", nullptr, 0, 0, 10, 10);
    scene->grabMouse(a, true);
    scene->grabMouse(b, false);  // an implicit grab on top is released first
    EXPECT_EQ(scene->grabStack().size(), 1u);
    EXPECT_EQ(scene->mouseGrabberItem(), b);
    scene->grabMouse(c, false);
    scene->grabMouse(a, false);
    EXPECT_EQ(scene->grabStack().size(), 3u);
    EXPECT_EQ(scene->ungrabMouse(c), 0);  // releases a above it too
    EXPECT_EQ(scene->mouseGrabberItem(), b);
    EXPECT_EQ(scene->ungrabMouse(a), -1);

    scene->grabMouse(c, true);
    scene->grabMouse(c, false);  // turns the implicit grab explicit
    scene->releaseImplicitGrab();
    EXPECT_EQ(scene->mouseGrabberItem(), c);
    EXPECT_EQ(scene->lastGrabber(), c);
}

TEST_F(SceneItemsTest, ItemsAtFindsChildrenOutsideTheirParentUnlessItClips)
{
    LxGraphicsItem* parent = probe(L"parent", nullptr, 10, 10, 50, 50);
    LxGraphicsItem* child = probe(L"child", parent, 60, 0, 20, 20);  // at scene (70, 10), outside
    LxGraphicsItem* hidden = probe(L"hidden", nullptr, 0, 0, 200, 200);
    hidden->setVisible(false);
    const LxList<LxGraphicsItem*> outside = scene->itemsAt({75, 15});
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(outside.at(0), child);
    parent->setFlag(LxGraphicsItem::ItemClipsChildrenToShape);
    EXPECT_TRUE(scene->itemsAt({75, 15}).isEmpty());
    const LxList<LxGraphicsItem*> inside = scene->itemsAt({20, 20});
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside.at(0), parent);
    child->setPos(0, 0);
    const LxList<LxGraphicsItem*> both = scene->itemsAt({15, 15});
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both.at(0), child);  // topmost first
    EXPECT_EQ(both.at(1), parent);
}

TEST_F(SceneItemsTest, IndexAgreesWithABruteForceWalkOnRandomTrees)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        std::vector<LxGraphicsItem*> all;
        for (int i = 0; i < 40; ++i) {
            LxGraphicsItem* parent = all.empty() || uniform(0, 4) == 0 ? nullptr : all[uniform(0, int(all.size()) - 1)];
            auto* item = new LxGraphicsItem(parent, parent ? nullptr : scene);
            item->setGeometry(uniform(-20, 100), uniform(-20, 100), uniform(1, 80), uniform(1, 80));
            item->setZValue(uniform(-2, 2));
            item->setVisible(uniform(0, 9) != 0);
            item->setFlag(LxGraphicsItem::ItemClipsChildrenToShape, uniform(0, 5) == 0);
            all.push_back(item);
        }
        // Reparent a few and raise a few after the fact.
        for (int i = 0; i < 5; ++i) {
            LxGraphicsItem* item = all[uniform(0, 39)];
            LxGraphicsItem* parent = all[uniform(0, 39)];
            if (!item->isAncestorOf(parent))
                item->setParentItem(parent);
            all[uniform(0, 39)]->setZValue(uniform(-3, 3));
        }

        // Brute force: paint order is a depth-first walk, each item before its children.
        std::vector<LxGraphicsItem*> paintOrder;
        std::function<void(LxGraphicsItem*)> visit = [&](LxGraphicsItem* item) {
            paintOrder.push_back(item);
            for (LxGraphicsItem* child : item->childItems())
                visit(child);
        };
        for (LxGraphicsItem* root : scene->topLevelItems(0))
            visit(root);
        ASSERT_EQ(paintOrder.size(), all.size());
        const LxList<LxGraphicsItem*> estimate = scene->index()->estimateItems({}, 0);
        EXPECT_TRUE(std::equal(paintOrder.begin(), paintOrder.end(), estimate.begin(), estimate.end()));

        for (int probeIndex = 0; probeIndex < 30; ++probeIndex) {
            const LxPointF point{double(uniform(-20, 180)), double(uniform(-20, 180))};
            std::vector<LxGraphicsItem*> expected;
            for (auto it = paintOrder.rbegin(); it != paintOrder.rend(); ++it) {
                LxGraphicsItem* item = *it;
                bool reachable = item->isVisibleTo(nullptr);
                for (LxGraphicsItem* p = item->parentItem(); reachable && p; p = p->parentItem())
                    if (p->testFlag(LxGraphicsItem::ItemClipsChildrenToShape) && !p->sceneBoundingRect().contains(point))
                        reachable = false;
                if (reachable && item->sceneBoundingRect().contains(point))
                    expected.push_back(item);
            }
            const LxList<LxGraphicsItem*> found = scene->itemsAt(point);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), found.begin(), found.end()))
                << "at " << point.x << ", " << point.y;
        }
        for (LxGraphicsItem* root : scene->topLevelItems(0))
            delete root;
        EXPECT_EQ(static_cast<LxGraphicsSceneLinearIndex*>(scene->index())->size(), 0u);
    }
}

// A scene without a view: the index's estimate for a rectangle holds just the items whose scene
// area meets it, in stacking order, wherever they sit in the tree.
TEST(LxGraphicsSceneIndex, EstimatesHoldTheItemsMeetingTheirRectangle)
{
    LxGraphicsScene scene;
    scene.setFlag(LxGraphicsScene::OwnsTopLevelItems);
    auto* left = new LxGraphicsItem(nullptr, &scene);
    left->setGeometry(0, 0, 40, 40);
    auto* right = new LxGraphicsItem(nullptr, &scene);
    right->setGeometry(100, 0, 40, 40);
    auto* inner = new LxGraphicsItem(left);  // scene area (10, 10, 10, 10)
    inner->setGeometry(10, 10, 10, 10);
    auto* outside = new LxGraphicsItem(left);  // outside its parent: (200, 200, 10, 10)
    outside->setGeometry(200, 200, 10, 10);

    const struct {
        LxRectF rect;
        std::vector<LxGraphicsItem*> bottomFirst;
    } cases[] = {
        {{}, {left, inner, outside, right}},  // no rectangle: every item
        {{0, 0, 5, 5}, {left}},
        {{12, 12, 2, 2}, {left, inner}},
        {{30, 0, 100, 10}, {left, right}},
        {{195, 195, 10, 10}, {outside}},
        {{50, 50, 40, 40}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x << ", " << c.rect.y << ", " << c.rect.width << ", " << c.rect.height);
        const LxList<LxGraphicsItem*> bottomFirst = scene.index()->estimateItems(c.rect, 0);
        EXPECT_TRUE(std::equal(c.bottomFirst.begin(), c.bottomFirst.end(), bottomFirst.begin(), bottomFirst.end()));
        const LxList<LxGraphicsItem*> topFirst = scene.index()->estimateItems(c.rect, 1);
        EXPECT_TRUE(std::equal(c.bottomFirst.rbegin(), c.bottomFirst.rend(), topFirst.begin(), topFirst.end()));
    }
    // The items at a point are the estimate of its pixel.
    const LxList<LxGraphicsItem*> atPoint = scene.index()->items(LxPointF{15, 15});
    ASSERT_EQ(atPoint.size(), 2u);
    EXPECT_EQ(atPoint.at(0), inner);
    EXPECT_EQ(atPoint.at(1), left);
}

TEST_F(SceneItemsTest, ViewScalesTheSceneIntoItsViewportKeepingTheAspect)
{
    view->setSceneRect({0, 0, 200, 100});
    view->setViewportRect({0, 0, 400, 400});
    EXPECT_EQ(view->mapFromScene(LxPointF{100, 50}), (LxPointF{200, 100}));
    EXPECT_EQ(view->mapToScene(LxPointF{200, 100}), (LxPointF{100, 50}));
    EXPECT_FALSE(view->flags() & LxGraphicsView::SceneToViewIdentity);

    // Mouse events land on items through the scaled mapping.
    LxGraphicsItem* item = probe(L"item", nullptr, 50, 25, 20, 10);
    handlerOf(item)->accepts = {LxMouseDbClickEvent::staticClassInfo()};
    EXPECT_TRUE(mouse<LxMouseDbClickEvent>(120, 60));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].itemPos, (LxPointF{10, 5}));

    // Repaint areas are scaled to the window.
    ASSERT_TRUE(pumpUntil([&] { return !scene->updatePending(); }, 5000));
    window.invalidated.clear();
    item->update();
    ASSERT_TRUE(pumpUntil([&] { return !scene->updatePending(); }, 5000));
    ASSERT_EQ(window.invalidated.size(), 1u);
    EXPECT_EQ(window.invalidated[0], (LxRect{100, 50, 139, 69}));
}

TEST_F(SceneItemsTest, ViewScaleForTheDpiTurnsNinetySixDpiUnitsIntoDevicePixels)
{
    // What the system reports, the scale drawn at (0 and too little as 96 DPI, too much as 480),
    // and the item at (40, 20, 32, 12) in device pixels.
    const struct {
        int dpi;
        double scale;
        LxRect device;
    } rows[] = {
        {0, 1.0, {40, 20, 71, 31}},       {72, 1.0, {40, 20, 71, 31}},     {96, 1.0, {40, 20, 71, 31}},
        {120, 1.25, {50, 25, 89, 39}},    {144, 1.5, {60, 30, 107, 47}},   {192, 2.0, {80, 40, 143, 63}},
        {480, 5.0, {200, 100, 359, 159}}, {960, 5.0, {200, 100, 359, 159}},
    };
    LxGraphicsItem* item = probe(L"item", nullptr, 40, 20, 32, 12);
    handlerOf(item)->accepts = {LxMouseDbClickEvent::staticClassInfo()};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.dpi << " DPI");
        view->setScale(lxScaleForDpi(row.dpi));
        EXPECT_EQ(view->scale(), row.scale);
        EXPECT_EQ(view->mapFromScene(item->sceneBoundingRect()).toAlignedRect(), row.device);

        // A click at the device place of the item's point (8, 4) reaches it there.
        log.clear();
        EXPECT_TRUE(mouse<LxMouseDbClickEvent>(lxRound(48 * row.scale), lxRound(24 * row.scale)));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].itemPos, (LxPointF{8, 4}));

        // Its repaint is its device rectangle.
        ASSERT_TRUE(pumpUntil([&] { return !scene->updatePending(); }, 5000));
        window.invalidated.clear();
        item->update();
        ASSERT_TRUE(pumpUntil([&] { return !scene->updatePending(); }, 5000));
        ASSERT_EQ(window.invalidated.size(), 1u);
        EXPECT_EQ(window.invalidated[0], row.device);
    }
}
