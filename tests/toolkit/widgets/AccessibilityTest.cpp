// Accessibility as a screen reader meets it: AccessibleObjectFromWindow on a shown frame window of
// this process, its widgets reached by navigation, their names, roles, states, values, locations
// and default actions; and the WinEvents that tell of focus moves, label texts and values, caught
// with SetWinEventHook in this process.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ComSupport.h"
#include "LxAccessibility.h"
#include "LxAccessible.h"
#include "LxApplication.h"
#include "LxCheckBox.h"
#include "LxEventSignalDispatch.h"
#include "LxFrameWindow.h"
#include "LxGdiplus.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsView.h"
#include "LxPrinters.h"
#include "LxGraphicsEditText.h"
#include "LxGraphicsPixmapItem.h"
#include "LxResourceLib.h"
#include "LxUrl.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxWidgetEventHandler.h"
#include "LxImageWidget.h"
#include "LxLabel.h"
#include "LxProgressBar.h"
#include "LxPushButton.h"
#include "LxSimpleEdit.h"
#include "LxWindow.h"
#include "LxWindowAdapter.h"
#include "MessagePump.h"
#include "WidgetTestSupport.h"

namespace {

// The import library of "oleacc.dll" gives IID_IAccessible as an import thunk, not the GUID.
const IID& kIidAccessible = kLxIidAccessible;

// The frame's screen position and size. The tests expect the client area, and so every widget's
// screen rectangle, to start kMargin inside the window on each side: with kLeft 120 and kMargin 8,
// a widget at x 20 lies at screen x 148.
constexpr int kLeft = 120, kTop = 90, kWidth = 360, kHeight = 220, kMargin = 8;

// The child identifier that makes an IAccessible call answer for the object itself rather than for
// one of its children. It is a VT_I4 VARIANT holding CHILDID_SELF, passed by value to each helper
// below.
VARIANT self()
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

// Takes ownership of the BSTR and frees it, so callers pass an out value straight in. The length
// comes from SysStringLen rather than from the terminator. A null BSTR, as left by a failed call,
// becomes an empty string.
std::wstring bstrText(BSTR text)
{
    std::wstring value = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return value;
}

// The HRESULT is ignored: on failure the BSTR stays null and the name reads as empty, which the
// caller's comparison then catches.
std::wstring nameOf(IAccessible* object)
{
    BSTR name = nullptr;
    object->get_accName(self(), &name);
    return bstrText(name);
}

std::wstring valueOf(IAccessible* object)
{
    BSTR value = nullptr;
    object->get_accValue(self(), &value);
    return bstrText(value);
}

// Returns -1 when the answer is not an integer, so a failed call or a role given as a string
// cannot match any of the positive role values the tests expect.
long roleOf(IAccessible* object)
{
    VARIANT role;
    VariantInit(&role);
    object->get_accRole(self(), &role);
    return role.vt == VT_I4 ? role.lVal : -1;
}

// Same scheme as roleOf: the state bit mask, or -1 when the answer is not VT_I4.
long stateOf(IAccessible* object)
{
    VARIANT state;
    VariantInit(&state);
    object->get_accState(self(), &state);
    return state.vt == VT_I4 ? state.lVal : -1;
}

// accLocation answers left, top, width and height in screen coordinates. If it fails, the zeros
// give an empty rectangle at the origin.
LxRect locationOf(IAccessible* object)
{
    long x = 0, y = 0, w = 0, h = 0;
    object->accLocation(&x, &y, &w, &h, self());
    return LxRect::fromSize(x, y, w, h);
}

// The IAccessible in a VARIANT that holds an IDispatch (one reference, taken over); null otherwise.
IAccessible* accessibleOf(VARIANT& v)
{
    IAccessible* object = nullptr;
    if (v.vt == VT_DISPATCH && v.pdispVal) {
        v.pdispVal->QueryInterface(kIidAccessible, reinterpret_cast<void**>(&object));
        // The reference taken over from the VARIANT is released whether or not QueryInterface
        // succeeded. A successful QueryInterface holds its own reference, which the caller now
        // owns.
        v.pdispVal->Release();
    }
    // Resets the VARIANT so it no longer names the released IDispatch. This lets childrenByName
    // reuse one VARIANT for every accNavigate call.
    VariantInit(&v);
    return object;
}

// accessibleOf wrapped in a ComPtr, so the reference is released when the result goes out of
// scope.
ComPtr<IAccessible> takeAccessible(VARIANT& v)
{
    ComPtr<IAccessible> object;
    *object.put() = accessibleOf(v);
    return object;
}

// The object's child object at index (from 1); null when it has none there.
ComPtr<IAccessible> childAt(IAccessible* object, long index)
{
    VARIANT id;
    VariantInit(&id);
    id.vt = VT_I4;
    id.lVal = index;
    ComPtr<IDispatch> dispatch;
    ComPtr<IAccessible> child;
    // get_accChild answers S_FALSE without an object for a simple element that has no IAccessible
    // of its own, so only S_OK with a non-null IDispatch yields a child.
    if (object->get_accChild(id, dispatch.put()) == S_OK && dispatch)
        dispatch->QueryInterface(kIidAccessible, reinterpret_cast<void**>(child.put()));
    return child;
}

// Builds one shown frame with six widgets created in this order: push button, check box, label,
// progress bar, edit and image. The tests rely on that order, because navigation and the child
// indexes 1 to 6 follow it.
class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GDI+ and COM come from the private members, which are constructed with the fixture
        // before SetUp runs; both must be up before the frame is built.
        ASSERT_TRUE(m_gdiplus.started());
        ASSERT_TRUE(SUCCEEDED(m_com.result()));
        frame = new LxFrameWindow();
        frame->setWindowTitle(L"Accessible frame");
        // Keeps the window at kLeft, kTop instead of centring it, so screenRect's arithmetic
        // matches the real screen positions.
        frame->setCenterOnShow(false);
        frame->setWindowGeometry(kLeft, kTop, kWidth, kHeight);
        closeButton = new LxPushButton(frame);
        closeButton->setText(L"Close");
        // The accessible name differs from the text: tests expect the name "closeButton" and the
        // value "Close".
        closeButton->setAccessibleName(L"closeButton");
        closeButton->setPos(20, 20);
        // Each mouse click event of the button increments clicks, which the default-action test
        // reads.
        closeButton->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), &clicks, &EventCounter::onEvent);
        checkBox = new LxCheckBox(frame);
        checkBox->setText(L"A");
        // Starts checked, so the default action can be seen to uncheck it.
        checkBox->setChecked(true);
        checkBox->setPos(100, 20);
        label = new LxLabel(frame);
        label->setText(L"Folder");
        label->setPos(20, 60);
        progress = new LxProgressBar(frame);
        progress->setPos(100, 60);
        // A quarter, which the accessible value reports as "25%" and from which the WinEvent
        // test's first value change starts.
        progress->setValue(0.25);
        edit = new LxLineEdit(frame);
        edit->setPos(20, 100);
        edit->setText(L"C:\\Games");
        image = new LxImageWidget(frame);
        image->setImage(L"lxgui:icon.png");
        image->setPos(240, 20);
        frame->showWindow(SW_SHOWNORMAL);
        ASSERT_NE(hwnd(), nullptr);
        LxWindow* window = static_cast<LxWindow*>(frame->view()->window());
        // Waits up to 5000 ms until the window has presented at least one frame, then pumps 200 ms
        // more, so the tests query a window that has been laid out and drawn.
        ASSERT_TRUE(pumpUntil([&] { return window->adapter()->presentCount() > 0; }, 5000));
        pumpFor(200);
    }
    // Only the frame is deleted; SetUp created every widget with it as parent. The private GDI+
    // and COM members are destroyed after TearDown, so they outlive the frame.
    void TearDown() override { delete frame; }

    HWND hwnd() const { return frame->nativeWindowHandle(); }

    // The window's client object through the system's entry point.
    ComPtr<IAccessible> client()
    {
        ComPtr<IAccessible> object;
        // OBJID_CLIENT is a negative LONG, hence the cast to the DWORD the function takes.
        // kIidAccessible stands in for IID_IAccessible, as explained above.
        const HRESULT hr = AccessibleObjectFromWindow(hwnd(), static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                                      reinterpret_cast<void**>(object.put()));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; callers assert on the returned pointer instead.
        EXPECT_EQ(hr, S_OK);
        return object;
    }

    // The frame's children by name, walked with accNavigate (first child, then next).
    std::map<std::wstring, IAccessible*> childrenByName(IAccessible* parent, std::vector<std::wstring>* order)
    {
        std::map<std::wstring, IAccessible*> children;
        VARIANT next;
        VariantInit(&next);
        parent->accNavigate(NAVDIR_FIRSTCHILD, self(), &next);
        IAccessible* child = accessibleOf(next);
        // The walk ends when accNavigate leaves no VT_DISPATCH in the VARIANT, so accessibleOf
        // returns null; with the six widgets of SetUp this takes six passes.
        while (child) {
            const std::wstring name = nameOf(child);
            order->push_back(name);
            children[name] = child;
            child->accNavigate(NAVDIR_NEXT, self(), &next);
            child = accessibleOf(next);
        }
        return children;
    }
    static void release(std::map<std::wstring, IAccessible*>& children)
    {
        for (auto& entry : children)
            entry.second->Release();
        children.clear();
    }

    // The screen rectangle of a widget from its place in the frame window.
    LxRect screenRect(const LxGraphicsItem* item) const
    {
        return LxRect::fromSize(kLeft + kMargin + static_cast<int>(item->x()), kTop + kMargin + static_cast<int>(item->y()),
                                lxRound(item->width()), lxRound(item->height()));
    }

    // Declared first, so the application object is constructed before every other member and
    // destroyed after them.
    LxApplication app;
    LxFrameWindow* frame = nullptr;
    LxPushButton* closeButton = nullptr;
    LxCheckBox* checkBox = nullptr;
    LxLabel* label = nullptr;
    LxProgressBar* progress = nullptr;
    LxLineEdit* edit = nullptr;
    LxImageWidget* image = nullptr;
    EventCounter clicks;

