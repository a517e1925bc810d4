#pragma once
// ZorviCheckWindow: the installer's first window, shown while the check task finds out whether
// another installer runs. A checking line and a Cancel button; MSG_SHOW_MAIN_UI opens the wizard
// through the bridge and closes this window, MSG_SETUP_EXIST says that another installer runs and
// turns the button into an OK button. The close button and the button close the window (as the
// only window, that ends the installer with exit code 0). The window is drawn only once the check
// has run for kFirstFrameDelayMs or has found another installer. UI thread only.

#include "LxTimer.h"
#include "PromptWindow.h"

class ISetupControl;
class ISetupUI;
class LxEvent;
class LxGraphicsSimpleTextItem;
class LxPushButton;

class ZorviCheckWindow : public PromptWindow {
    LX_DECLARE_CLASS(ZorviCheckWindow)

public:
    ZorviCheckWindow();

    // Neither is owned; the bridge hands both over before it shows the window.
    void setSetupUI(ISetupUI* ui) { m_ui = ui; }
    void setControl(ISetupControl* control) { m_control = control; }

    // How long the check may run before the window is drawn: a check that passes sooner (it takes
    // a few milliseconds) hands over to the wizard before this window ever reaches the screen.
    static constexpr int kFirstFrameDelayMs = 150;
    // Called before the window is shown: holds its frames until the delay has passed or another
    // installer is reported.
    void holdFramesWhileChecking();

    LxGraphicsSimpleTextItem* checkLabel() const { return m_label; }
    LxPushButton* cancelButton() const { return m_button; }

private:
    void onWindowEvent(LxRttiObject* target, LxEvent* event);
    void onCloseClicked(LxRttiObject* target, LxEvent* event);
    void showSetupExist();
    void drawFirstFrame();

    ISetupUI* m_ui = nullptr;
    ISetupControl* m_control = nullptr;
    LxGraphicsSimpleTextItem* m_label = nullptr;  // owned by the item tree
    LxPushButton* m_button = nullptr;             // owned by the item tree
    LxTimer m_firstFrameTimer;                    // kFirstFrameDelayMs, once
};
