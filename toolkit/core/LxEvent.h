#pragma once
// The toolkit's event classes. Every event class has type tag 0, so each gets the next type id of
// the process; type() is the record that dispatch tables and handler switches compare by identity
// (the event's own class, no base-class fallback).
//
// An event is built on the stack by its sender, delivered synchronously (LxEventDispatcher) and
// destroyed afterwards. The weak references inside never keep an item alive: an item destroyed
// during delivery reads as null. Events carry no Win32 types: the window adapter fills them from
// the messages it translates, so delivery runs without any window. UI thread only.

#include <cstdint>

#include "LxGeometry.h"
#include "LxRttiObject.h"
#include "LxWeakRef.h"

class LxGraphicsItem;
class LxGraphicsScene;
class LxGraphicsView;
class LxPainter;

#define LX_EVENT_CLASS(Class, Base) \
    class Class : public Base {     \
        LX_DECLARE_CLASS(Class)     \
                                    \
    public:

class LxEvent : public LxRttiObject {
    LX_DECLARE_CLASS(LxEvent)

public:
    enum Flag : std::uint16_t { Accepted = 0x1, Tunnel = 0x2 };

    LxEvent() = default;
    ~LxEvent() override = default;

    virtual const LxClassInfo* type() const { return classInfo(); }
    // Positional events compute their scene position from the view position, and their item
    // position from the scene position; the others do nothing.
    virtual void mapFromView(LxGraphicsView*) {}
    virtual void mapToItem(LxGraphicsItem*) {}
    // The item that receives the event in the scene; null when none.
    virtual LxGraphicsItem* targetItem(LxGraphicsScene*) { return nullptr; }
    LxGraphicsItem* findTarget(LxGraphicsView* view);
    // Whether the item may receive the event.
    virtual bool acceptsItem(LxGraphicsItem*) const { return true; }

    bool isAccepted() const { return (m_flags & Accepted) != 0; }
    void setAccepted(bool accepted)
    {
        m_flags = static_cast<std::uint16_t>(accepted ? (m_flags | Accepted) : (m_flags & ~Accepted));
    }
    void accept() { setAccepted(true); }
    void ignore() { setAccepted(false); }
    bool tunnels() const { return (m_flags & Tunnel) != 0; }
    void setTunnel(bool on)
    {
        m_flags = static_cast<std::uint16_t>(on ? (m_flags | Tunnel) : (m_flags & ~Tunnel));
    }
    std::uint16_t flags() const { return m_flags; }

protected:
    std::uint16_t m_flags = 0;
};

class LxSceneEvent : public LxEvent {
    LX_DECLARE_CLASS(LxSceneEvent)

public:
    LxGraphicsItem* targetItem(LxGraphicsScene*) override;

    void setTarget(LxGraphicsItem* item);
    // Sets the target when the event is a scene event (others have none).
    static void setTargetOf(LxEvent* event, LxGraphicsItem* item);
    LxGraphicsItem* target() const;
    void setAcceptedBy(LxGraphicsItem* item);
    LxGraphicsItem* acceptedBy() const;
    void setView(LxGraphicsView* view);
    LxGraphicsView* view() const;

    int bubbleDepth = 0;
    int tunnelDepth = 0;

protected:
    LxWeakPtr<LxGraphicsItem> m_target;
    LxWeakPtr<LxGraphicsItem> m_acceptedBy;
    LxWeakPtr<LxGraphicsView> m_view;
};

// Tells the scene which item accepted an event (the accepted event is not owned).
LX_EVENT_CLASS(LxEventAcceptedEvent, LxSceneEvent)
    LxEventAcceptedEvent() = default;
    explicit LxEventAcceptedEvent(LxEvent* accepted) : acceptedEvent(accepted) {}
    bool acceptsItem(LxGraphicsItem*) const override { return false; }
    LxEvent* acceptedEvent = nullptr;
};

// The fields every mouse event carries; copies of mouse events copy all of them.
struct LxMouseData {
    LxPoint screenPos;   // screen coordinates
    LxPoint windowPos;   // client coordinates of the native window
    LxPoint viewPos;     // the window position mapped by the view
    LxPointF scenePos;   // computed by mapFromView
    LxPointF itemPos;    // computed by mapToItem
    int button = 0;      // 1 left, 2 right, 4 middle; 0 for none
    bool nonClient = false;
    int hitTestCode = 0;
};

