/*
 * Builds the accessibility objects that describe toolkit graphics items to assistive technology.
 * create() finds a factory registered for the item's class or one of its bases, or falls back to a
 * frame-window object or a plain object, and each object answers names, roles, states, rectangles,
 * relations and navigation by reading its item live. Children are numbered from 1 in the order
 * children() gives, and 0 means the object itself; a query aimed at a child creates a temporary
 * object for it, asks it with child 0 and deletes it. Frame windows sit under one application
 * object, and lxInstallAccessibility() installs the provider that wraps these objects for
 * IAccessible. Objects returned by create(), childObject(), parentObject() and navigate() belong
 * to the caller.
 */
#include "LxAccessible.h"

#include <cmath>
#include <cwctype>

#include "LxAccessibility.h"
#include "LxAccessibleInterface.h"
#include "LxApplication.h"
#include "LxCheckBox.h"
#include "LxEvent.h"
#include "LxFrameWindow.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxGraphicsView.h"
#include "LxLabel.h"
#include "LxProgressBar.h"
#include "LxPushButton.h"
#include "LxScrollBar.h"
#include "LxSimpleEdit.h"
#include "LxUrl.h"
#include "LxWindow.h"

namespace {

// A function-local static, so the map is built on first use whatever order static objects start
// in; lxRegisterAccessibleFactory() fills it and create() reads it.
LxMap<LxString, LxAccessibleFactory>& factories()
{
    static LxMap<LxString, LxAccessibleFactory> table;
    return table;
}

// The standard actions: name, description and keyboard shortcut of -1 to -11.
struct ActionTexts {
    const wchar_t* name;
    const wchar_t* description;
    const wchar_t* shortcut;
};
// Indexed by -action - 1: action -1 (Press) is entry 0, -2 (SetFocus) is entry 1 and -11
// (AddToSelection) is entry 10.
const ActionTexts kActions[] = {
    {L"Press", L"", L"Space"},
    {L"SetFocus", L"Passes focus to this widget", L""},
    {L"Increase", L"", L""},
    {L"Decrease", L"", L""},
    {L"Accept", L"", L""},
    {L"Cancel", L"", L""},
    {L"Select", L"", L""},
    {L"ClearSelection", L"", L""},
    {L"RemoveSelection", L"", L""},
    {L"ExtendSelection", L"", L""},
    {L"AddToSelection", L"", L""},
};
// Must stay equal to the position of "SetFocus" above: -2 gives index 1.
constexpr int kSetFocus = -2;

LxString actionTextOf(int action, int kind)
{
    // Example: action -3 gives index 2, "Increase"; action 0 or any positive action gives a
    // negative index and -12 gives 11, past the end, and each of these yields an empty text.
    const int index = -action - 1;
    if (index < 0 || index >= static_cast<int>(sizeof kActions / sizeof kActions[0]))
        return LxString();
    switch (kind) {
    case LxAccessibleObject::Name:
        return kActions[index].name;
    case LxAccessibleObject::Description:
        return kActions[index].description;
    case LxAccessibleObject::KeyboardShortcut:
        return kActions[index].shortcut;
    default:
        return LxString();
    }
}

// The character after the first single "&" of the name, upper-cased; "&&" stands for itself.
LxString shortcutOf(const LxString& name)
{
    const wchar_t* text = name.c_str();
    // Stops one character before the end, so a trailing "&" has no character to name and yields
    // nothing. Example: "Save && &quit" skips the pair, then finds "&q" and returns "Q".
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (text[i] != L'&')
            continue;
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        const wchar_t upper = static_cast<wchar_t>(std::towupper(text[i + 1]));
        return LxString(&upper, 1);
    }
    return LxString();
}

LxString textOfButton(const LxPushButton* button)
{
    // A button without a text item reads as empty.
    const LxGraphicsSimpleTextItem* text = button->textItem();
    return text ? text->text() : LxString();
}

LxGraphicsView* viewOf(const LxGraphicsItem* item)
{
    // The first view of the item's scene; null when the item, its scene or the scene's views are
    // missing.
    LxGraphicsScene* scene = item ? item->scene() : nullptr;
    return scene && !scene->views().isEmpty() ? scene->views().first() : nullptr;
}