private:
    // Constructed after the public members; SetUp asserts that both succeeded before building the
    // frame.
    LxGdiplusSession m_gdiplus;
    ScopedCoInitialize m_com;
};

}  // namespace

TEST_F(AccessibilityTest, FrameWindowAnswersWithItsTitleRoleStateAndPlace)
{
    ComPtr<IAccessible> window = client();
    ASSERT_TRUE(window);
    EXPECT_EQ(nameOf(window.get()), L"Accessible frame");
    EXPECT_EQ(roleOf(window.get()), ROLE_SYSTEM_CLIENT);
    EXPECT_TRUE(stateOf(window.get()) & STATE_SYSTEM_SIZEABLE);
    EXPECT_FALSE(stateOf(window.get()) & STATE_SYSTEM_INVISIBLE);
    // The client area is the window less kMargin on each side: (128, 98), sized 344 x 204.
    EXPECT_EQ(locationOf(window.get()),
              LxRect::fromSize(kLeft + kMargin, kTop + kMargin, kWidth - 2 * kMargin, kHeight - 2 * kMargin));
    long count = 0;
    EXPECT_EQ(window->get_accChildCount(&count), S_OK);
    // Six children, one per widget built in SetUp.
    EXPECT_EQ(count, 6);

    ComPtr<IOleWindow> ole;
    // The client object also answers IOleWindow, which maps it back to the frame's HWND.
    ASSERT_EQ(window->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(ole.put())), S_OK);
    HWND answered = nullptr;
    EXPECT_EQ(ole->GetWindow(&answered), S_OK);
    EXPECT_EQ(answered, hwnd());

    // Above the frame window is the application.
    ComPtr<IDispatch> parent;
    ASSERT_EQ(window->get_accParent(parent.put()), S_OK);
    ComPtr<IAccessible> application;
    ASSERT_EQ(parent->QueryInterface(kIidAccessible, reinterpret_cast<void**>(application.put())), S_OK);
    EXPECT_EQ(roleOf(application.get()), ROLE_SYSTEM_APPLICATION);

    wchar_t text[64] = {};
    // WM_GETTEXT returns the number of characters copied, without the terminator: 16 for
    // "Accessible frame". With a buffer of 5, only 4 characters fit beside the terminator, giving
    // "Acce".
    EXPECT_EQ(SendMessageW(hwnd(), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text)), 16);
    EXPECT_STREQ(text, L"Accessible frame");
    EXPECT_EQ(SendMessageW(hwnd(), WM_GETTEXT, 5, reinterpret_cast<LPARAM>(text)), 4);
    EXPECT_STREQ(text, L"Acce");

    // GetIDsOfNames knows the standard names.
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"accName"), const_cast<LPOLESTR>(L"accDoDefaultAction")};
    DISPID ids[2] = {};
    // The two names map, in order, to the standard DISPIDs of IAccessible.
    EXPECT_EQ(window->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], DISPID_ACC_NAME);
    EXPECT_EQ(ids[1], DISPID_ACC_DODEFAULTACTION);
}

