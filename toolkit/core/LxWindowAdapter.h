#pragma once
// LxWindowAdapter: the part of a toolkit window that speaks Win32. It turns the window's messages
// into toolkit events sent to the window's view, keeps the window's back buffer (LxBackBuffer) and
// presents it with UpdateLayeredWindow (BitBlt for a window that is not layered). UI thread only.

#include <windows.h>

#include "LxBackBuffer.h"
#include "LxGeometry.h"
#include "LxRttiObject.h"

class LxGraphicsItem;
class LxGraphicsView;
class LxMouseEvent;
class LxWindow;

class LxWindowAdapter : public LxRttiObject {
    LX_DECLARE_CLASS(LxWindowAdapter)

public:
    LxWindowAdapter();
    ~LxWindowAdapter() override;

    void attach(LxWindow* window, LxGraphicsView* view, HWND hwnd);
    void setView(LxGraphicsView* view) { m_view = view; }
    void detach();
    bool isAttached() const { return m_attached; }
    bool isLayered() const { return m_layered; }
    // The message map: true when the message was handled (result then holds the answer).
    bool processMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Clears the rectangle (all when empty) in the back buffer and invalidates it in the window.
    void invalidate(const LxRect& rect);
    // Redraws the update rectangle (all when null) of the view into the back buffer and presents it.
    // A layered window is redrawn on WM_PAINT only where invalidate() asked for it: the system keeps
    // what it presented, so the exposure that showing or activating it reports needs no new frame.
    void paint(HDC dc, const RECT* updateRect);
    const LxBackBuffer& backBuffer() const { return m_buffer; }
    // Number of presents so far (UpdateLayeredWindow or BitBlt).
    int presentCount() const { return m_presents; }
    // While frames are held, paint() draws and presents nothing (a layered window shows from its
    // first present on); releasing them draws and presents the whole window at once, when it
    // exists. What asked for repaints meanwhile is in that frame.
    void setFramesHeld(bool held);
    bool framesHeld() const { return m_framesHeld; }
    // Draws and presents at once what the input just handled changed (a pressed button, a ticked
    // box, a typed character), instead of after the scene's batch interval and the system's paint
    // message, unless more input already waits: then the last of it draws, so that a click's press
    // and release cost one frame.
    void presentAfterInput();

private:
    bool handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    bool sendMouse(LxMouseEvent& event, POINT point, bool screenPoint, bool nonClient, int hitTestCode, int button);
    bool sendToView(class LxEvent& event);
    // WM_GETOBJECT: the IAccessible of the window root item (or of the item a positive object
    // identifier names); not handled without one.
    bool answerGetObject(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // WM_GETTEXT: the window root's accessible name; the default window procedure answers for a
    // window without a root item.
    bool answerGetText(WPARAM wParam, LPARAM lParam, LRESULT* result);
    LxGraphicsItem* windowRoot() const;
    void readLayered();
    void resizeBuffer();

    HWND m_hwnd = nullptr;
    bool m_attached = false;
    LxBackBuffer m_buffer;
    LxWindow* m_window = nullptr;
    LxGraphicsView* m_view = nullptr;
    LxMouseEvent* m_lastMouse = nullptr;
    bool m_layered = false;
    bool m_ncLeftPending = false;
    bool m_ncRightPending = false;
    bool m_cursorWasNonClient = false;
    bool m_comInitialized = false;
    int m_presents = 0;
    RECT m_dirty = {};         // of a layered window: what invalidate() asked for since the last paint
    bool m_dirtyAll = false;   // the same for the whole window
    bool m_framesHeld = false;
};