LxPoint centreOf(const LxRect& r)
{
    // Integer midpoint, truncated toward zero: left 10 and right 21 give 15.
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool hasKeyboardFocus(const LxGraphicsItem* item)
{
    return item && item->hasFocus();
}

constexpr int kGraphicRole = 40;

// Pictures and decorations, which screen readers meet as graphics: an image item showing an
// image, a nine-patch image and a widget's state background. An image item without an image is
// a layer holding other items.
bool isPicture(const LxGraphicsItem* item)
{
    // An image item with an image counts as a picture here even when it also has children.
    if (const auto* picture = lx_cast<LxGraphicsPixmapItem>(item))
        return !picture->pixmap().isNull();
    if (const auto* picture = lx_cast<LxGraphicsMarginsPixmapItem>(item))
        return !picture->pixmap().isNull();
    return lx_cast<LxGraphicsFrameItem>(item) != nullptr;
}

// An item that draws nothing of its own (a plain item, an image item without an image, a text item
// without text) and holds nothing visible: a spacer, an empty layer or an empty text, which is no
// object of the tree.
bool isEmptyLayer(const LxGraphicsItem* item)
{
    const auto* picture = lx_cast<LxGraphicsPixmapItem>(item);
    const auto* text = lx_cast<LxGraphicsSimpleTextItem>(item);
    // Three ways to draw nothing: the no-contents flag, an item of exactly the base class (not a
    // subclass), or an image or text item with nothing to show.
    const bool drawsNothing = item->testFlag(LxGraphicsItem::ItemHasNoContents) ||
                              item->classInfo() == LxGraphicsItem::staticClassInfo() ||
                              (picture && picture->pixmap().isNull()) || (text && text->text().isEmpty());
    // An accessible name keeps even an empty item in the tree.
    if (!drawsNothing || !item->accessibleName().isEmpty())
        return false;
    for (const LxGraphicsItem* child : item->childItems())
        if (child->isVisible())
            return false;
    return true;
}

class PushButtonAccessible : public LxAccessibleObject {
public:
    // The button's text becomes the Name override once, when the object is built; an accessible
    // name on the item still wins in text(Name).
    explicit PushButtonAccessible(LxGraphicsItem* item) : LxAccessibleObject(item, 43)
    {
        if (auto* button = lx_cast<LxPushButton>(item))
            setOverride(Name, textOfButton(button));
    }
};

LxAccessibleObject* makePushButtonAccessible(LxGraphicsItem* item)
{
    return new PushButtonAccessible(item);
}

class Provider : public LxAccessibilityProvider {
public:
    // Hands the new object to LxAccessibleInterface::wrap(); null when create() gives none.
    IAccessible* accessibleFor(LxGraphicsItem* item) override
    {
        LxAccessibleObject* object = LxAccessibleObject::create(item);
        return object ? LxAccessibleInterface::wrap(object) : nullptr;
    }
    bool accessibleName(LxGraphicsItem* item, LxString* name) override
    {
        // Only the name is needed, so the temporary object is deleted at once; false only when no
        // object could be made.
        LxAccessibleObject* object = LxAccessibleObject::create(item);
        if (!object)
            return false;
        *name = object->text(LxAccessibleObject::Name, 0);
        delete object;
        return true;
    }
};

}  // namespace

void lxRegisterAccessibleFactory(const wchar_t* className, LxAccessibleFactory factory)
{
    // A null class name or factory is ignored.
    if (className && factory)
        factories().insert(LxString(className), factory);
}

void lxInstallAccessibility()
{
    // The flag makes later calls do nothing, and the provider is static so the pointer given to
    // lxSetAccessibilityProvider() stays valid for the program's life.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    lxRegisterAccessibleFactory(L"LxPushButton", &makePushButtonAccessible);
    static Provider provider;
    lxSetAccessibilityProvider(&provider);
}

LxString lxProgressValueText(double value)
{
    wchar_t text[32];
    // The value is a fraction: 0.427 becomes 42.7, lround() makes it 43 and "%%" adds a literal
    // percent sign, giving "43%"; lround() returns long, matching %ld.
    swprintf(text, 32, L"%ld%%", std::lround(value * 100.0));
    return text;
}

// --- items

LxAccessibleObject::LxAccessibleObject(LxGraphicsItem* item, int defaultRole) : m_item(item), m_defaultRole(defaultRole)
{
}

LxAccessibleObject* LxAccessibleObject::create(LxGraphicsItem* item)
{
    if (!item)
        return nullptr;
    // Walks from the most derived class to the root, so a factory for a base class serves every
    // subclass that has no nearer factory; a subclass of LxPushButton therefore gets
    // PushButtonAccessible.
    for (const LxClassInfo* info = item->classInfo(); info; info = info->base()) {
        const LxAccessibleFactory factory = factories().value(LxString(info->className()), nullptr);
        if (factory)
            return factory(item);
    }
    if (auto* frame = lx_cast<LxFrameWindow>(item))
        return new LxFrameWindowAccessible(frame);
    // Reached only when no class in the chain has a factory.
    return new LxAccessibleObject(item, 10);
}