TEST_F(AccessibilityTest, NavigationVisitsEveryWidgetWithItsNameRoleValueAndPlace)
{
    ComPtr<IAccessible> window = client();
    ASSERT_TRUE(window);
    std::vector<std::wstring> order;
    std::map<std::wstring, IAccessible*> children = childrenByName(window.get(), &order);
    // Navigation follows creation order, and the last three widgets, which have no accessible
    // name, each answer "NoNameWidget".
    EXPECT_EQ(order, (std::vector<std::wstring>{L"closeButton", L"A", L"Folder", L"NoNameWidget", L"NoNameWidget",
                                                L"NoNameWidget"}));
    ASSERT_EQ(children.count(L"closeButton"), 1u);
    IAccessible* button = children[L"closeButton"];
    EXPECT_EQ(roleOf(button), 43);
    // The value is the button's text, while the name came from setAccessibleName.
    EXPECT_EQ(valueOf(button), L"Close");
    EXPECT_EQ(locationOf(button), screenRect(closeButton));
    EXPECT_TRUE(stateOf(button) & STATE_SYSTEM_FOCUSABLE);
    BSTR action = nullptr;
    EXPECT_EQ(button->get_accDefaultAction(self(), &action), S_OK);
    EXPECT_EQ(bstrText(action), L"SetFocus");

    // Spatial navigation finds the nearest sibling whose centre lies in that direction: the label
    // below the button is narrower, so its centre is also left of the button's.
    struct Direction {
        long navDir;
        const wchar_t* expected;
    };
    // The button is at (20, 20). The check box at (100, 20) lies to its right, and the label at
    // (20, 60) lies below it. Nothing lies above, so NAVDIR_UP must give S_FALSE and no object.
    const Direction directions[] = {{NAVDIR_RIGHT, L"A"}, {NAVDIR_DOWN, L"Folder"}, {NAVDIR_LEFT, L"Folder"},
                                    {NAVDIR_UP, nullptr}};
    for (const Direction& d : directions) {
        VARIANT found;
        VariantInit(&found);
        const HRESULT hr = button->accNavigate(d.navDir, self(), &found);
        // Taken before hr is checked, so the VARIANT's reference is released on every path.
        ComPtr<IAccessible> target = takeAccessible(found);
        if (!d.expected) {
            EXPECT_EQ(hr, S_FALSE) << d.navDir;
            EXPECT_FALSE(target) << d.navDir;
        } else {
            ASSERT_TRUE(target) << d.navDir;
            EXPECT_EQ(nameOf(target.get()), d.expected);
        }
    }

    IAccessible* box = children[L"A"];  // a check box is named by its text, as a button
    EXPECT_EQ(roleOf(box), 44);
    EXPECT_EQ(valueOf(box), L"$CheckedA");
    EXPECT_TRUE(stateOf(box) & STATE_SYSTEM_CHECKED);

    IAccessible* folder = children[L"Folder"];
    EXPECT_EQ(roleOf(folder), 41);
    EXPECT_EQ(locationOf(folder), screenRect(label));
    // Gives back the references; button, box and folder must not be used after this.
    release(children);

    // Progress bar, edit and image widget by their index.
    struct Expected {
        long child;
        long role;
        const wchar_t* value;
        const LxGraphicsItem* item;
    };
    // Indexes 4 to 6 are the progress bar, edit and image in creation order. The 0.25 set in SetUp
    // reads as "25%", and the image has an empty value.
    const Expected expected[] = {{4, 48, L"25%", progress}, {5, 42, L"C:\\Games", edit}, {6, 53, L"", image}};
    for (const Expected& e : expected) {
        const ComPtr<IAccessible> child = childAt(window.get(), e.child);
        ASSERT_TRUE(child) << e.child;
        EXPECT_EQ(roleOf(child.get()), e.role);
        EXPECT_EQ(valueOf(child.get()), e.value);
        EXPECT_EQ(nameOf(child.get()), L"NoNameWidget");
        EXPECT_EQ(locationOf(child.get()), screenRect(e.item));
        // The same answers through the parent with the child's identifier.
        VARIANT id;
        VariantInit(&id);
        id.vt = VT_I4;
        id.lVal = e.child;
        VARIANT role;
        VariantInit(&role);
        EXPECT_EQ(window->get_accRole(id, &role), S_OK);
        EXPECT_EQ(role.lVal, e.role);
    }
    VARIANT outside;
    VariantInit(&outside);
    outside.vt = VT_I4;
    // Seven is one past the six children, so the parent refuses it with E_INVALIDARG; a VT_EMPTY
    // identifier is refused the same way below.
    outside.lVal = 7;
    BSTR name = nullptr;
    EXPECT_EQ(window->get_accName(outside, &name), E_INVALIDARG);
    VARIANT empty;
    VariantInit(&empty);
    ComPtr<IDispatch> none;
    EXPECT_EQ(window->get_accChild(empty, none.put()), E_INVALIDARG);
}

