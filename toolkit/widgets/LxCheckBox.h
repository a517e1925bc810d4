#pragma once
// LxCheckBox: a push button without a button frame whose icon is the check mark of its state:
// checked or not, and the background's states (disabled before pressed before focus before hover
// before normal). A click toggles it; every change of the checked state sends one LxCheckBoxEvent
// to the check box, which its event signals hand to connected receivers.
//
// LxCheckBoxEventHandler: the widget handler that also refreshes the icon after each state change
// and toggles on a click. UI thread only.

#include "LxEvent.h"
#include "LxPushButton.h"
#include "LxWidgetEventHandler.h"

// The new checked state of a check box.
LX_EVENT_CLASS(LxCheckBoxEvent, LxWidgetEvent)
    LxCheckBoxEvent() = default;
    explicit LxCheckBoxEvent(bool on) : checked(on), checkState(on ? 1 : 0) {}
    bool checked = false;
    int checkState = 0;
};

class LxCheckBox : public LxPushButton {
    LX_DECLARE_CLASS(LxCheckBox)

public:
    explicit LxCheckBox(LxGraphicsItem* parent = nullptr);

    // Stores the state (any non-zero value is checked), shows its icon and sends the event; the
    // current value again does nothing.
    void setChecked(bool checked);
    bool isChecked() const { return m_checked != 0; }

    // Also fit the check box to icon and text.
    void setText(const LxString& text) override;
    void setIcon(const LxString& url) override;

    // Shows the icon of the checked state and the background's current state.
    void updateIcon();

private:
    int m_checked = 0;
};

class LxCheckBoxEventHandler : public LxWidgetEventHandler {
    LX_DECLARE_CLASS(LxCheckBoxEventHandler)

public:
    explicit LxCheckBoxEventHandler(LxCheckBox* checkBox = nullptr) : LxWidgetEventHandler(checkBox) {}

    void mouseDown(LxMouseEvent* event) override;
    void mouseUp(LxMouseEvent* event) override;
    void hoverEnter(LxHoverEvent* event) override;
    void hoverLeave(LxHoverEvent* event) override;
    void focusIn(LxFocusEvent* event) override;
    void focusOut(LxFocusEvent* event) override;
    void mouseClicked(LxMouseClickedEvent* event) override;

private:
    LxCheckBox* checkBox() const;
    void refresh();
};
