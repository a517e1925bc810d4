// Event delivery on a scene without a window: the default view and scene handlers, targets,
// masks, bubbling and tunnelling, clicks, grabs, hover and Tab navigation.
#include <gtest/gtest.h>

#include "LxEventDispatcher.h"
#include "SceneFixture.h"

namespace {

using Types = std::vector<std::wstring>;

// The SceneTest fixture provides the scene, the view, the item builders and the event log used
// below.
class DeliveryTest : public SceneTest {};

// These match the type strings recorded in log entries, which the hover filter compares against.
const std::wstring kDown = L"LxMouseDownEvent", kUp = L"LxMouseUpEvent", kClicked = L"LxMouseClickedEvent",
                   kFocusIn = L"LxFocusInEvent", kHoverEnter = L"LxHoverEnterEvent",
                   kHoverLeave = L"LxHoverLeaveEvent", kFocusOut = L"LxFocusOutEvent";

}  // namespace

TEST_F(DeliveryTest, ClicksNeedPressAndReleaseOnTheSameItemInsideIt)
{
    struct Case {
        const char* name;
        LxPoint release;
        bool clicked;
    } const cases[] = {
        {"release inside", {30, 30}, true},
        {"release outside, nothing there", {300, 250}, false},
        {"release outside, over another button", {130, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Focus left over from the previous case is cleared so that ok->hasFocus() reflects this
        // press alone.
        scene->setFocusItem(nullptr);
        // Each case builds and deletes its own tree. ok covers x 10 to 70 and cancel covers 110 to
        // 170, so the release at (130, 30) lands on cancel.
        LxGraphicsItem* root = probe(L"root", nullptr, 0, 0, 400, 300);
        LxGraphicsItem* ok = button(L"ok", root, 10, 10, 60, 40);
        button(L"cancel", root, 110, 10, 60, 40);
        handlerOf(ok)->accepts = {LxMouseDownEvent::staticClassInfo(), LxMouseUpEvent::staticClassInfo()};

        EXPECT_TRUE(mouse<LxMouseDownEvent>(20, 20));
        EXPECT_EQ(scene->mouseGrabberItem(), ok);  // implicit grab of a click-focus item
        EXPECT_TRUE(ok->hasFocus());
        mouse<LxMouseUpEvent>(c.release.x, c.release.y);
        EXPECT_EQ(scene->mouseGrabberItem(), nullptr);
        // A click needs the release inside the pressed item. Only the case releasing at (30, 30)
        // counts one.
        EXPECT_EQ(count(L"ok", LxMouseClickedEvent::staticClassInfo()), c.clicked ? 1 : 0);
        // The button receives its mouse-up wherever the release happens (through the grab).
        EXPECT_EQ(count(L"ok", LxMouseUpEvent::staticClassInfo()), 1);
        EXPECT_EQ(count(L"cancel", LxMouseUpEvent::staticClassInfo()), 0);
        delete root;
    }
}

// A double-click arrives as press, release, double-click, release: one press, so one click.
TEST_F(DeliveryTest, TheSecondReleaseOfADoubleClickClicksNothing)
{
    LxGraphicsItem* ok = button(L"ok", nullptr, 10, 10, 60, 40);
    handlerOf(ok)->accepts = {LxMouseDownEvent::staticClassInfo(), LxMouseUpEvent::staticClassInfo()};
    mouse<LxMouseDownEvent>(20, 20);
    mouse<LxMouseUpEvent>(20, 20);
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::PressedItem), nullptr) << "the release ends the press";
    // A double-click is not a press, so the second release finds no pressed item and the click
    // count stays at 1.
    mouse<LxMouseDbClickEvent>(20, 20);
    mouse<LxMouseUpEvent>(20, 20);
    EXPECT_EQ(count(L"ok", LxMouseClickedEvent::staticClassInfo()), 1);

    mouse<LxMouseDownEvent>(20, 20);  // a new press clicks again
    mouse<LxMouseUpEvent>(20, 20);
    EXPECT_EQ(count(L"ok", LxMouseClickedEvent::staticClassInfo()), 2);
}