bool LxAccessibleObject::isValid() const
{
    return item() != nullptr;
}

void LxAccessibleObject::setOverride(int kind, const LxString& text)
{
    if (kind >= 0 && kind < TextKindCount)
        m_overrides[kind] = text;
}

LxList<LxGraphicsItem*> LxAccessibleObject::children() const
{
    LxList<LxGraphicsItem*> list;
    // A button, a check box, a progress bar, a scroll bar and an edit are read as one: their parts
    // (state background, text, icon, bar, thumb) are no objects of their own.
    LxGraphicsItem* own = item();
    // These types return before their children are looked at, so a check box, which converts to
    // LxPushButton in textOfButton() calls, is also read as one object.
    if (lx_cast<LxPushButton>(own) || lx_cast<LxProgressBar>(own) || lx_cast<LxScrollBar>(own) ||
        lx_cast<LxSimpleEdit>(own))
        return list;
    if (own)
        for (LxGraphicsItem* child : own->childItems())
            if (child->isVisible() && !lx_cast<LxFrameWindow>(child) && !isEmptyLayer(child))
                list.append(child);
    return list;
}

int LxAccessibleObject::childCount() const
{
    return static_cast<int>(children().size());
}

int LxAccessibleObject::indexOfChild(const LxAccessibleObject* child) const
{
    const int index = child ? children().indexOf(child->item()) : -1;
    // Converts the list position to the 1-based numbering childObject() expects; -1 when the item
    // is not a child.
    return index < 0 ? -1 : index + 1;
}

LxAccessibleObject* LxAccessibleObject::childObject(int n) const
{
    const LxList<LxGraphicsItem*> list = children();
    // n outside 1..size, 0 included, yields null.
    if (n < 1 || n > static_cast<int>(list.size()))
        return nullptr;
    return create(list.at(static_cast<std::size_t>(n - 1)));
}

LxAccessibleObject* LxAccessibleObject::parentObject() const
{
    LxGraphicsItem* own = item();
    if (!own)
        return nullptr;
    // A frame window's item sits inside its own layers: its parent is the application.
    if (own->parentItem() && !lx_cast<LxFrameWindow>(own))
        return create(own->parentItem());
    return new LxApplicationAccessible();
}

LxRect LxAccessibleObject::screenRectOf(const LxGraphicsItem* item)
{
    // An item not visible in its scene, or in a scene without a view, has an empty rectangle.
    if (!item || !item->isVisibleTo(nullptr))
        return LxRect();
    const LxGraphicsView* view = viewOf(item);
    HWND hwnd = lxNativeWindowOf(item);
    if (!view)
        return LxRect();
    // Through the view: at a DPI other than 96 the item covers its size times the view's scale.
    const LxPointF scenePoint = item->mapToScene(LxPointF{0, 0});
    const LxPointF viewPoint = view->mapFromScene(scenePoint);
    const LxPointF viewEnd = view->mapFromScene(item->mapToScene(LxPointF{item->width(), item->height()}));
    // The corner is the view point plus the view's offset in the window's client area, then moved
    // to screen coordinates by ClientToScreen() when the item has a native window.
    POINT corner = {lxRound(viewPoint.x + view->geometry().x), lxRound(viewPoint.y + view->geometry().y)};
    const bool scaled = view->scale() != 1.0;
    // When scaled, the size is the distance between the two mapped corners, e.g. corners at 15 and
    // 165 give a width of 150; otherwise the item's own size is rounded.
    const int width = scaled ? lxRound(viewEnd.x) - lxRound(viewPoint.x) : lxRound(item->width());
    const int height = scaled ? lxRound(viewEnd.y) - lxRound(viewPoint.y) : lxRound(item->height());
    if (hwnd)
        ClientToScreen(hwnd, &corner);
    return LxRect::fromSize(corner.x, corner.y, width, height);
}

LxRect LxAccessibleObject::rect(int child) const
{
    // The pattern used by every per-child query: a temporary object for child n, asked about
    // itself and deleted.
    if (child != 0) {
        LxAccessibleObject* object = childObject(child);
        const LxRect r = object ? object->rect(0) : LxRect();
        delete object;
        return r;
    }
    return screenRectOf(item());
}

