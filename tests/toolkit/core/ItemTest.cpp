/*
 * Checks LxGraphicsItem and its subclasses: geometry and mapping between item, parent and scene
 * coordinates, stacking by z and then by insertion order, opacity, visibility and enabled state
 * down the tree, observers, properties and flags, and what the pixmap, nine-patch, text and frame
 * items draw. RecordingObserver stores every notification it gets so that tests can count them by
 * kind. Drawing goes through lxPaintItemTree or lxDrawItem into an LxOffscreenLayer whose pixels
 * are read back. The last tests cover animated frame items driven by the shared LxItemCountdown,
 * and LxApplication emptying the image cache and assigns when it is destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "DrawingFixture.h"
#include "LxApplication.h"
#include "LxAssignLib.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsRectItem.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxItemTreePainter.h"
#include "LxPainter.h"
#include "LxResourceLib.h"
#include "LxWidgetItem.h"
#include "MessagePump.h"

namespace {

class ItemTest : public DrawingTest {};

// One itemNotify call: the kind bit, then the value after and the value before the change.
struct Notification {
    int kind;
    LxVariant newValue, oldValue;
};

class RecordingObserver : public LxItemObserver {
public:
    // The mask selects which notification kinds this observer takes.
    explicit RecordingObserver(int mask) : LxItemObserver(mask) {}
    void attached(LxGraphicsItem*) override { ++attachments; }
    void itemNotify(LxGraphicsItem*, int kind, const LxVariant& n, const LxVariant& o) override
    {
        seen.push_back({kind, n, o});
    }
    int count(int kind) const
    {
        int n = 0;
        for (const Notification& s : seen)
            n += s.kind == kind;
        return n;
    }
    std::vector<Notification> seen;
    int attachments = 0;
};

// Opaque pure colours, so a read pixel shows which rectangle ended on top.
const LxColor kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

}  // namespace

TEST_F(ItemTest, GeometryAndCoordinateMapping)
{
    LxGraphicsItem root;
    auto* child = new LxGraphicsItem(&root);
    auto* grandchild = new LxGraphicsItem(child);
    RecordingObserver observer(LxItemObserver::Geometry | LxItemObserver::Position);
    child->addObserver(&observer);
    // Adding the observer calls attached once.
    EXPECT_EQ(observer.attachments, 1);

    root.setPos(5, 5);
    // Setting position and size together sends one Position and one Geometry notice, the Geometry
    // one last, with the new rect and the old empty one.
    child->setGeometry(10, 20, 100, 50);
    EXPECT_EQ(child->pos(), (LxPointF{10, 20}));
    EXPECT_EQ(child->rect(), (LxRectF{0, 0, 100, 50}));
    EXPECT_EQ(child->geometry(), (LxRectF{10, 20, 100, 50}));
    EXPECT_EQ(observer.count(LxItemObserver::Geometry), 1);
    EXPECT_EQ(observer.count(LxItemObserver::Position), 1);
    EXPECT_EQ(observer.seen.back().kind, LxItemObserver::Geometry);
    EXPECT_EQ(observer.seen.back().newValue.value<LxRectF>(), (LxRectF{10, 20, 100, 50}));
    EXPECT_EQ(observer.seen.back().oldValue.value<LxRectF>(), (LxRectF{0, 0, 0, 0}));

    child->setGeometry(10, 20, 100, 50);  // unchanged: no notification
    EXPECT_EQ(observer.seen.size(), 2u);

    grandchild->setPos(1, 2);
    grandchild->setSize(4, 4);
    // The scene point is the sum of the offsets down the chain: (5, 5) + (10, 20) + (1, 2) = (16,
    // 27); mapFromScene undoes it.
    EXPECT_EQ(grandchild->mapToScene(LxPointF{0, 0}), (LxPointF{16, 27}));
    EXPECT_EQ(grandchild->mapFromScene(LxPointF{16, 27}), (LxPointF{0, 0}));
    EXPECT_EQ(grandchild->sceneBoundingRect(), (LxRectF{16, 27, 4, 4}));
    // mapToParent adds only the child's own offset: (1, 1) + (10, 20) = (11, 21).
    EXPECT_EQ(child->mapToParent(LxPointF{1, 1}), (LxPointF{11, 21}));
    root.setPos(0, 0);  // the scene transforms below follow
    // With the root at the origin, (10, 20) + (1, 2) = (11, 22): moving the root changes the
    // grandchild's scene position at once.
    EXPECT_EQ(grandchild->mapToScene(LxPointF{0, 0}), (LxPointF{11, 22}));
    // The root's children rect is the child's geometry in root coordinates; the 4 by 4 grandchild
    // at (1, 2) lies inside it and adds nothing.
    EXPECT_EQ(root.childrenBoundingRect(), (LxRectF{10, 20, 100, 50}));

    // Depth counts the steps up to the root, so the grandchild is at 2.
    EXPECT_EQ(grandchild->depth(), 2);
    EXPECT_EQ(grandchild->topLevelItem(), &root);
    EXPECT_TRUE(root.isAncestorOf(grandchild));
    EXPECT_FALSE(grandchild->isAncestorOf(&root));
    LxGraphicsItem other;
    EXPECT_EQ(grandchild->commonAncestor(child), child);
    // Items in separate trees have no common ancestor.
    EXPECT_EQ(grandchild->commonAncestor(&other), nullptr);
    // The serial is an id that itemById maps back to the live item.
    EXPECT_EQ(LxGraphicsItem::itemById(grandchild->serial()), grandchild);
    // The observer is a local destroyed before root, so it is taken off the child first.
    child->removeObserver(&observer);
}

TEST_F(ItemTest, StackingFollowsZThenInsertionOrder)
{
    LxGraphicsRectItem root;
    root.setSize(30, 10);
    root.setColor({0, 0, 0, 0});
    LxGraphicsRectItem* items[3];
    const LxColor colours[3] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        items[i] = new LxGraphicsRectItem(&root);
        // Widths 10, 20 and 30 from x 0: x 5 lies under all three, x 15 under green and blue, x 25
        // under blue alone.
        items[i]->setGeometry(0, 0, 10 + 10 * i, 10);  // each overlaps the ones before it
        items[i]->setColor(colours[i]);
    }
    EXPECT_EQ(root.childItems().at(2), items[2]);
    items[0]->setParentItem(&root);  // same parent: nothing changes
    EXPECT_EQ(items[0]->siblingIndex(), 0);

    LxOffscreenLayer before(30, 10);
    {
        LxPainter painter(before);
        lxPaintItemTree(painter, root);
    }
    EXPECT_TRUE(colorNear(before.pixel(5, 5), kBlue));  // the last child is topmost

    // A higher z puts red at the end of the child list, while green and blue keep their insertion
    // order before it.
    items[0]->setZValue(1);
    EXPECT_EQ(root.childItems().at(2), items[0]);
    EXPECT_EQ(root.childItems().at(0), items[1]);
    LxOffscreenLayer after(30, 10);
    {
        LxPainter painter(after);
        lxPaintItemTree(painter, root);
    }
    // Red is now on top at x 5; at x 15 blue still covers green.
    EXPECT_TRUE(colorNear(after.pixel(5, 5), kRed));
    EXPECT_TRUE(colorNear(after.pixel(15, 5), kBlue));
    EXPECT_TRUE(colorNear(after.pixel(25, 5), kBlue));
}

TEST_F(ItemTest, OpacityMultipliesDownTheTreeAndInvisibleItemsVanish)
{
    LxGraphicsItem root;
    root.setOpacity(0.5);
    auto* middle = new LxGraphicsItem(&root);
    middle->setOpacity(0.5);
    auto* leaf = new LxGraphicsRectItem(middle);
    leaf->setGeometry(0, 0, 10, 10);
    leaf->setColor({255, 255, 255, 255});
    auto* hidden = new LxGraphicsRectItem(middle);
    hidden->setGeometry(10, 0, 10, 10);
    hidden->setVisible(false);
    auto* underHidden = new LxGraphicsRectItem(hidden);
    underHidden->setGeometry(0, 0, 5, 5);

    // 0.5 times 0.5 down the chain gives 0.25, and 0.25 of 255 is about 64, the painted white
    // pixel's alpha within 3.
    EXPECT_DOUBLE_EQ(leaf->effectiveOpacity(), 0.25);
    LxOffscreenLayer layer(20, 10);
    LxPainter painter(layer);
    lxPaintItemTree(painter, root);
    EXPECT_TRUE(colorNear(layer.pixel(5, 5), {255, 255, 255, 64}, 3));
    // The hidden rect and its child, which would cover x 10 to 15 and y 0 to 5, paint nothing.
    EXPECT_EQ(layer.pixel(12, 2).a, 0);
    // The tree painter leaves the painter's opacity back at 1 when done.
    EXPECT_DOUBLE_EQ(painter.opacity(), 1.0);

    // Measured up to the root, the hidden parent makes the item invisible; measured up to the
    // hidden item itself, or by its own flag alone, it is visible.
    EXPECT_FALSE(underHidden->isVisibleTo(nullptr));
    EXPECT_TRUE(underHidden->isVisibleTo(hidden));
    EXPECT_TRUE(underHidden->isVisible());
}

TEST_F(ItemTest, GroupOpacityFadesOverlappingChildrenWithoutSeams)
{
    LxGraphicsItem group;
    group.setOpacity(0.5);
    for (int i = 0; i < 2; ++i) {
        auto* child = new LxGraphicsRectItem(&group);
        child->setGeometry(i * 10, 0, 20, 10);  // the two overlap from x 10 to 20
        child->setColor({255, 255, 255, 255});
    }
    LxOffscreenLayer layer(30, 10);
    {
        LxPainter painter(layer);
        lxPaintItemTree(painter, group);
    }
    // One picture faded once: the overlap is no denser than either child alone.
    EXPECT_TRUE(colorNear(layer.pixel(5, 5), {255, 255, 255, 128}, 3));
    // Both children cover x 15, yet the alpha stays 128, where fading each child on its own would
    // stack to about 192.
    EXPECT_TRUE(colorNear(layer.pixel(15, 5), {255, 255, 255, 128}, 3));
    EXPECT_TRUE(colorNear(layer.pixel(25, 5), {255, 255, 255, 128}, 3));
}

TEST_F(ItemTest, EnabledStateIsInherited)
{
    LxGraphicsItem root;
    auto* child = new LxGraphicsItem(&root);
    root.setEnabled(false);
    // isEnabled reports the item's own flag; isEffectivelyEnabled also takes the disabled parent
    // into account.
    EXPECT_TRUE(child->isEnabled());
    EXPECT_FALSE(child->isEffectivelyEnabled());
    root.setEnabled(true);
    EXPECT_TRUE(child->isEffectivelyEnabled());
}

TEST_F(ItemTest, PropertiesAndObserversAreToldOncePerChange)
{
    LxGraphicsItem item;
    RecordingObserver observer(LxItemObserver::Visibility | LxItemObserver::Destruction);
    item.addObserver(&observer);
    item.addObserver(&observer);  // once only
    item.setVisible(false);
    // Setting false again changes nothing and is not reported, so the two stored notices are the
    // change to false and the change back to true.
    item.setVisible(false);
    item.setVisible(true);
    ASSERT_EQ(observer.seen.size(), 2u);
    EXPECT_FALSE(observer.seen[0].newValue.value<bool>());
    EXPECT_TRUE(observer.seen[0].oldValue.value<bool>());

    // The name "opacity" reaches the item's own opacity, while other names are stored as extra
    // properties, and an unknown name reads back as an invalid variant.
    item.setProperty(L"opacity", 0.25);
    EXPECT_DOUBLE_EQ(item.opacity(), 0.25);
    EXPECT_DOUBLE_EQ(item.property(L"opacity").toDouble(), 0.25);
    EXPECT_FALSE(item.hasProperty(L"tag"));
    item.setProperty(L"tag", LxString(L"x"));
    EXPECT_TRUE(item.hasProperty(L"tag"));
    EXPECT_EQ(item.property(L"tag").value<LxString>(), LxString(L"x"));
    EXPECT_FALSE(item.property(L"none").isValid());

    {
        RecordingObserver destruction(LxItemObserver::Destruction);
        auto* doomed = new LxGraphicsItem(&item);
        doomed->addObserver(&destruction);
        // Deleting a child sends Destruction to its observers and takes it out of the parent's
        // child list.
        delete doomed;
        EXPECT_EQ(destruction.count(LxItemObserver::Destruction), 1);
        EXPECT_TRUE(item.childItems().isEmpty());
    }
    item.removeObserver(&observer);
}

TEST_F(ItemTest, NamesAndFlags)
{
    LxWidgetItem widget;
    widget.setObjectName(L"button");
    // The background's full name is the widget's name, a dot and "background".
    EXPECT_EQ(widget.background()->fullName(), LxString(L"button.background"));
    EXPECT_TRUE(widget.testFlag(LxGraphicsItem::ItemHasNoContents | LxGraphicsItem::ItemIsWidget
                                | LxGraphicsItem::ItemAcceptsHover));
    EXPECT_EQ(widget.focusPolicy(), 2u);
    EXPECT_EQ(widget.acceptedMouseButtons(), 1u);
    widget.setGeometry(3, 4, 50, 20);
    // The background takes the widget's size at its own origin, not the widget's position.
    EXPECT_EQ(widget.background()->geometry(), (LxRectF{0, 0, 50, 20}));
    EXPECT_NE(widget.eventSignalDispatch(), nullptr);
    EXPECT_TRUE(widget.inherits(L"LxGraphicsItem"));
}

TEST_F(ItemTest, PixmapItemsDrawTheirImage)
{
    LxGraphicsPixmapItem item;
    LxOffscreenLayer layer(40, 40);
    {
        LxPainter painter(layer);
        lxPaintItemTree(painter, item);  // no pixmap: nothing
    }
    EXPECT_EQ(paintedPixels(layer), 0);
    item.setPixmap(ninePatchImage());
    // Setting a pixmap sizes the item to the image, 30 by 30.
    EXPECT_EQ(item.rect(), (LxRectF{0, 0, 30, 30}));
    item.setPos(5, 5);
    LxPainter painter(layer);
    lxPaintItemTree(painter, item);
    // At (5, 5) the image covers pixels 5 to 34, so (5, 5) shows its red top-left corner, (34, 34)
    // its yellow bottom-right one, and (35, 35) is untouched.
    EXPECT_TRUE(colorNear(layer.pixel(5, 5), kRed));
    EXPECT_TRUE(colorNear(layer.pixel(34, 34), {255, 255, 0, 255}));
    EXPECT_EQ(layer.pixel(35, 35).a, 0);
}

TEST_F(ItemTest, MarginsItemDrawsUnscaledOrNinePatchWithCentre)
{
    LxGraphicsMarginsPixmapItem item;
    item.setPixmap(ninePatchImage());
    // Margins of 10 on every side cut the 30 by 30 image into a 3 by 3 grid of 10-pixel patches.
    item.setMargins({10, 10, 10, 10});
    {
        LxOffscreenLayer layer(30, 30);
        RecordingPainter painter(layer);
        item.paint(&painter, nullptr);
        // At the image's own size the whole image goes out in one draw call over the full rect.
        ASSERT_EQ(painter.calls.size(), 1u);
        EXPECT_EQ(painter.calls[0].target, LxRect::fromSize(0, 0, 30, 30));
        EXPECT_EQ(item.patchBuilds(), 0);  // the image as it is: nothing to put together
    }
    item.setSize(60, 40);
    // At 60 by 40 the corners stay 10 pixels: the bottom-right corner is yellow from x 50 to 59, x
    // 49 on the bottom row is grey edge, (30, 20) is white centre and (5, 5) the red corner.
    const auto check = [](const LxOffscreenLayer& layer) {
        EXPECT_TRUE(colorNear(layer.pixel(30, 20), {255, 255, 255, 255}));
        EXPECT_TRUE(colorNear(layer.pixel(59, 39), {255, 255, 0, 255}));
        EXPECT_TRUE(colorNear(layer.pixel(50, 39), {255, 255, 0, 255}));
        EXPECT_TRUE(colorNear(layer.pixel(49, 39), {128, 128, 128, 255}));
        EXPECT_TRUE(colorNear(layer.pixel(5, 5), kRed));
    };
    {
        LxOffscreenLayer layer(60, 40);
        LxPainter painter(layer);
        item.paint(&painter, nullptr);
        check(layer);
        EXPECT_EQ(item.patchBuilds(), 1);
    }
    // Painted again at the same size, the kept nine-patch serves, also under a clip that leaves
    // only a part, at another place.
    {
        LxOffscreenLayer layer(80, 60);
        LxPainter painter(layer);
        painter.setClipRect({50, 40, 30, 20}, 0);
        // Moved by (20, 20), the item covers x 20 to 79 and y 20 to 59; the clip keeps only x 50
        // to 79 and y 40 to 59, so (25, 25) lies on the item but stays blank.
        lxDrawItem(painter, item, LxTransform::fromTranslate(20, 20), LxRectF());
        EXPECT_EQ(item.patchBuilds(), 1);
        EXPECT_TRUE(colorNear(layer.pixel(79, 59), {255, 255, 0, 255}));
        EXPECT_TRUE(colorNear(layer.pixel(69, 59), {128, 128, 128, 255}));
        EXPECT_EQ(layer.pixel(49, 50).a, 0);  // outside the clip
        EXPECT_EQ(layer.pixel(25, 25).a, 0);
    }
    // A change of size, margins, fill-centre or image makes it anew.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The image row sets the size back to 60 by 40, because setting a pixmap sizes the item to its
    // image.
    const Change changes[] = {
        {"size", [&] { item.setSize(61, 40); }},
        {"margins", [&] { item.setMargins({10, 10, 10, 9}); }},
        {"fill-centre", [&] { item.setFillCenter(false); }},
        {"image", [&] { item.setPixmap(ninePatchImage()); item.setSize(60, 40); }},
    };
    // Each change must cause exactly one rebuild, so the count grows by one per row.
    int builds = 1;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        LxOffscreenLayer layer(61, 40);
        LxPainter painter(layer);
        item.paint(&painter, nullptr);
        EXPECT_EQ(item.patchBuilds(), ++builds);
    }
    // With margins and fill-centre put back at 60 by 40, the first picture comes out again.
    item.setMargins({10, 10, 10, 10});
    item.setFillCenter(true);
    LxOffscreenLayer layer(60, 40);
    LxPainter painter(layer);
    item.paint(&painter, nullptr);
    check(layer);
}

TEST_F(ItemTest, SimpleTextItemTakesTheMeasuredSize)
{
    LxGraphicsSimpleTextItem item;
    item.setText(L"Zorvi \x5b89\x88c5");
    const double width = item.width();
    EXPECT_GT(width, 0.0);
    EXPECT_GT(item.height(), 0.0);
    // A larger font makes the item measure again and grow wider, while a colour change leaves its
    // size alone.
    item.setFontSize(28);
    EXPECT_GT(item.width(), width);
    const double bigger = item.width();
    item.setColor({255, 0, 0, 255});
    EXPECT_EQ(item.width(), bigger);
    // Two spare pixels each way so the text's fractional size fits inside the layer.
    LxOffscreenLayer layer(static_cast<int>(bigger) + 2, static_cast<int>(item.height()) + 2);
    LxPainter painter(layer);
    lxPaintItemTree(painter, item);
    EXPECT_GT(paintedPixels(layer), 20);
}

TEST_F(ItemTest, FrameItemShowsTheLayerOfItsState)
{
    LxGraphicsFrameItem frame;
    // A new frame item already carries an object name.
    EXPECT_EQ(frame.objectName(), LxString(L"frameitem"));
    const LxImage normal = ninePatchImage();
    const LxImage other = LxImage::fromData(bytes(kNinePatchPng));
    frame.setImage(LxGraphicsFrameItem::Normal, normal);
    frame.setImage(LxGraphicsFrameItem::Hover, other);
    // Pressed gets the shared animated image, Disabled its own copy decoded from the same bytes.
    frame.setImage(LxGraphicsFrameItem::Pressed, animatedImage());
    frame.setImage(LxGraphicsFrameItem::Disabled, LxImage::fromData(bytes(kAnimatedGif)));
    // Only the normal layer starts visible, and state 3, given no image, has no layer at all.
    EXPECT_TRUE(frame.layer(0)->isVisible());
    EXPECT_FALSE(frame.layer(1)->isVisible());
    EXPECT_EQ(frame.layer(3), nullptr);

    frame.setHover(true);
    EXPECT_TRUE(frame.layer(1)->isVisible());
    EXPECT_TRUE(frame.currentImage().sameRecord(other));
    frame.setPressed(true);
    EXPECT_TRUE(frame.currentImage().sameRecord(frame.layer(2)->pixmap()));
    frame.setFocused(true);  // no focused image: pressed still wins
    EXPECT_TRUE(frame.currentImage().sameRecord(frame.layer(2)->pixmap()));
    // Disabled outranks pressed, and its layer is shown.
    frame.setDisabled(true);
    EXPECT_TRUE(frame.currentImage().sameRecord(frame.layer(4)->pixmap()));
    EXPECT_TRUE(frame.layer(4)->isVisible());
    frame.setDisabled(false);
    frame.setPressed(false);
    frame.setHover(false);
    EXPECT_FALSE(frame.layer(1)->isVisible());
    EXPECT_TRUE(frame.currentImage().sameRecord(normal));

    frame.setGeometry(0, 0, 80, 30);
    // Each layer takes the frame's full rect.
    EXPECT_EQ(frame.layer(0)->rect(), (LxRectF{0, 0, 80, 30}));
}

TEST_F(ItemTest, FrameAnimationCyclesFrameDelaysSkippingZero)
{
    LxGraphicsFrameItem frame;
    frame.setImage(LxGraphicsFrameItem::Normal, animatedImage());  // delays 10, 0, 5 (x 10 ms)
    LxItemCountdown* countdown = LxItemCountdown::existing();
    ASSERT_NE(countdown, nullptr);
    // The first frame's 10 units give 100 ms; each expiry moves on and skips frame 1, whose delay
    // is 0, so the remaining time alternates 50 for frame 2 and 100 for frame 0.
    EXPECT_EQ(countdown->remaining(&frame), 100);
    const int expected[] = {50, 100, 50, 100};
    for (int step : expected) {
        frame.countdownExpired();
        EXPECT_EQ(countdown->remaining(&frame), step);
    }
    frame.setImage(LxGraphicsFrameItem::Normal, ninePatchImage());
    // A still image takes the frame off the countdown, which then reads 0 for it.
    EXPECT_EQ(countdown->remaining(&frame), 0);
}

TEST_F(ItemTest, CountdownTimerAdvancesAnimatedFrames)
{
    LxGraphicsFrameItem frame;
    const LxImage image = animatedImage();
    frame.setImage(LxGraphicsFrameItem::Normal, image);
    LxItemCountdown* countdown = LxItemCountdown::existing();
    // The shared timer's interval follows the frame's current delay: 100 ms while frame 0 shows.
    EXPECT_EQ(countdown->interval(), 100);
    // Frame 0 shows for 100 ms, frame 1 has no delay and is skipped, frame 2 shows for 50 ms.
    EXPECT_TRUE(pumpUntil([&] { return frame.frame() == 2; }, 5000));
    // 50 ms once frame 2 shows.
    EXPECT_EQ(countdown->interval(), 50);
    EXPECT_TRUE(pumpUntil([&] { return frame.frame() == 0; }, 5000));
    frame.setImage(LxGraphicsFrameItem::Normal, LxImage());
    EXPECT_EQ(countdown->remaining(&frame), 0);
    EXPECT_EQ(countdown->interval(), -1);  // the timer stops with its last entry
}

TEST_F(ItemTest, ItemsSharingAnAnimatedImageKeepTheirOwnFrames)
{
    const LxImage image = animatedImage();
    LxGraphicsFrameItem first, second;
    first.setImage(LxGraphicsFrameItem::Normal, image);
    second.setImage(LxGraphicsFrameItem::Normal, image);
    first.setGeometry(0, 0, image.width(), image.height());
    second.setGeometry(0, 0, image.width(), image.height());
    second.countdownExpired();  // only the second advances: frame 1 has no delay, so it shows frame 2
    EXPECT_EQ(first.frame(), 0);
    EXPECT_EQ(second.frame(), 2);

    // Drawn one after the other, each shows its own frame of the one shared bitmap.
    auto draw = [&](LxGraphicsItem& item) {
        auto layer = std::make_unique<LxOffscreenLayer>(image.width(), image.height());
        LxPainter painter(*layer);
        lxPaintItemTree(painter, item);
        return layer;
    };
    const auto a1 = draw(first), b = draw(second), a2 = draw(first);
    const int cx = image.width() / 2, cy = image.height() / 2;
    // Drawing the second item between two draws of the first leaves the first's picture the same,
    // so one item's frame does not leak into the other's drawing.
    EXPECT_EQ(a1->pixel(cx, cy), a2->pixel(cx, cy));
    EXPECT_NE(a1->pixel(cx, cy), b->pixel(cx, cy));
}

TEST_F(ItemTest, ApplicationRunsGdiplusAndEmptiesTheImageCache)
{
    LxImage kept;
    {
        LxApplication app;
        // The assign and the image loaded through it live only as long as this application.
        LxAssignLib::instance()->addAssign(L"setup", L"dll:///res");
        kept = imageFromUrl(L"lxgui:head.png");
        ASSERT_FALSE(kept.isNull());
        EXPECT_TRUE(LxImageCache::hasImage(L"dll:///theme/gui/head.png"));
    }
    // Destroying the application emptied the image cache and removed the assign.
    EXPECT_FALSE(LxImageCache::hasImage(L"dll:///theme/gui/head.png"));
    EXPECT_FALSE(LxAssignLib::instance()->hasAssign(L"setup"));
    // Only `kept` still holds the record, and it still gives the image's width.
    EXPECT_EQ(kept.refCount(), 1);
    EXPECT_EQ(kept.width(), 40);
}