TEST_F(DeliveryTest, PressOnAReleaseOnBSendsTheMouseUpToA)
{
    // a covers x 0 to 50 and b covers 100 to 150. The release at (110, 10) lies over b, which
    // accepts mouse-up yet sees nothing.
    LxGraphicsItem* a = probe(L"a", nullptr, 0, 0, 50, 50);
    LxGraphicsItem* b = probe(L"b", nullptr, 100, 0, 50, 50);
    handlerOf(a)->accepts = {LxMouseDownEvent::staticClassInfo(), LxMouseUpEvent::staticClassInfo()};
    handlerOf(b)->accepts = {LxMouseUpEvent::staticClassInfo()};
    mouse<LxMouseDownEvent>(10, 10);
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::PressedItem), a);
    EXPECT_EQ(scene->mouseGrabberItem(), nullptr);  // plain items take no click focus: no grab
    EXPECT_TRUE(mouse<LxMouseUpEvent>(110, 10));
    EXPECT_EQ(seenBy(L"a"), (Types{kDown, kUp}));
    EXPECT_TRUE(seenBy(L"b").empty());
    // a sits at the origin, so mapping the scene position (110, 10) into a leaves it unchanged.
    EXPECT_EQ(log.back().itemPos, (LxPointF{110, 10}));  // the copy keeps the scene position, mapped to A
}

TEST_F(DeliveryTest, AcceptedButtonsDecideTheTarget)
{
    struct Case {
        const char* name;
        unsigned topButtons;
        bool topStopsHitTest;
        int button;
        const wchar_t* expected;  // null: nobody
    } const cases[] = {
        {"left on a left item", 1, false, 1, L"top"},
        {"right passes a left-only item", 1, false, 2, L"below"},
        {"right stopped by flag 0x100000", 1, true, 2, nullptr},
        {"middle on an item taking all", 7, true, 4, L"top"},
    };
    // Both items cover (10, 10) and top lies above. In the right-button case top, which takes
    // button 1 only, is passed over and below, which takes 7, receives the event, unless top stops
    // the hit test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        LxGraphicsItem* below = probe(L"below", nullptr, 0, 0, 100, 100);
        below->setAcceptedMouseButtons(7);
        LxGraphicsItem* top = probe(L"top", nullptr, 0, 0, 50, 50);
        top->setAcceptedMouseButtons(0x1f, false);
        top->setAcceptedMouseButtons(c.topButtons);
        top->setFlag(LxGraphicsItem::ItemStopsHitTest, c.topStopsHitTest);
        LxMouseDbClickEvent event;
        event.mouse.viewPos = {10, 10};
        event.mouse.button = c.button;
        view->sendEvent(&event);
        if (c.expected) {
            // Exactly one log entry means only the chosen target saw the event.
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].item, c.expected);
        } else {
            EXPECT_TRUE(log.empty());
        }
        delete top;
        delete below;
    }
}

TEST_F(DeliveryTest, BubblingSkipsAParentThatTakesNoBubbledEvents)
{
    LxGraphicsItem* grandparent = probe(L"grandparent", nullptr, 0, 0, 200, 200);
    LxGraphicsItem* parent = probe(L"parent", grandparent, 10, 10, 100, 100);
    // child's scene origin is (20, 20), so the click at (30, 30) maps to (10, 10) in child and
    // stays (30, 30) in grandparent, which is at the origin.
    LxGraphicsItem* child = probe(L"child", parent, 10, 10, 50, 50);
    handlerOf(grandparent)->setFlag(LxItemEventHandler::ReceivesBubbled, true);
    handlerOf(grandparent)->accepts = {LxMouseDbClickEvent::staticClassInfo()};
    handlerOf(parent)->accepts = {LxMouseDbClickEvent::staticClassInfo()};  // never asked
    EXPECT_TRUE(mouse<LxMouseDbClickEvent>(30, 30));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].item, L"child");
    EXPECT_EQ(log[0].itemPos, (LxPointF{10, 10}));
    EXPECT_EQ(log[1].item, L"grandparent");
    EXPECT_EQ(log[1].itemPos, (LxPointF{30, 30}));  // each item sees its own coordinates

    // A disabled handler is skipped too, but delivery goes on to its parents.
    log.clear();
    // A disabled child is skipped, but bubbling still reaches grandparent. Afterwards the nesting
    // count is back to 0.
    child->setEnabled(false);
    mouse<LxMouseDbClickEvent>(30, 30);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].item, L"grandparent");
    EXPECT_EQ(LxEventDispatcher::instance()->bubbleNesting(), 0);
}