int LxAccessibleObject::role(int child) const
{
    if (child != 0) {
        LxAccessibleObject* object = childObject(child);
        const int r = object ? object->role(0) : 0;
        delete object;
        return r;
    }
    const LxGraphicsItem* own = item();
    if (!own)
        return 0;
    struct ClassRole {
        const wchar_t* className;
        int role;
    };
    // A text that Tab reaches is a link (30); other texts are static text (41).
    if (own->inherits(L"LxGraphicsSimpleTextItem"))
        return (own->focusPolicy() & 1) ? 30 : 41;
    // Pictures come next, ahead of the class table.
    if (isPicture(own))
        return kGraphicRole;
    // The first class the item inherits wins, so LxCheckBox must stay ahead of LxPushButton or
    // check boxes would take the button role.
    static const ClassRole roles[] = {{L"LxCheckBox", 44}, {L"LxPushButton", 43}, {L"LxLabel", 41}, {L"LxSimpleEdit", 42},
                                      {L"LxProgressBar", 48}, {L"LxScrollBar", 3}, {L"LxTitleBar", 1},
                                      {L"LxImageWidget", 53}};
    for (const ClassRole& entry : roles)
        if (own->inherits(entry.className))
            return entry.role;
    return m_defaultRole;
}

unsigned LxAccessibleObject::state(int child) const
{
    if (child != 0) {
        LxAccessibleObject* object = childObject(child);
        const unsigned s = object ? object->state(0) : 0;
        delete object;
        return s;
    }
    const LxGraphicsItem* own = item();
    if (!own)
        return 0;
    unsigned bits = 0;
    // Each bit is read from the item at the time of the call; nothing is cached.
    if (!own->isVisible())
        bits |= Invisible;
    if (hasKeyboardFocus(own))
        bits |= Focused;
    if (own->focusPolicy() & 1)  // keyboard focus: a tab stop
        bits |= Focusable;
    if (!own->isEnabled())
        bits |= Unavailable;
    if (const auto* box = lx_cast<LxCheckBox>(own))
        if (box->isChecked())
            bits |= Checked;
    // The button Enter clicks is announced as the default one.
    if (own->scene() && own->scene()->specialItem(LxGraphicsScene::DefaultButton) == own)
        bits |= Default;
    return bits;
}

// Name tries, in order: the item's accessible name, the override, a frame window's title, a
// label's text, a text item's text; a picture then reads as empty and anything else as kNoName.
// Example: a button showing "OK" with no accessible name returns the override "OK".
LxString LxAccessibleObject::text(int kind, int child) const
{
    if (child != 0) {
        LxAccessibleObject* object = childObject(child);
        const LxString t = object ? object->text(kind, 0) : LxString();
        delete object;
        return t;
    }
    const LxGraphicsItem* own = item();
    if (!own || kind < 0 || kind >= TextKindCount)
        return LxString();
    const LxString& overridden = m_overrides[kind];
    switch (kind) {
    case Name: {
        if (!own->accessibleName().isEmpty())
            return own->accessibleName();
        if (!overridden.isEmpty())
            return overridden;
        if (const auto* frame = lx_cast<LxFrameWindow>(own))
            if (!frame->windowTitle().isEmpty())
                return frame->windowTitle();
        // A label and a text (a link among them) are read by their text.
        if (const auto* label = lx_cast<LxLabel>(own))
            if (label->textItem() && !label->textItem()->text().isEmpty())
                return label->textItem()->text();
        if (const auto* text = lx_cast<LxGraphicsSimpleTextItem>(own))
            if (!text->text().isEmpty())
                return text->text();
        // A picture without a name of its own is decoration: nothing to read.
        if (isPicture(own))
            return LxString();
        return kNoName;
    }
    case Description:
        if (!overridden.isEmpty())
            return overridden;
        // Description: override first, then the item's accessible description, then its hint text.
        return own->accessibleDescription().isEmpty() ? own->hintText() : own->accessibleDescription();
    case Value: {
        if (!overridden.isEmpty())
            return overridden;
        // Value: a text item's text, a check box's state word followed by its text, a button's
        // text, an edit's text or a progress bar's percentage.
        if (const auto* text = lx_cast<LxGraphicsSimpleTextItem>(own))
            return text->text();
        if (const auto* box = lx_cast<LxCheckBox>(own)) {
            LxString value(box->isChecked() ? L"$Checked" : L"Unchecked");
            value += textOfButton(box);
            return value;
        }
        if (const auto* button = lx_cast<LxPushButton>(own))
            return textOfButton(button);
        if (const auto* edit = lx_cast<LxSimpleEdit>(own))
            return edit->text();
        if (const auto* bar = lx_cast<LxProgressBar>(own))
            return lxProgressValueText(bar->value());
        return LxString();
    }
    case Help:
        return overridden.isEmpty() ? own->helpText() : overridden;
    case KeyboardShortcut:
        // Derived from the resolved name, so a button named "&Open" gets "O".
        return overridden.isEmpty() ? shortcutOf(text(Name, 0)) : overridden;
    default:
        return LxString();
    }
}

