#pragma once
// Accessible objects: what screen readers learn of the toolkit's items through IAccessible
// (LxAccessibleInterface wraps one object for COM). One object is made per request and holds its
// item weakly, so every answer about a destroyed item fails.
//
// Three kinds exist: LxApplicationAccessible (role 14, its children are the top-level frame
// windows), LxFrameWindowAccessible (role 10; its children are those of its background, its window
// item and its pop-up layer) and LxAccessibleObject for every other item (role 10, refined by
// class: push button and check box 43, label 41, edit 42, progress bar 48, scroll bar 3, title bar
// 1, image widget 53; pictures and decorations, that is image items showing an image, nine-patch
// images and widgets' state backgrounds, are graphics, 40, never tab stops; buttons, check boxes,
// progress bars, scroll bars and edits have no children, their parts being read with them; items
// that draw nothing and hold nothing visible, spacers, empty layers and empty texts, are left out).
// A factory registered for a class (or a base class) is asked first; lxInstallAccessibility
// registers the one for push buttons (role 43, named by their text) and installs the provider that
// native windows ask on WM_GETOBJECT. Every widget and frame window calls it when it is made.
//
// Names: the item's accessible name, else the name override, else (frame window) the title, else
// (label) its text, else nothing for a picture (decoration) and "NoNameWidget" for the rest.
// Values: a check box "$Checked" or "Unchecked" followed by its text, a push button its text, an
// edit its text, a progress bar its percentage ("25%" at 0.25), a text item its text. UI thread
// only.

#include <windows.h>

#include "LxContainers.h"
#include "LxGeometry.h"
#include "LxWeakRef.h"

class LxFrameWindow;
class LxGraphicsItem;

class LxAccessibleObject {
public:
    enum TextKind { Name = 0, Description = 1, Value = 2, Help = 3, KeyboardShortcut = 4, TextKindCount = 5 };
    enum Relation : unsigned {
        Self = 0x1, Ancestor = 0x2, Child = 0x4, Descendant = 0x8, Sibling = 0x10, Up = 0x100, Down = 0x200,
        Left = 0x400, Right = 0x800, Covers = 0x1000, Covered = 0x2000, FocusChild = 0x10000, Label = 0x20000,
        Labelled = 0x40000, Controller = 0x80000, Controlled = 0x100000,
    };
    enum State : unsigned {
        Unavailable = 0x1, Selected = 0x2, Focused = 0x4, Checked = 0x10, Default = 0x100, Invisible = 0x8000,
        Sizeable = 0x20000,
        Movable = 0x40000, Focusable = 0x100000,
    };
    static constexpr const wchar_t* kNoName = L"NoNameWidget";

    explicit LxAccessibleObject(LxGraphicsItem* item = nullptr, int defaultRole = 10);
    virtual ~LxAccessibleObject() = default;
    LxAccessibleObject(const LxAccessibleObject&) = delete;
    LxAccessibleObject& operator=(const LxAccessibleObject&) = delete;

    virtual bool isValid() const;
    virtual LxGraphicsItem* item() const { return m_item.get(); }
    virtual int childCount() const;
    // 1-based index of the object's item among this object's children; -1 when it is none.
    virtual int indexOfChild(const LxAccessibleObject* child) const;
    virtual unsigned relationTo(int child, LxAccessibleObject* other, int otherChild);
    // Screen coordinates: -1 outside or invisible, 0 this object, n the n-th child.
    virtual int childAt(int x, int y) const;
    // 0 and the new target object (owned by the caller), or -1 and null.
    virtual int navigate(unsigned relation, int entry, LxAccessibleObject** target) const;
    virtual LxString text(int kind, int child) const;
    virtual void setText(int, const LxString&) {}
    // Screen rectangle (left, top, right, bottom inclusive); empty for an invisible item.
    virtual LxRect rect(int child) const;
    virtual int role(int child) const;
    virtual unsigned state(int child) const;
    virtual void setValue(const LxString& value);
    virtual int actionCount() const { return 0; }
    virtual LxString actionText(int action, int kind, int child) const;
    virtual bool doAction(int action, int child);
    virtual LxList<LxGraphicsItem*> children() const;

    void setOverride(int kind, const LxString& text);
    const LxString& overrideText(int kind) const { return m_overrides[kind]; }
    int defaultRole() const { return m_defaultRole; }

    // The accessible object of an item: a registered factory, else the defaults. Null for null.
    static LxAccessibleObject* create(LxGraphicsItem* item);

protected:
    // The object of the n-th child (1-based); null when out of range.
    LxAccessibleObject* childObject(int n) const;
    // The object that is this one's parent: the parent item's, or the application's.
    LxAccessibleObject* parentObject() const;
    // The item's rectangle on the screen; empty when it is not visible or not shown.
    static LxRect screenRectOf(const LxGraphicsItem* item);
    static bool guardActive(const LxAccessibleObject* object) { return object && object->m_guard; }

    LxWeakPtr<LxGraphicsItem> m_item;
    int m_defaultRole;
    LxString m_overrides[TextKindCount];
    bool m_guard = false;
};

class LxFrameWindowAccessible : public LxAccessibleObject {
public:
    explicit LxFrameWindowAccessible(LxFrameWindow* window);

    LxList<LxGraphicsItem*> children() const override;
    LxString text(int kind, int child) const override;
    unsigned state(int child) const override;
    bool doAction(int action, int child) override;
    LxFrameWindow* frameWindow() const;
};

class LxApplicationAccessible : public LxAccessibleObject {
public:
    LxApplicationAccessible() : LxAccessibleObject(nullptr, 14) {}

    bool isValid() const override { return true; }
    int childCount() const override;
    int indexOfChild(const LxAccessibleObject* child) const override;
    unsigned relationTo(int child, LxAccessibleObject* other, int otherChild) override;
    int childAt(int x, int y) const override;
    int navigate(unsigned relation, int entry, LxAccessibleObject** target) const override;
    LxString text(int kind, int child) const override;
    LxRect rect(int child) const override;
    int role(int child) const override;
    unsigned state(int child) const override;
    void setValue(const LxString&) override {}
    bool doAction(int action, int child) override;
    LxList<LxGraphicsItem*> children() const override;

    // The items of the toolkit's top-level frame windows, and the one whose window is active.
    static LxList<LxGraphicsItem*> frameWindows();
    static LxFrameWindow* activeFrameWindow();
};

// Makes an item's accessible object; registered per class name.
using LxAccessibleFactory = LxAccessibleObject* (*)(LxGraphicsItem* item);
void lxRegisterAccessibleFactory(const wchar_t* className, LxAccessibleFactory factory);

// Registers the push button factory and installs the provider; once per process.
void lxInstallAccessibility();

// The percentage text of a progress value: 0.25 gives "25%", 1 gives "100%".
LxString lxProgressValueText(double value);