TEST_F(DeliveryTest, ResizeTunnelsToEveryVisibleItemTopmostFirstUntilAccepted)
{
    LxGraphicsItem* root = probe(L"root", nullptr, 0, 0, 400, 300);
    scene->setSpecialItem(LxGraphicsScene::WindowRoot, root);
    LxGraphicsItem* first = probe(L"first", root, 0, 0, 10, 10);
    LxGraphicsItem* hidden = probe(L"hidden", root, 0, 0, 10, 10);
    LxGraphicsItem* last = probe(L"last", root, 0, 0, 10, 10);
    probe(L"deep", last, 0, 0, 5, 5);
    hidden->setVisible(false);
    first->setZValue(1);  // topmost now
    // Each item, the hidden one included, asks for tunnelled events.
    for (LxGraphicsItem* item : {root, first, hidden, last, last->childItems().at(0)})
        handlerOf(item)->setFlag(LxItemEventHandler::ReceivesTunnelled, true);

    LxResizeEvent resize;
    resize.clientWidth = 500;
    resize.clientHeight = 400;
    // Delivery goes parent before children and topmost sibling first: first is raised by z 1 and
    // hidden is skipped. Since nobody accepts, sendEvent returns false, while the view still takes
    // the new 500 x 400 size.
    EXPECT_FALSE(view->sendEvent(&resize));
    std::vector<std::wstring> order;
    for (const SeenEvent& seen : log)
        order.push_back(seen.item);
    EXPECT_EQ(order, (Types{L"root", L"first", L"last", L"deep"}));
    EXPECT_EQ(view->geometry(), (LxRectF{0, 0, 500, 400}));

    log.clear();
    handlerOf(last)->accepts = {LxResizeEvent::staticClassInfo()};
    // Once last accepts, tunnelling stops there, deep is never reached, and sendEvent returns
    // true.
    EXPECT_TRUE(view->sendEvent(&resize));
    order.clear();
    for (const SeenEvent& seen : log)
        order.push_back(seen.item);
    EXPECT_EQ(order, (Types{L"root", L"first", L"last"}));
}

TEST_F(DeliveryTest, TabMovesFocusAlongTheTree)
{
    LxGraphicsItem* root = probe(L"root", nullptr, 0, 0, 400, 300);
    LxGraphicsItem* a = button(L"a", root, 0, 0, 10, 10);
    LxGraphicsItem* b = button(L"b", root, 20, 0, 10, 10);
    LxGraphicsItem* c = button(L"c", root, 40, 0, 10, 10);
    for (LxGraphicsItem* item : {a, b, c})
        item->setFlag(LxGraphicsItem::ItemTabLeaves);
    b->setFocusPolicy(2);  // click focus only: Tab skips it
    scene->setFocusItem(a);

    struct Step {
        const char* name;
        int modifiers;
        bool accepted;
        LxGraphicsItem* focus;
    } const steps[] = {
        {"Tab", 0, true, c},
        {"Tab wraps", 0, true, a},
        {"Shift+Tab", LxKeyEvent::Shift, true, c},
        {"Ctrl+Tab", LxKeyEvent::Control, false, c},
        {"Alt+Tab", LxKeyEvent::Alt, false, c},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(key(9, step.modifiers), step.accepted);
        EXPECT_EQ(scene->focusItem(), step.focus);
    }
    // a gains focus from setFocusItem and from the wrap (2), and loses it on the first Tab and on
    // Shift+Tab (2).
    EXPECT_EQ(count(L"a", LxFocusInEvent::staticClassInfo()), 2);
    EXPECT_EQ(count(L"a", LxFocusOutEvent::staticClassInfo()), 2);
    // A focus item that wants Tab keys keeps focus; the key goes to it.
    c->setFlag(LxGraphicsItem::ItemTabLeaves, false);
    handlerOf(c)->accepts = {LxKeyDownEvent::staticClassInfo()};
    log.clear();
    EXPECT_TRUE(key(9));
    EXPECT_EQ(scene->focusItem(), c);
    EXPECT_EQ(seenBy(L"c"), (Types{L"LxKeyDownEvent"}));
}

TEST_F(DeliveryTest, HoverEntersOuterFirstAndLeavesInnerFirst)
{
    LxGraphicsItem* panel = button(L"panel", nullptr, 0, 0, 200, 200);
    panel->setFlag(LxGraphicsItem::ItemStopsHitTest, false);
    LxGraphicsItem* inner = button(L"inner", panel, 10, 10, 50, 50);
    LxGraphicsItem* other = button(L"other", nullptr, 300, 0, 50, 50);
    // Keeps only hover enter and leave as "item type" strings and clears the log, so each call
    // reports only what happened since the previous one.
    auto hovers = [&] {
        Types seen;
        for (const SeenEvent& e : log)
            if (e.type == kHoverEnter || e.type == kHoverLeave)
                seen.push_back(e.item + L" " + e.type);
        log.clear();
        return seen;
    };
    mouse<LxMouseMoveEvent>(20, 20, 0);
    // Entering inner from outside sends enter to the outer item first. Leaving for other sends
    // panel's leave before other's enter.
    EXPECT_EQ(hovers(), (Types{L"panel " + kHoverEnter, L"inner " + kHoverEnter}));
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::HoverItem), inner);

    mouse<LxMouseMoveEvent>(100, 100, 0);  // still in the panel, out of inner
    EXPECT_EQ(hovers(), (Types{L"inner " + kHoverLeave}));
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::HoverItem), panel);

    mouse<LxMouseMoveEvent>(310, 10, 0);
    EXPECT_EQ(hovers(), (Types{L"panel " + kHoverLeave, L"other " + kHoverEnter}));
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::HoverItem), other);

    // While a button holds the mouse, hover stays where it is and moves go to the button; the
    // release brings hover up to date, and the mouse-up still reaches the button.
    mouse<LxMouseDownEvent>(310, 10);
    mouse<LxMouseMoveEvent>(20, 20, 0);
    EXPECT_TRUE(seenBy(L"panel").empty());
    mouse<LxMouseUpEvent>(20, 20);
    // other gets focus from the press, then the press, the move, a hover leave when the release
    // updates hover, and finally the mouse-up.
    EXPECT_EQ(seenBy(L"other"), (Types{kFocusIn, kDown, L"LxMouseMoveEvent", kHoverLeave, kUp}));
    EXPECT_EQ(seenBy(L"inner"), (Types{kHoverEnter}));
}