void LxAccessibleObject::setValue(const LxString& value)
{
    // An edit's value is its text: it is replaced, and no override hides later typing.
    if (auto* edit = lx_cast<LxSimpleEdit>(item())) {
        edit->setText(value);
        return;
    }
    // The override lives in this object only; another object create() makes for the same item
    // starts without it.
    m_overrides[Value] = value;
}

LxString LxAccessibleObject::actionText(int action, int kind, int) const
{
    // Action 0, the default action, is described as SetFocus; the child argument is not used.
    return actionTextOf(action == 0 ? kSetFocus : action, kind);
}

bool LxAccessibleObject::doAction(int action, int child)
{
    if (child != 0) {
        LxAccessibleObject* object = childObject(child);
        const bool done = object && object->doAction(action, 0);
        delete object;
        return done;
    }
    LxGraphicsItem* own = item();
    // Only the default action and SetFocus are accepted, and a disabled item refuses both.
    if (!own || (action != 0 && action != kSetFocus) || !own->isEnabled())
        return false;
    // An item that takes focus receives it before either action goes on.
    if (own->focusPolicy() != 0)
        own->setFocus();
    if (action == kSetFocus)
        return true;
    // The default action toggles a check box; another focusable item gets a synthetic left click,
    // sent through its view or, without one, straight to the scene.
    if (auto* box = lx_cast<LxCheckBox>(own)) {
        box->setChecked(!box->isChecked());
    } else if (own->focusPolicy() != 0) {
        LxMouseClickedEvent click;
        click.mouse.button = LxMouseEvent::LeftButton;
        click.pressedItem = own;
        click.setTarget(own);
        if (LxGraphicsView* view = viewOf(own))
            view->sendEvent(&click);
        else if (LxGraphicsScene* scene = own->scene())
            scene->sendEventToItem(own, &click);
    }
    return true;
}