TEST_F(AccessibilityTest, PicturesAreGraphicsWithoutNameOrTabStopLayersStayContainersButtonsAreLeaves)
{
    // Of the items added here, only the picture, the named picture and the layer holding a text
    // become objects, taking indexes 7 to 9 after the six widgets.
    auto* picture = new LxGraphicsPixmapItem(frame);
    picture->setPixmap(imageFromUrl(LxUrl(L"lxgui:icon.png")));
    picture->setPos(240, 120);
    ASSERT_FALSE(picture->pixmap().isNull());
    auto* named = new LxGraphicsPixmapItem(frame);
    named->setPixmap(imageFromUrl(LxUrl(L"lxgui:icon.png")));
    named->setAccessibleName(L"Done");
    named->setPos(280, 120);
    auto* layer = new LxGraphicsPixmapItem(frame);  // no image: it only holds items
    layer->setPos(20, 160);
    layer->setSize(40, 20);
    (new LxGraphicsSimpleTextItem(layer))->setText(L"Text");
    auto* empty = new LxGraphicsPixmapItem(frame);  // nor anything to hold: left out
    empty->setPos(80, 160);
    empty->setSize(40, 20);
    // No position: the spacer only has a size and nothing to show.
    auto* spacer = new LxGraphicsItem(frame);
    spacer->setSize(40, 20);
    (new LxGraphicsSimpleTextItem(frame))->setPos(140, 160);  // a text without text: left out too
    ComPtr<IAccessible> window = client();
    ASSERT_TRUE(window);
    struct Expected {
        long child;
        long role;
        const wchar_t* name;
    };
    // An unnamed picture answers an empty name, unlike the widgets, which answer "NoNameWidget";
    // the layer at index 9 answers that name as well.
    const Expected expected[] = {{7, ROLE_SYSTEM_GRAPHIC, L""}, {8, ROLE_SYSTEM_GRAPHIC, L"Done"}, {9, 10, L"NoNameWidget"}};
    for (const Expected& e : expected) {
        const ComPtr<IAccessible> child = childAt(window.get(), e.child);
        ASSERT_TRUE(child) << e.child;
        EXPECT_EQ(roleOf(child.get()), e.role) << e.child;
        EXPECT_EQ(nameOf(child.get()), e.name) << e.child;
        // None of the three takes keyboard focus.
        EXPECT_FALSE(stateOf(child.get()) & STATE_SYSTEM_FOCUSABLE) << e.child;
    }
    long children = 0;
    EXPECT_EQ(window->get_accChildCount(&children), S_OK);
    EXPECT_EQ(children, 9) << "the empty layer, the spacer and the empty text are no objects";
    // A button is read as one: its state background, text and icon are no objects of their own.
    const ComPtr<IAccessible> button = childAt(window.get(), 1);
    ASSERT_TRUE(button);
    EXPECT_EQ(nameOf(button.get()), L"closeButton");
    long count = -1;
    // Zero children: the button's own parts are not exposed.
    ASSERT_EQ(button->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(AccessibilityTest, DefaultActionsClickButtonsToggleCheckBoxesAndFocusEdits)
{
    ComPtr<IAccessible> window = client();
    ASSERT_TRUE(window);
    std::vector<std::wstring> order;
    std::map<std::wstring, IAccessible*> children = childrenByName(window.get(), &order);
    ASSERT_EQ(children.count(L"closeButton"), 1u);
    // One default action both emits the click event counted by clicks and moves focus to the
    // button.
    EXPECT_EQ(children[L"closeButton"]->accDoDefaultAction(self()), S_OK);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(closeButton->hasFocus());
    // The check box's default action toggles it from checked to unchecked, and its value text
    // follows.
    EXPECT_EQ(children[L"A"]->accDoDefaultAction(self()), S_OK);
    EXPECT_FALSE(checkBox->isChecked());
    EXPECT_EQ(valueOf(children[L"A"]), L"UncheckedA");
    release(children);

    // accSelect with "take focus" on the edit, then its value set by the client.
    VARIANT id;
    VariantInit(&id);
    id.vt = VT_I4;
    // Child 5 is the edit; SELFLAG_TAKEFOCUS moves keyboard focus to it through the parent.
    id.lVal = 5;
    EXPECT_EQ(window->accSelect(SELFLAG_TAKEFOCUS, id), S_OK);
    EXPECT_TRUE(edit->hasFocus());
    VARIANT focus;
    VariantInit(&focus);
    // get_accFocus may answer with a child index or with an object. takeAccessible returns null
    // for an index, so the ASSERT requires an object.
    EXPECT_EQ(window->get_accFocus(&focus), S_OK);
    ComPtr<IAccessible> focused = takeAccessible(focus);
    ASSERT_TRUE(focused);
    EXPECT_EQ(roleOf(focused.get()), 42);
    // Under COM rules the caller keeps ownership of an in BSTR, so it is freed right after
    // put_accValue.
    BSTR value = SysAllocString(L"D:\\Apps");
    EXPECT_EQ(focused->put_accValue(self(), value), S_OK);
    SysFreeString(value);
    EXPECT_EQ(edit->text(), LxString(L"D:\\Apps"));
    EXPECT_EQ(valueOf(focused.get()), L"D:\\Apps");
    // Hit test at the centre of the edit finds it.
    const LxRect r = screenRect(edit);
    VARIANT hit;
    VariantInit(&hit);
    // For the edit at (20, 100), the rectangle starts at screen (148, 198); the hit test uses its
    // centre.
    EXPECT_EQ(window->accHitTest((r.left + r.right) / 2, (r.top + r.bottom) / 2, &hit), S_OK);
    ComPtr<IAccessible> found = takeAccessible(hit);
    ASSERT_TRUE(found);
    EXPECT_EQ(roleOf(found.get()), 42);
}

TEST_F(AccessibilityTest, ObjectsOfDestroyedItemsFailAndNothingIsKeptAlive)
{
    ComPtr<IAccessible> window = client();
    ASSERT_TRUE(window);
    // The button's IAccessible is held across the delete. The object outlives its widget and then
    // answers E_FAIL. IOleWindow is still handed out, but GetWindow answers E_UNEXPECTED.
    const ComPtr<IAccessible> button = childAt(window.get(), 1);
    ASSERT_TRUE(button);
    delete closeButton;
    // Cleared so that nothing in the fixture reaches the deleted widget.
    closeButton = nullptr;
    BSTR name = nullptr;
    EXPECT_EQ(button->get_accName(self(), &name), E_FAIL);
    EXPECT_EQ(button->accDoDefaultAction(self()), E_FAIL);
    ComPtr<IOleWindow> ole;
    ASSERT_EQ(button->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(ole.put())), S_OK);
    HWND answered = nullptr;
    EXPECT_EQ(ole->GetWindow(&answered), E_UNEXPECTED);
    long count = 0;
    EXPECT_EQ(window->get_accChildCount(&count), S_OK);
    // The parent now counts one child fewer: 6 - 1.
    EXPECT_EQ(count, 5);
}

// ---- WinEvents

namespace {

// One WinEvent as delivered to onWinEvent: event type, window, object id and child id, kept for
// the test to look up later.
struct WinEventRecord {
    DWORD event;
    HWND hwnd;
    LONG object;
    LONG child;
};
// Global because the hook callback carries no user context; WinEventHook's constructor clears it.
std::vector<WinEventRecord> g_events;

// With WINEVENT_OUTOFCONTEXT, the system calls this on the hooking thread while that thread pumps
// messages, so events are recorded during pumpFor and similar loops.
void CALLBACK onWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD)
{
    g_events.push_back({event, hwnd, object, child});
}

class WinEventHook {
public:
    // Covers every event from EVENT_OBJECT_FOCUS to EVENT_OBJECT_VALUECHANGE, name changes
    // included, for all threads of this process; the null module goes with WINEVENT_OUTOFCONTEXT.
    WinEventHook()
        : m_hook(SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, &onWinEvent,
                                 GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT))
    {
        g_events.clear();
    }
    ~WinEventHook()
    {
        // Unhooks only a hook that was installed; installed() lets a test assert on that first.
        if (m_hook)
            UnhookWinEvent(m_hook);
    }
    WinEventHook(const WinEventHook&) = delete;
    WinEventHook& operator=(const WinEventHook&) = delete;
    bool installed() const { return m_hook != nullptr; }
    // Counts the records of one event type among all those caught since the hook was made.
    static int count(DWORD event)
    {
        int n = 0;
        for (const WinEventRecord& record : g_events)
            n += record.event == event;
        return n;
    }
    static const WinEventRecord* last(DWORD event)
    {
        // Searches from the end, giving the most recent record of that type. The pointer points
        // into g_events and stays valid until the vector grows.
        for (auto it = g_events.rbegin(); it != g_events.rend(); ++it)
            if (it->event == event)
                return &*it;
        return nullptr;
    }

private:
    HWINEVENTHOOK m_hook;
};

