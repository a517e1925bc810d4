#pragma once
// LxWidgetEventHandler: the behaviour every widget shares. Each event is first offered to the
// widget's event signals (program code connected to that event class); an event a receiver
// accepted ends there. Otherwise mouse down and up turn the pressed state of the widget's
// background frame on and off, hover enter and leave the hover state, focus in and out the focus
// state; a drag move moves the widget by the drag offset. Hovering a draggable widget (other than
// a frame window) shows the hand cursor, and leaving it restores the cursor it replaced.
//
// Keys: a widget told so (setKeyClicks) clicks itself on Space, on Enter or on both, as a left
// click inside it would (the auto-repeat of a held key does not click again). A focus that a
// window or page gives its primary action when it shows (LxGraphicsScene::kInitialFocusReason)
// leaves the frame's focus state off: the skin's look stays as it was, and once a key was
// pressed the focus ring alone shows it.
//
// Every widget's focus in is announced to screen readers (EVENT_OBJECT_FOCUS), and making the
// first handler installs the toolkit's accessibility.
//
// lxSendWidgetEvent delivers an event the widget raises itself (a check box's change) to the
// widget: through its scene when it has one, else straight to its handler. UI thread only.

#include "LxEventHandler.h"

class LxEventSignalDispatch;
class LxGraphicsFrameItem;
class LxWidgetItem;

class LxWidgetEventHandler : public LxDefaultItemEventHandler {
    LX_DECLARE_CLASS(LxWidgetEventHandler)

public:
    explicit LxWidgetEventHandler(LxWidgetItem* widget = nullptr);
    // Gives back the cursor while the widget still shows the hand (a widget deleted under the
    // pointer).
    ~LxWidgetEventHandler() override;

    LxWidgetItem* widget() const;
    // The frame whose states this handler drives: the widget's background.
    LxGraphicsFrameItem* stateItem() const;
    // The widget's event signals (null without a widget).
    LxEventSignalDispatch* eventSignals() const;

    enum KeyClick { SpaceClicks = 0x1, EnterClicks = 0x2 };
    void setKeyClicks(unsigned keys) { m_keyClicks = keys; }
    unsigned keyClicks() const { return m_keyClicks; }

    void handle(LxEvent* event) override;
    void keyDown(LxKeyEvent* event) override;
    void mouseDown(LxMouseEvent* event) override;
    void mouseUp(LxMouseEvent* event) override;
    void hoverEnter(LxHoverEvent* event) override;
    void hoverLeave(LxHoverEvent* event) override;
    void focusIn(LxFocusEvent* event) override;
    void focusOut(LxFocusEvent* event) override;
    void dragMove(LxDragMoveEvent* event) override;

private:
    bool showsHandCursor() const;
    void restoreCursor();

    int m_savedCursor = -1;
    unsigned m_keyClicks = 0;  // the shape replaced by the hand cursor; -1 while none is
};

// True when the event was accepted.
bool lxSendWidgetEvent(LxWidgetItem* widget, LxEvent* event);

// Makes an item that takes clicks (a text used as a link; it needs an event handler) a tab stop
// that Space and Enter click, and announces its focus (lxAnnounceFocus). A click of the mouse
// still does not focus it.
void lxMakeKeyClickable(LxGraphicsItem* item);
// Raises EVENT_OBJECT_FOCUS for an item that is no widget (it needs an event handler) whenever it
// gets focus, as widgets do.
void lxAnnounceFocus(LxGraphicsItem* item);