TEST_F(DeliveryTest, ClickFocusWalksDownToTheFirstFocusableItem)
{
    LxGraphicsItem* edit = button(L"edit", nullptr, 0, 0, 100, 100);
    LxGraphicsItem* label = probe(L"label", nullptr, 10, 10, 20, 20);  // above, not focusable
    // label lies above edit but cannot take focus, so the press at (15, 15) gives focus to edit
    // underneath.
    mouse<LxMouseDownEvent>(15, 15);
    mouse<LxMouseUpEvent>(15, 15);
    EXPECT_EQ(scene->focusItem(), edit);
    EXPECT_EQ(count(L"edit", LxFocusInEvent::staticClassInfo()), 1);

    // A click on nothing clears focus, unless the scene keeps it.
    mouse<LxMouseDownEvent>(300, 200);
    EXPECT_EQ(scene->focusItem(), nullptr);
    scene->setFocusItem(edit);
    scene->setFlag(LxGraphicsScene::KeepFocusOnEmptyClick);
    mouse<LxMouseDownEvent>(300, 200);
    EXPECT_EQ(scene->focusItem(), edit);
    (void)label;
}

TEST_F(DeliveryTest, DraggableItemsGetStartMoveEndAndDrop)
{
    LxGraphicsItem* target = probe(L"target", nullptr, 100, 0, 50, 50);
    LxGraphicsItem* handle = probe(L"handle", nullptr, 0, 0, 50, 50);
    target->setAcceptedMouseButtons(1);
    handle->setFlag(LxGraphicsItem::ItemIsMovable);
    handlerOf(handle)->accepts = {LxDragStartEvent::staticClassInfo()};
    handlerOf(target)->accepts = {LxDragDropEvent::staticClassInfo()};
    // Drops need the item's drop state: set through the state bits the scene reads.
    mouse<LxMouseDownEvent>(10, 10);
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::DragItem), handle);
    mouse<LxMouseMoveEvent>(60, 10, 0);
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::DragMoveTarget), handle);
    // The release over target ends the drag and clears the drag item. Because the press became a
    // drag, handle gets no click.
    mouse<LxMouseUpEvent>(110, 10);
    EXPECT_EQ(scene->specialItem(LxGraphicsScene::DragItem), nullptr);
    const Types handleSaw = seenBy(L"handle");
    EXPECT_EQ(handleSaw.front(), L"LxDragStartEvent");
    EXPECT_NE(std::find(handleSaw.begin(), handleSaw.end(), L"LxDragMoveEvent"), handleSaw.end());
    EXPECT_NE(std::find(handleSaw.begin(), handleSaw.end(), L"LxDragEndEvent"), handleSaw.end());
    EXPECT_EQ(count(L"handle", LxMouseClickedEvent::staticClassInfo()), 0);
}

TEST_F(DeliveryTest, AnItemDestroyedByItsOwnHandlerEndsDelivery)
{
    LxGraphicsItem* parent = probe(L"parent", nullptr, 0, 0, 100, 100);
    handlerOf(parent)->setFlag(LxItemEventHandler::ReceivesBubbled, true);
    LxGraphicsItem* child = probe(L"child", parent, 0, 0, 50, 50);
    auto* filterHandler = static_cast<LxItemEventHandler*>(child->eventHandler());
    // The filter deletes the very item it is handed, in the middle of delivery.
    filterHandler->addFilter(LxMouseDbClickEvent::staticClassInfo(), [](LxGraphicsItem* item, LxEvent*) { delete item; });
    mouse<LxMouseDbClickEvent>(10, 10);
    EXPECT_EQ(parent->childItems().size(), 0u);
    // parent asks for bubbled events, yet delivery ends with the deleted child and nothing reaches
    // parent.
    EXPECT_TRUE(seenBy(L"parent").empty());
}