class LxMouseEvent : public LxSceneEvent {
    LX_DECLARE_CLASS(LxMouseEvent)

public:
    enum Button { NoButton = 0, LeftButton = 1, RightButton = 2, MiddleButton = 4 };

    void mapFromView(LxGraphicsView* view) override;
    void mapToItem(LxGraphicsItem* item) override;
    LxGraphicsItem* targetItem(LxGraphicsScene* scene) override;
    bool acceptsItem(LxGraphicsItem* item) const override;

    // Copies the mouse fields, the flags, the resolved-target state and the target of other.
    void copyFrom(const LxMouseEvent& other);

    LxMouseData mouse;
    bool targetResolved = false;

protected:
    // The items at the scene position, topmost first: the first that accepts the event becomes
    // the target; an item that refuses and stops hit tests (0x100000) ends the search. Runs once.
    LxGraphicsItem* searchTarget(LxGraphicsScene* scene);
    // The scene's mouse grabber, stored as the target; null when nothing grabs.
    LxGraphicsItem* grabberAsTarget(LxGraphicsScene* scene);
    // True when the target is already settled (no scene, a grabber, a stored or searched target);
    // *known is then the answer.
    bool targetKnown(LxGraphicsScene* scene, LxGraphicsItem** known);
};

LX_EVENT_CLASS(LxSceneMouseEvent, LxMouseEvent)
};
LX_EVENT_CLASS(LxMouseDownEvent, LxMouseEvent)
};
LX_EVENT_CLASS(LxMouseUpEvent, LxMouseEvent)
};
LX_EVENT_CLASS(LxMouseDbClickEvent, LxMouseEvent)
};
LX_EVENT_CLASS(LxMouseHoverEvent, LxMouseEvent)
};
LX_EVENT_CLASS(LxMouseLeaveEvent, LxMouseEvent)
};

LX_EVENT_CLASS(LxMouseMoveEvent, LxMouseEvent)
    // The grabber, else the stored target, else the scene's hover item, else the search.
    LxGraphicsItem* targetItem(LxGraphicsScene* scene) override;
    LxPoint movement;  // view position minus that of the window's previous mouse event, in 96-DPI units
};

LX_EVENT_CLASS(LxMouseWheelEvent, LxMouseEvent)
    // The grabber, else the stored target, else the focus item.
    LxGraphicsItem* targetItem(LxGraphicsScene* scene) override;
    bool acceptsItem(LxGraphicsItem* item) const override;  // focusable items
    int keyState = 0;
    double delta = 0.0;
};

LX_EVENT_CLASS(LxMouseClickedEvent, LxMouseEvent)
    LxGraphicsItem* targetItem(LxGraphicsScene*) override;
    LxWeakPtr<LxGraphicsItem> pressedItem;
};

LX_EVENT_CLASS(LxDragDropEvent, LxMouseEvent)
    bool acceptsItem(LxGraphicsItem* item) const override;
    LxWeakPtr<LxGraphicsItem> source;
};

// Key events go to the keyboard grabber, else the stored target, else the focus item, and only
// items that have focus (or grab the mouse) take them.
class LxKeyEventBase : public LxSceneEvent {
    LX_DECLARE_CLASS(LxKeyEventBase)

public:
    LxGraphicsItem* targetItem(LxGraphicsScene* scene) override;
    bool acceptsItem(LxGraphicsItem* item) const override;
    int keyData = 0;  // lParam of the key message
};

class LxKeyEvent : public LxKeyEventBase {
    LX_DECLARE_CLASS(LxKeyEvent)

public:
    enum Modifier { Shift = 0x1, Control = 0x2, Alt = 0x4 };
    enum ModifierMask { ShiftMask = 0x2000000, ControlMask = 0x4000000, AltMask = 0x8000000 };

    // Modifiers as bits 0 shift, 1 control, 2 alt; the mask follows them.
    void setModifiers(int modifiers);
    int modifiers() const { return m_modifiers; }
    int modifierMask() const { return m_modifierMask; }
    int virtualKey = 0;

private:
    int m_modifiers = 0;
    int m_modifierMask = 0;
};

LX_EVENT_CLASS(LxKeyDownEvent, LxKeyEvent)
};
LX_EVENT_CLASS(LxKeyUpEvent, LxKeyEvent)
};
LX_EVENT_CLASS(LxCharEvent, LxKeyEventBase)
    int character = 0;
};

