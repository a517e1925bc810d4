#pragma once
// The uninstaller's progress window (538 x 342 with its shadow), shown by the self-copy while the
// file cleaner works. Working: a picture, a thin bar that creeps by 0.01 every 300 ms and follows
// the cleaner's reports (MSG_UNINST_PROGRESS) but never moves backwards, the close button disabled
// and no OK button; Alt+F4 and the system's close command are refused, since the cleaning goes on
// regardless. Done (MSG_UNINST_CLEAN_FINISH): the done picture, the bar full and hidden, the OK
// button shown; OK, the close button and the system's close command close it. Its size is fixed:
// a resize by anyone is undone at once. UI thread only.

#include "CreepingProgress.h"
#include "LxFrameWindow.h"

class LxGraphicsPixmapItem;
class LxProgressBar;
class LxPushButton;

class ZorviMainWindow : public LxFrameWindow {
    LX_DECLARE_CLASS(ZorviMainWindow)

public:
    static constexpr int kWidth = 538;
    static constexpr int kHeight = 342;
    static constexpr int kCreepIntervalMs = 300;
    static constexpr double kCreepStep = 0.01;

    ZorviMainWindow();

    bool isDone() const { return m_done; }
    LxProgressBar* progressBar() const { return m_bar; }
    LxPushButton* okButton() const { return m_ok; }
    LxPushButton* closeButton() const { return m_close; }
    LxGraphicsPixmapItem* statusPicture() const { return m_status; }

    // The bar takes the larger of value and its current value.
    void advanceTo(double value);
    // The done state: the cleaner finished and the registry entries and shortcuts are removed.
    void showDone();

private:
    void onClose(LxRttiObject*, LxEvent*);
    void onWindowMessage(LxRttiObject*, LxEvent* event);
    void onSystemClose();

    bool m_done = false;
    CreepingProgress m_creep{kCreepIntervalMs, kCreepStep};
    LxGraphicsPixmapItem* m_status = nullptr;  // items below belong to the item tree
    LxProgressBar* m_bar = nullptr;
    LxPushButton* m_close = nullptr;
    LxPushButton* m_ok = nullptr;
};
