#pragma once
// LxClipboard: the process-wide access to the system clipboard for Unicode text. On first use it
// makes a hidden "STATIC" window, subclasses it and joins the clipboard viewer chain with it
// (passing the chain's messages on as a viewer must); it leaves the chain when it goes at process
// exit. Opening the clipboard never waits: while another program holds it open, clipboardText()
// answers the empty string and setClipboardText() changes nothing. UI thread only.
//
//     LxClipboard::instance()->setClipboardText(L"C:\\Games");
//     LxString text = LxClipboard::instance()->clipboardText();

#include <windows.h>

#include "LxContainers.h"
#include "UniqueResource.h"

class LxClipboard {
public:
    static LxClipboard* instance();
    LxClipboard();
    ~LxClipboard();
    LxClipboard(const LxClipboard&) = delete;
    LxClipboard& operator=(const LxClipboard&) = delete;

    // The clipboard's CF_UNICODETEXT, else its CF_TEXT converted from the ANSI code page; empty
    // when there is neither or the clipboard cannot be opened.
    LxString clipboardText() const;
    // Empties the clipboard and puts the text on it as CF_UNICODETEXT (an empty text leaves it
    // empty). False, with the clipboard untouched, when it cannot be opened; false also when the
    // text could not be placed (the clipboard is then empty).
    bool setClipboardText(const LxString& text);

    HWND window() const { return m_window.get(); }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    UniqueWindow m_window;
    WNDPROC m_previousProc = nullptr;
    HWND m_nextViewer = nullptr;
    bool m_inChain = false;
};