LX_EVENT_CLASS(LxHoverEvent, LxSceneEvent)
    bool acceptsItem(LxGraphicsItem* item) const override;  // items that accept hover
};
LX_EVENT_CLASS(LxHoverEnterEvent, LxHoverEvent)
};
LX_EVENT_CLASS(LxHoverGainEvent, LxHoverEvent)
};
LX_EVENT_CLASS(LxHoverLeaveEvent, LxHoverEvent)
};

LX_EVENT_CLASS(LxFocusEvent, LxSceneEvent)
    bool acceptsItem(LxGraphicsItem* item) const override;  // focusable items
    int reason = 8;
};
LX_EVENT_CLASS(LxFocusInEvent, LxFocusEvent)
};
LX_EVENT_CLASS(LxFocusOutEvent, LxFocusEvent)
};
LX_EVENT_CLASS(LxFocusGainEvent, LxFocusEvent)
};

LX_EVENT_CLASS(LxSceneDragEvent, LxSceneEvent)
    bool acceptsItem(LxGraphicsItem* item) const override;  // draggable items
    LxMouseData mouse;  // copied from the triggering mouse event
};
LX_EVENT_CLASS(LxDragStartEvent, LxSceneDragEvent)
};
LX_EVENT_CLASS(LxDragEndEvent, LxSceneDragEvent)
};
LX_EVENT_CLASS(LxDragMoveEvent, LxSceneDragEvent)
    LxPoint movement;
    LxPoint windowPos;
};

// Window events go to the scene's window root (role 6).
LX_EVENT_CLASS(LxWinEventBase, LxSceneEvent)
    LxGraphicsItem* targetItem(LxGraphicsScene* scene) override;
    void* windowHandle = nullptr;
};

LX_EVENT_CLASS(LxResizeEvent, LxWinEventBase)
    LxResizeEvent() { setTunnel(true); }
    bool acceptsItem(LxGraphicsItem* item) const override;  // visible items
    int sizeType = 0;  // as WM_SIZE: 0 restored, 1 minimised, 2 maximised, 3 and 4 other windows
    double windowWidth = 0, windowHeight = 0;
    double clientWidth = 0, clientHeight = 0;
    LxRectF windowRect;
};

LX_EVENT_CLASS(LxMoveEvent, LxWinEventBase)
    LxPoint pos;
    int windowWidth = 0, windowHeight = 0;
};

LX_EVENT_CLASS(LxWinOnShowEvent, LxWinEventBase)
    LxWeakPtr<LxRttiObject> window;
    int showCommand = 1;
};

LX_EVENT_CLASS(LxWinEvent, LxWinEventBase)
};

// Which part of the window the cursor is over: the item found at the point (widget items only)
// answers with result; it is preset to 2 (caption), so empty areas drag the window.
LX_EVENT_CLASS(LxNcHitTestEvent, LxWinEvent)
    void mapFromView(LxGraphicsView* view) override;
    void mapToItem(LxGraphicsItem* item) override;
    LxGraphicsItem* targetItem(LxGraphicsScene* scene) override;
    bool acceptsItem(LxGraphicsItem* item) const override;
    LxRectF windowRect;
    LxPoint screenPos, windowPos, viewPos;
    LxPointF scenePos, itemPos;
    int result = 2;

private:
    bool m_searched = false;
};

LX_EVENT_CLASS(LxWinCommandEventBase, LxWinEventBase)
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    int result = 1;
};
LX_EVENT_CLASS(LxWinCommandEvent, LxWinCommandEventBase)
};
LX_EVENT_CLASS(LxWinSysCommandEvent, LxWinCommandEventBase)
};

LX_EVENT_CLASS(LxPaintEvent, LxSceneEvent)
    LxWeakPtr<LxRttiObject> window;
    LxPainter* painter = nullptr;
    LxRectF exposed;  // view coordinates; empty means the whole view
};

LX_EVENT_CLASS(LxEraseBkgndEvent, LxSceneEvent)
    LxWeakPtr<LxRttiObject> window;
    void* deviceContext = nullptr;
    LxRect rect;
};

LX_EVENT_CLASS(LxMouseNcToClientEvent, LxSceneEvent)
};

LX_EVENT_CLASS(LxWindowEvent, LxWinEventBase)
    unsigned message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::intptr_t result = 0;
};

LX_EVENT_CLASS(LxUpdateHoverEvent, LxSceneEvent)
    const LxMouseEvent* mouseEvent = nullptr;  // not owned
};

LX_EVENT_CLASS(LxWidgetEvent, LxSceneEvent)
};