// The object a WinEvent names, as a client gets it.
std::wstring nameFromEvent(const WinEventRecord* record)
{
    // The marker strings make a failed comparison show why no name was read.
    if (!record)
        return L"<no event>";
    ComPtr<IAccessible> object;
    VARIANT child;
    VariantInit(&child);
    // AccessibleObjectFromEvent may return the parent object plus a child id in child, so the name
    // is asked with that child rather than with self().
    if (AccessibleObjectFromEvent(record->hwnd, static_cast<DWORD>(record->object), static_cast<DWORD>(record->child),
                                  object.put(), &child)
        != S_OK)
        return L"<no object>";
    BSTR name = nullptr;
    object->get_accName(child, &name);
    return bstrText(name);
}

}  // namespace

TEST_F(AccessibilityTest, WinEventsTellOfFocusMovesLabelTextsAndValues)
{
    // The hook is made first, so g_events starts empty before the changes below.
    WinEventHook hook;
    ASSERT_TRUE(hook.installed());
    // Two focus moves, so two focus events, the last one on the button.
    frame->scene()->setFocusItem(edit);
    frame->scene()->setFocusItem(closeButton);
    label->setText(L"Install folder");
    label->setText(L"Install folder");  // the same text again: no event
    for (int step = 0; step <= 1000; ++step)
        progress->setValue(step / 1000.0);
    edit->setText(L"E:\\");
    // The events arrive while these 300 ms are pumped, after all the changes above.
    pumpFor(300);

    EXPECT_EQ(WinEventHook::count(EVENT_OBJECT_FOCUS), 2);
    EXPECT_EQ(nameFromEvent(WinEventHook::last(EVENT_OBJECT_FOCUS)), L"closeButton");
    EXPECT_EQ(WinEventHook::count(EVENT_OBJECT_NAMECHANGE), 1);
    EXPECT_EQ(nameFromEvent(WinEventHook::last(EVENT_OBJECT_NAMECHANGE)), L"Install folder");
    // 0.25 to 0 once, then 1 % to 100 % each once: 101 for a thousand steps, and the edit's one.
    EXPECT_EQ(WinEventHook::count(EVENT_OBJECT_VALUECHANGE), 102);
    const WinEventRecord* value = WinEventHook::last(EVENT_OBJECT_VALUECHANGE);
    ASSERT_NE(value, nullptr);
    // The last value change is the edit's, raised on the frame's window.
    EXPECT_EQ(value->hwnd, hwnd());
    ComPtr<IAccessible> object;
    VARIANT child;
    VariantInit(&child);
    ASSERT_EQ(AccessibleObjectFromEvent(value->hwnd, static_cast<DWORD>(value->object),
                                        static_cast<DWORD>(value->child), object.put(), &child),
              S_OK);
    EXPECT_EQ(valueOf(object.get()), L"E:\\");
}

