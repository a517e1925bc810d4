#pragma once
// PromptWindow: the programs' small window, 356 x 216 with its shadow (340 x 200 of content, the
// size of the skin's "prompt_bk.png"): that background filling it, the title mark and the close
// button. A program adds its texts and buttons and decides what the close button does. It cannot
// be resized by dragging its edges. UI thread only.

#include "LxFrameWindow.h"

class LxGraphicsPixmapItem;
class LxPushButton;
class ProgramSkin;

class PromptWindow : public LxFrameWindow {
    LX_DECLARE_CLASS(PromptWindow)

public:
    static constexpr int kWidth = 356;
    static constexpr int kHeight = 216;

    // Installs skin (ProgramSkin::install) and builds the window's frame from it: the window icon
    // is the program's icon resource, title the native window's title, name the object name.
    PromptWindow(const ProgramSkin& skin, int icon, const wchar_t* title, const wchar_t* name);

    LxGraphicsPixmapItem* background() const { return m_background; }
    LxPushButton* closeButton() const { return m_close; }

private:
    LxGraphicsPixmapItem* m_background = nullptr;  // owned by the item tree
    LxPushButton* m_close = nullptr;               // owned by the item tree
};
