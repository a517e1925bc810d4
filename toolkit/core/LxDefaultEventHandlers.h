#pragma once
// The toolkit's standard behaviour of views and scenes.
//
// LxDefaultViewEventHandler: hover tracking (the hover stack of items under the cursor, with
// hover enter and leave events), click focus, resize and paint, and the keyboard: any key shows
// focus rings from then on (the focus item's ring is painted over the items), Tab and Shift+Tab
// move along the scene's tab chain, Enter and Escape go to the focus item first and, when it does
// not take them, click the scene's default or cancel button.
// LxDefaultSceneEventHandler: the pressed item, implicit mouse grabs of items that take click
// focus, clicks (press and release on the same item, inside it), mouse-up copies for a pressed
// item the cursor left, and drag start, move, end and drop. UI thread only.

#include <cstdint>

#include "LxContainers.h"
#include "LxEvent.h"
#include "LxEventHandler.h"
#include "LxWeakRef.h"

class LxDefaultSceneEventHandler : public LxSceneEventHandler {
    LX_DECLARE_CLASS(LxDefaultSceneEventHandler)

public:
    explicit LxDefaultSceneEventHandler(LxGraphicsScene* owner = nullptr) : LxSceneEventHandler(owner) {}

    void handle(LxEvent* event) override;
    virtual void mouseDown(LxMouseEvent* event);
    virtual void mouseUp(LxMouseEvent* event);
    virtual void mouseWheel(LxMouseWheelEvent*) {}
    virtual void mouseMove(LxMouseMoveEvent* event);
    virtual void keyDown(LxKeyEvent*) {}
    virtual void keyUp(LxKeyEvent*) {}
    virtual void charInput(LxCharEvent*) {}
    virtual void hoverEnter(LxHoverEvent*) {}
    virtual void hoverGain(LxHoverEvent*) {}
    virtual void hoverLeave(LxHoverEvent*) {}
    virtual void eventAccepted(LxEventAcceptedEvent* event);
    virtual void resize(LxResizeEvent*) {}

    int implicitGrabs() const { return m_implicitGrabs; }

private:
    void releaseImplicitGrabs();
    int m_implicitGrabs = 0;
};

class LxDefaultViewEventHandler : public LxViewEventHandler {
    LX_DECLARE_CLASS(LxDefaultViewEventHandler)

public:
    explicit LxDefaultViewEventHandler(LxGraphicsView* owner = nullptr) : LxViewEventHandler(owner) {}

    void handle(LxEvent* event) override;
    virtual void mouseDown(LxMouseEvent* event);
    virtual void mouseUp(LxMouseEvent* event);
    virtual void mouseWheel(LxMouseWheelEvent*) {}
    virtual void mouseMove(LxMouseMoveEvent* event);
    virtual void keyDown(LxKeyEvent* event);
    virtual void keyUp(LxKeyEvent*) {}
    virtual void charInput(LxCharEvent*) {}
    virtual void hoverEnter(LxHoverEvent* event);
    virtual void hoverGain(LxHoverEvent* event);
    virtual void hoverLeave(LxHoverEvent* event);
    virtual void resize(LxResizeEvent* event);
    virtual void paint(LxPaintEvent* event);
    virtual void reserved(LxEvent*) {}
    virtual void updateHover(LxUpdateHoverEvent* event);

    // Hovered items, outer to inner (dead items read as null and are dropped on the next update).
    LxList<LxGraphicsItem*> hoverStack() const;
    bool isHovering() const { return m_hovering; }
    std::uint64_t hoverStart() const { return m_hoverStart; }
    void setDebugOutline(bool on) { m_debug = on; }
    // Sends hover leave to every hovered item, innermost first.
    void leaveAll();

private:
    void runHoverUpdate(const LxMouseEvent* event);
    void paintFocusRing(LxPainter& painter);
    const LxList<LxGraphicsItem*>& itemsUnderCursor(const LxMouseEvent* event);
    void startHover();

    LxList<LxGraphicsItem*> m_underCursor;
    bool m_underCursorValid = false;
    LxList<LxWeakPtr<LxGraphicsItem>> m_hoverStack;
    bool m_hovering = false;
    std::uint64_t m_hoverStart = 0;
    bool m_debug = false;
};