int LxAccessibleObject::childAt(int x, int y) const
{
    const LxGraphicsItem* own = item();
    if (!own || !own->isVisible())
        return -1;
    // -1 when the point is outside this object or it is hidden, 0 when inside but on no child,
    // else the 1-based index of the first child in children() order whose screen rectangle holds
    // it.
    const LxRect self = rect(0);
    if (self.isEmpty() || !self.contains(x, y))
        return -1;
    const LxList<LxGraphicsItem*> list = children();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const LxRect r = screenRectOf(list.at(i));
        if (!r.isEmpty() && r.contains(x, y))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

unsigned LxAccessibleObject::relationTo(int child, LxAccessibleObject* other, int otherChild)
{
    if (m_guard || !other)
        return 0;
    LxGraphicsItem* own = item();
    LxGraphicsItem* theirs = other->item();
    if (!own || !theirs)
        return 0;
    unsigned relation = 0;
    LxGraphicsScene* scene = own->scene();
    if (scene && scene->focusItem() == own && (theirs == own || theirs->isAncestorOf(own)))
        relation |= FocusChild;
    m_guard = true;
    const unsigned back = other->relationTo(otherChild, this, child);
    m_guard = false;
    // What the other object says it is to this one is turned around: its Controller becomes
    // Controlled here, its Label becomes Labelled.
    if (back & Controller)
        relation |= Controlled;
    if (back & Label)
        relation |= Labelled;
    // Same item: child indices decide between Self, Ancestor and Child.
    if (own == theirs) {
        if (child == 0 && otherChild == 0)
            return relation | Self;
        if (child == 0)
            return relation | Ancestor;
        if (otherChild == 0)
            return relation | Child;
    }
    if (own->parentItem() == theirs)
        return relation | Child;
    if (own->parentItem() && own->parentItem() == theirs->parentItem()) {
        relation |= Sibling;
        const LxRect mine = rect(0);
        const LxRect others = other->rect(0);
        if (mine.intersects(others) && !(state(0) & Invisible) && !(other->state(0) & Invisible)) {
            LxAccessibleObject* parent = parentObject();
            if (parent) {
                // Overlapping visible siblings: the one later in the parent's children() reports
                // Covers, matching navigate(Covers), which looks forward in the list.
                relation |= parent->indexOfChild(this) > parent->indexOfChild(other) ? Covers : Covered;
                delete parent;
            }
        } else {
            // Apart: compared by centres, e.g. centres (50,20) and (120,20) give Left and no
            // vertical bit because the y values are equal.
            const LxPoint a = centreOf(mine), b = centreOf(others);
            if (a.x < b.x)
                relation |= Left;
            else if (a.x > b.x)
                relation |= Right;
            if (a.y < b.y)
                relation |= Up;
            else if (a.y > b.y)
                relation |= Down;
        }
        return relation;
    }
    if (theirs == own || theirs->isAncestorOf(own))
        relation |= Descendant;
    else if (own->isAncestorOf(theirs))
        relation |= Ancestor;
    return relation;
}

int LxAccessibleObject::navigate(unsigned relation, int entry, LxAccessibleObject** target) const
{
    *target = nullptr;
    LxGraphicsItem* own = item();
    if (!own)
        return -1;
    switch (relation) {
    case Self:
        *target = create(own);
        break;
    case Ancestor: {
        // entry counts levels: 1 is the parent. When the chain ends exactly at the last step the
        // application stands in, e.g. an item directly in a frame window with entry 2; an earlier
        // end fails.
        if (entry < 1)
            return -1;
        LxGraphicsItem* up = own;
        for (int step = 0; step < entry; ++step) {
            // A frame window's chain ends at its own item: the application is above it.
            LxGraphicsItem* parent = lx_cast<LxFrameWindow>(up) ? nullptr : up->parentItem();
            if (!parent) {
                if (step == entry - 1)
                    *target = new LxApplicationAccessible();
                return *target ? 0 : -1;
            }
            up = parent;
        }
        *target = create(up);
        break;
    }
    case Child:
        *target = childObject(entry);
        break;
    case Sibling: {
        // The parent's Child lookup with the same entry, so entry is a 1-based index among all the
        // parent's children, this item included.
        LxAccessibleObject* parent = parentObject();
        if (parent) {
            LxAccessibleObject* sibling = nullptr;
            if (parent->navigate(Child, entry, &sibling) == 0)
                *target = sibling;
            delete parent;
        }
        break;
    }
    case Up:
    case Down:
    case Left:
    case Right: {
        LxAccessibleObject* parent = parentObject();
        if (!parent)
            return -1;
        const LxRect s = rect(0);
        // The half-sizes come from this object's rectangle and are added to both sides, so dx for
        // Up and Down is just the difference of the left edges and dy for Left and Right that of
        // the top edges.
        const int halfWidth = (s.right - s.left + 1) / 2, halfHeight = (s.bottom - s.top + 1) / 2;
        const LxPoint sc = centreOf(s);
        long best = 100000;
        LxGraphicsItem* winner = nullptr;
        for (LxGraphicsItem* candidate : parent->children()) {
            if (candidate == own || !candidate->isVisible())
                continue;
            const LxRect c = screenRectOf(candidate);
            if (c.isEmpty())
                continue;
            const LxPoint cc = centreOf(c);
            double dx = 0, dy = 0;
            // A candidate counts only when its centre lies strictly in the asked direction; the
            // distance runs from its near edge to this object's facing edge. Example: own
            // (100,100)-(200,140), candidate (110,40)-(210,80) for Up: dx 10, dy -20, distance 22.
            if (relation == Up && cc.y < sc.y) {
                dx = (c.left + halfWidth) - (s.left + halfWidth);
                dy = c.bottom - s.top;
            } else if (relation == Down && cc.y > sc.y) {
                dx = (c.left + halfWidth) - (s.left + halfWidth);
                dy = c.top - s.bottom;
            } else if (relation == Left && cc.x < sc.x) {
                dx = c.right - s.left;
                dy = (c.top + halfHeight) - (s.top + halfHeight);
            } else if (relation == Right && cc.x > sc.x) {
                dx = c.left - s.right;
                dy = (c.top + halfHeight) - (s.top + halfHeight);
            } else {
                continue;
            }
            // Truncated to whole pixels; a smaller distance replaces the best, so on a tie the
            // earlier sibling stays, and anything 100000 or farther never wins.
            const long distance = static_cast<long>(std::sqrt(dx * dx + dy * dy));
            if (distance < best) {
                best = distance;
                winner = candidate;
            }
        }
        delete parent;
        if (winner)
            *target = create(winner);
        break;
    }
    case Covers:
    case Covered: {
        if (entry < 1 || !own->parentItem())
            return -1;
        LxAccessibleObject* parent = parentObject();
        if (!parent)
            return -1;
        const LxList<LxGraphicsItem*> siblings = parent->children();
        delete parent;
        const int index = siblings.indexOf(own);
        const LxRect mine = rect(0);
        int found = 0;
        const int step = relation == Covers ? 1 : -1;
        // Walks forward for Covers and backward for Covered from this item's position, counting
        // visible siblings whose screen rectangle meets its own; the entry-th match is the target.
        // The loop does not run when the item is not in the list.
        for (int i = index + step; index >= 0 && i >= 0 && i < static_cast<int>(siblings.size()); i += step) {
            LxGraphicsItem* sibling = siblings.at(static_cast<std::size_t>(i));
            if (sibling->isVisible() && screenRectOf(sibling).intersects(mine) && ++found == entry) {
                *target = create(sibling);
                break;
            }
        }
        break;
    }
    case FocusChild: {
        LxGraphicsScene* scene = own->scene();
        LxGraphicsItem* focus = scene ? scene->focusItem() : nullptr;
        // The object itself when it holds focus, else the scene's focus item when it lies below
        // this item and still has focus.
        if (hasKeyboardFocus(own))
            *target = create(own);
        else if (focus && own->isAncestorOf(focus) && focus->hasFocus())
            *target = create(focus);
        break;
    }
    default:
        break;
    }
    return *target ? 0 : -1;
}

// --- frame windows

LxFrameWindowAccessible::LxFrameWindowAccessible(LxFrameWindow* window) : LxAccessibleObject(window, 10) {}

LxFrameWindow* LxFrameWindowAccessible::frameWindow() const
{
    return lx_cast<LxFrameWindow>(item());
}

LxList<LxGraphicsItem*> LxFrameWindowAccessible::children() const
{
    LxList<LxGraphicsItem*> list;
    LxFrameWindow* window = frameWindow();
    if (!window)
        return list;
    // Children are gathered from the background layer, the window item and the popup layer, in
    // that order; the background item itself is never listed.
    const LxGraphicsItem* parts[] = {window->backgroundItem(), window, window->popupLayer()};
    for (const LxGraphicsItem* part : parts) {
        if (!part)
            continue;
        for (LxGraphicsItem* child : part->childItems())
            if (child->isVisible() && !lx_cast<LxFrameWindow>(child) && child != window->backgroundItem() &&
                !isEmptyLayer(child))
                list.append(child);
    }
    return list;
}

LxString LxFrameWindowAccessible::text(int kind, int child) const
{
    return LxAccessibleObject::text(kind, child);
}

unsigned LxFrameWindowAccessible::state(int child) const
{
    unsigned bits = LxAccessibleObject::state(child);
    const LxFrameWindow* window = frameWindow();
    // Movable and Sizeable are added only for the window itself, not for a child index.
    if (child == 0 && window) {
        if (window->testFlag(LxGraphicsItem::ItemIsMovable))
            bits |= Movable;
        if (window->testAttribute(LxFrameWindow::Resizable))
            bits |= Sizeable;
    }
    return bits;
}

bool LxFrameWindowAccessible::doAction(int action, int child)
{
    LxFrameWindow* window = frameWindow();
    if (child != 0 || !window)
        return LxAccessibleObject::doAction(action, child);
    if ((action != 0 && action != kSetFocus) || !window->isEnabled())
        return false;
    // Both the default action and SetFocus bring the native window forward; true even when the
    // window has no native handle yet.
    if (HWND hwnd = window->nativeWindowHandle()) {
        SetForegroundWindow(hwnd);
        SetActiveWindow(hwnd);
    }
    return true;
}

// --- application

LxList<LxGraphicsItem*> LxApplicationAccessible::frameWindows()
{
    LxList<LxGraphicsItem*> list;
    LxApplication* app = LxApplication::instance();
    if (!app)
        return list;
    // The root item of each application window's scene, kept only when it is a frame window; the
    // order follows app->windows().
    for (LxWindow* window : app->windows()) {
        LxGraphicsView* view = window ? window->view() : nullptr;
        LxGraphicsScene* scene = view ? view->scene() : nullptr;
        LxGraphicsItem* root = scene ? scene->specialItem(LxGraphicsScene::WindowRoot) : nullptr;
        if (lx_cast<LxFrameWindow>(root))
            list.append(root);
    }
    return list;
}

LxFrameWindow* LxApplicationAccessible::activeFrameWindow()
{
    // GetActiveWindow() reports the active window of the calling thread's queue, so a frame counts
    // as active only when its handle matches that.
    HWND active = GetActiveWindow();
    for (LxGraphicsItem* item : frameWindows()) {
        auto* frame = static_cast<LxFrameWindow*>(item);
        if (active && frame->nativeWindowHandle() == active)
            return frame;
    }
    return nullptr;
}

LxList<LxGraphicsItem*> LxApplicationAccessible::children() const
{
    return frameWindows();
}

int LxApplicationAccessible::childCount() const
{
    return static_cast<int>(frameWindows().size());
}

int LxApplicationAccessible::indexOfChild(const LxAccessibleObject* child) const
{
    const int index = child ? frameWindows().indexOf(child->item()) : -1;
    return index < 0 ? -1 : index + 1;
}

unsigned LxApplicationAccessible::relationTo(int child, LxAccessibleObject* other, int otherChild)
{
    if (!other)
        return 0;
    // Only an object without an item is compared by child indices: Self, Ancestor or Child.
    if (!other->item()) {  // only the application's object describes no item
        if (child == 0 && otherChild == 0)
            return Self;
        return child == 0 ? Ancestor : otherChild == 0 ? Child : 0;
    }
    LxGraphicsItem* theirs = other->item();
    if (!theirs)
        return 0;
    // Any item that is a frame window or shares a frame window's scene is below the application.
    for (LxGraphicsItem* window : frameWindows()) {
        auto* frame = static_cast<LxFrameWindow*>(window);
        if (theirs == frame || theirs->scene() == frame->scene())
            return Ancestor;
    }
    return 0;
}

int LxApplicationAccessible::childAt(int x, int y) const
{
    const LxList<LxGraphicsItem*> windows = frameWindows();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        HWND hwnd = static_cast<LxFrameWindow*>(windows.at(i))->nativeWindowHandle();
        RECT r = {};
        // Screen window rectangles, half-open on the right and bottom; unlike the item version, a
        // miss gives -1, never 0.
        if (hwnd && GetWindowRect(hwnd, &r) && x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int>(i) + 1;
    }
    return -1;
}

int LxApplicationAccessible::navigate(unsigned relation, int entry, LxAccessibleObject** target) const
{
    *target = nullptr;
    // Only Self, Child (1-based) and FocusChild (the active frame window) are answered; every
    // other relation fails.
    if (relation == Self) {
        *target = new LxApplicationAccessible();
    } else if (relation == Child) {
        const LxList<LxGraphicsItem*> windows = frameWindows();
        if (entry >= 1 && entry <= static_cast<int>(windows.size()))
            *target = create(windows.at(static_cast<std::size_t>(entry - 1)));
    } else if (relation == FocusChild) {
        if (LxFrameWindow* active = activeFrameWindow())
            *target = create(active);
    }
    return *target ? 0 : -1;
}

LxString LxApplicationAccessible::text(int kind, int child) const
{
    if (child != 0)
        return LxString();
    if (kind == Name) {
        const LxFrameWindow* active = activeFrameWindow();
        return active ? active->windowTitle() : LxString();
    }
    // The path that LxUrl gives for "bin:".
    if (kind == Description)
        return LxUrl(LxString(L"bin:")).path();
    return LxString();
}

LxRect LxApplicationAccessible::rect(int) const
{
    return LxRect();
}

int LxApplicationAccessible::role(int child) const
{
    return child == 0 ? 14 : 0;
}

unsigned LxApplicationAccessible::state(int) const
{
    return activeFrameWindow() ? Focused : 0;
}

bool LxApplicationAccessible::doAction(int action, int)
{
    // Accepts actions 0 and 1 and activates the active frame window, or the first one when none is
    // active.
    if (action != 0 && action != 1)
        return false;
    LxFrameWindow* window = activeFrameWindow();
    if (!window) {
        const LxList<LxGraphicsItem*> windows = frameWindows();
        window = windows.isEmpty() ? nullptr : static_cast<LxFrameWindow*>(windows.first());
    }
    HWND hwnd = window ? window->nativeWindowHandle() : nullptr;
    // True only when SetActiveWindow() returns a non-null handle, the window that was active
    // before.
    return hwnd && SetActiveWindow(hwnd) != nullptr;
}