TEST_F(AccessibilityTest, EveryTabMoveRaisesTheFocusEventOfTheControlItReaches)
{
    // A link below the edit: a text that Tab reaches, read by its text in the link role.
    auto* link = new LxGraphicsSimpleTextItem(frame);
    // A text item given an event handler and made key-clickable becomes a Tab stop, exposed as a
    // link.
    link->setText(L"Licence");
    link->setPos(20, 140);
    link->setEventHandler(new LxDefaultItemEventHandler(link));
    lxMakeKeyClickable(link);
    edit->setFlag(LxGraphicsItem::ItemTabLeaves);  // as the installer's path edit
    WinEventHook hook;
    ASSERT_TRUE(hook.installed());
    // Reading order: the button and the check box beside it, the edit, the link, then round.
    const wchar_t* const expected[] = {L"closeButton", L"A", L"NoNameWidget", L"Licence", L"closeButton"};
    int moves = 0;
    for (const wchar_t* name : expected) {
        LxKeyDownEvent tab;
        tab.virtualKey = VK_TAB;
        frame->view()->sendEvent(&tab);
        // Each Tab must raise exactly one more focus event, counted after 50 ms of pumping so the
        // event has been delivered.
        pumpFor(50);
        ++moves;
        EXPECT_EQ(WinEventHook::count(EVENT_OBJECT_FOCUS), moves) << testing::PrintToString(std::wstring(name));
        EXPECT_EQ(nameFromEvent(WinEventHook::last(EVENT_OBJECT_FOCUS)), name);
    }
    ComPtr<IAccessible> window = client();
    ASSERT_TRUE(window);
    std::vector<std::wstring> order;
    std::map<std::wstring, IAccessible*> children = childrenByName(window.get(), &order);
    ASSERT_EQ(children.count(L"Licence"), 1u);
    // The link is exposed under its text with the link role, and it is focusable.
    EXPECT_EQ(roleOf(children[L"Licence"]), ROLE_SYSTEM_LINK);
    EXPECT_TRUE(stateOf(children[L"Licence"]) & STATE_SYSTEM_FOCUSABLE);
    release(children);
}
