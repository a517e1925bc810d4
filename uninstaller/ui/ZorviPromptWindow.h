#pragma once
// The uninstaller's confirmation window (356 x 216 with its shadow). It asks whether to uninstall
// Zorvi; OK hides it and starts a client check through the controller. While a client of the
// install folder runs, the check brings it back in its retry form ("Retry" on the OK button, the
// request to close Zorvi). It closes itself when the check passes (the self-copy follows), and
// Cancel, its close button, Alt+F4 and the system's close command close it without any change.
// Its size is fixed: a resize by anyone is undone at once. UI thread only.

#include "PromptWindow.h"

class IUninstallControl;
class LxGraphicsItem;
class LxPushButton;

class ZorviPromptWindow : public PromptWindow {
    LX_DECLARE_CLASS(ZorviPromptWindow)

public:
    enum Mode { Confirm = 0, Retry = 1 };
    ZorviPromptWindow();

    // Not owned; OK and Retry call its startCheck.
    void setControl(IUninstallControl* control) { m_control = control; }
    // Confirm or Retry; other values change nothing. Retry is never left.
    void setMode(int mode);
    int mode() const { return m_mode; }

    LxPushButton* okButton() const { return m_ok; }

private:
    void onOk(LxRttiObject*, LxEvent*);
    void onCancel(LxRttiObject*, LxEvent*);
    void onMinimise(LxRttiObject*, LxEvent*);
    void onWindowMessage(LxRttiObject*, LxEvent* event);
    void closeWindow() { close(); }

    int m_mode = Confirm;
    IUninstallControl* m_control = nullptr;
    LxGraphicsItem* m_body = nullptr;  // items below belong to the item tree
    LxGraphicsItem* m_confirmLayer = nullptr;
    LxGraphicsItem* m_retryLayer = nullptr;
    LxPushButton* m_ok = nullptr;
};
