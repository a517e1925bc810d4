#pragma once
// LxWindow: the toolkit's native top-level window, a popup, layered, alpha-blended window of the
// "DUI_HOST_WINDOW" class whose whole content the toolkit draws. It owns a host window object (the
// window procedure and the LxWindowAdapter that turns messages into events for the window's view
// and presents its back buffer). The native window registers with the application when it handles
// WM_CREATE and unregisters when it handles WM_DESTROY, so the application's loop ends when the
// last one goes. UI thread only.

#include <windows.h>

#include "LxGraphicsView.h"
#include "LxObject.h"
#include "LxRttiObject.h"
#include "LxSignal.h"
#include "LxWeakRef.h"

class LxHostWindow;
class LxWindowAdapter;

class LxWindow : public LxObject, public LxRttiObject, public LxViewWindow {
    LX_DECLARE_CLASS(LxWindow)

public:
    static constexpr DWORD kDefaultStyle = WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    static constexpr DWORD kDefaultExStyle = WS_EX_LAYERED | WS_EX_APPWINDOW;

    explicit LxWindow(LxObject* parent = nullptr);
    // Destroys the native window if it still exists.
    ~LxWindow() override;

    // Makes the native window unless it exists; false when CreateWindowExW failed.
    bool createNativeWindow();
    // Makes the native window when needed (placed at rect when it is not empty), then sends
    // LxWinOnShowEvent with the command to the view and calls ShowWindow. A second show only
    // sends the event and shows.
    void show(int showCommand, const LxRect& rect) override;
    void show(int showCommand) { show(showCommand, LxRect()); }
    // SetWindowPos only when the rectangle (inclusive corners) differs from the window's.
    void setGeometry(const LxRect& rect);
    // Centres on relativeTo, else the parent or a visible, not minimised owner, else the work area
    // of the nearest monitor; the window is kept inside that work area (top-left edges win).
    void centerWindow(HWND relativeTo = nullptr);
    void setTitle(const LxString& title);
    const LxString& title() const { return m_title; }
    void setIcon(int resourceId);
    // DestroyWindow when a native window exists.
    void close();
    HWND hwnd() const;
    LxWindowAdapter* adapter() const;

    // --- LxViewWindow
    void setView(LxGraphicsView* view) override;
    LxGraphicsView* view() const { return m_view; }
    void invalidate(const LxRect& rect) override;
    LxPoint clientSize() const override;
    void* nativeHandle() const override { return hwnd(); }

    LxSignal<> created;    // the native window handled WM_CREATE
    LxSignal<> destroyed;  // it handles WM_DESTROY
    LxSignal<> finished;   // it handles WM_NCDESTROY

private:
    void ensureHost();
    friend class LxHostWindow;
    void hostCreated();
    void hostDestroyed();
    void hostFinished();

    LxHostWindow* m_host = nullptr;
    LxGraphicsView* m_view = nullptr;
    LxString m_title;
};
