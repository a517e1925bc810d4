/*
 * Ties an LxWindow to its native window through a host object whose window procedure forwards
 * messages to an LxWindowAdapter. The window makes the host at construction; createNativeWindow
 * passes it as the creation parameter, and the procedure stores it in the window's user data at
 * WM_NCCREATE. WM_CREATE, WM_DESTROY and WM_NCDESTROY call back into the window, which registers,
 * unregisters and finally lets go of the host. The host then deletes itself, so either side may
 * end first.
 */
#include "LxWindow.h"

#include <shellapi.h>

#include "LxApplication.h"
#include "LxCursor.h"
#include "LxEvent.h"
#include "LxEventDispatcher.h"
#include "LxWindowAdapter.h"
#include "LxWindowClass.h"
#include "SetupLog.h"

LX_DEFINE_CLASS(LxWindow, lxTypeTag("WINW"), LxRttiObject)

namespace {
const wchar_t kWindowClass[] = L"DUI_HOST_WINDOW";
}

// The native side of an LxWindow: the window procedure's object. It lives until its native window
// has handled WM_NCDESTROY and then deletes itself. It calls its window directly, also while the
// window is being destroyed (its weak pointers already read null then); the window lets go of it
// before it is gone.
class LxHostWindow {
public:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd = nullptr;
    LxWindow* window = nullptr;
    LxGraphicsView* view = nullptr;
    LxWindowAdapter adapter;
};

// Messages sent before WM_NCCREATE, or after the user data is cleared at WM_NCDESTROY, find no
// host and go straight to DefWindowProcW.
LRESULT CALLBACK LxHostWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* created = static_cast<LxHostWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        created->hwnd = hwnd;
    }
    auto* host = reinterpret_cast<LxHostWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!host)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        if (host->window)
            host->window->hostCreated();
        return 0;
    case WM_DESTROY:
        if (host->window)
            host->window->hostDestroyed();
        return 0;
    // hostFinished runs first so the window drops its host and detaches the adapter. The adapter
    // is then still asked about the message, and the user data is cleared before the host is
    // deleted so later messages cannot reach freed memory.
    case WM_NCDESTROY: {
        if (host->window)
            host->window->hostFinished();
        LRESULT result = 0;
        if (!host->adapter.processMessage(hwnd, message, wParam, lParam, &result))
            result = DefWindowProcW(hwnd, message, wParam, lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        host->hwnd = nullptr;
        delete host;
        return result;
    }
    default: {
        LRESULT result = 0;
        if (host->adapter.processMessage(hwnd, message, wParam, lParam, &result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    }
}

LxWindow::LxWindow(LxObject* parent) : LxObject(parent)
{
    ensureHost();
}

// Weak pointers are cleared before close() so the destroyed and finished signals it triggers
// already see them null. When DestroyWindow runs the native teardown here, hostFinished leaves
// m_host null.
LxWindow::~LxWindow()
{
    clearWeakPointers();
    close();
    if (m_host) {
        // The native window survived DestroyWindow (another thread's): it must not call back here.
        m_host->window = nullptr;
        m_host->adapter.detach();
        m_host->view = nullptr;
        // No native window was ever made (or it is already gone), so nothing else will delete the
        // host.
        if (!m_host->hwnd)
            delete m_host;
        if (LxApplication* app = LxApplication::instance())
            app->unregisterWindow(this);
        m_host = nullptr;
    }
    if (m_view) {
        LxGraphicsView* view = m_view;
        m_view = nullptr;
        // The view is only told to forget its window when it still points at this one.
        if (view->window() == this)
            view->setWindow(nullptr);
    }
}

void LxWindow::ensureHost()
{
    if (m_host)
        return;
    m_host = new LxHostWindow();
    m_host->window = this;
    m_host->view = m_view;
}

void LxWindow::hostCreated()
{
    if (LxApplication* app = LxApplication::instance())
        app->registerWindow(this);
    created.emit();
}

void LxWindow::hostDestroyed()
{
    destroyed.emit();
    if (LxApplication* app = LxApplication::instance())
        app->unregisterWindow(this);
}

void LxWindow::hostFinished()
{
    finished.emit();
    if (m_host) {
        m_host->window = nullptr;
        m_host->view = nullptr;
        m_host->adapter.detach();
    }
    // Cleared even when m_host was already null, so a second call is harmless.
    m_host = nullptr;  // it deletes itself once the message is done
}

HWND LxWindow::hwnd() const
{
    return m_host ? m_host->hwnd : nullptr;
}

LxWindowAdapter* LxWindow::adapter() const
{
    return m_host ? &m_host->adapter : nullptr;
}

bool LxWindow::createNativeWindow()
{
    ensureHost();
    if (m_host->hwnd)
        return true;
    // Function statics: the class is registered once per process, and a failed registration is
    // remembered, so every later call fails at once.
    static bool classCursorRemoved = false;
    static const bool registered = lxRegisterWindowClass(kWindowClass, &LxHostWindow::windowProc);
    if (!registered) {
        logPrint(L"LxWindow::createNativeWindow, window class not registered, error %d.", static_cast<int>(GetLastError()));
        return false;
    }
    // m_host travels as lpCreateParams and is picked up in windowProc at WM_NCCREATE. The zero
    // size is replaced by show's rectangle or a later setGeometry.
    HWND hwnd = CreateWindowExW(kDefaultExStyle, kWindowClass, nullptr, kDefaultStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), m_host);
    if (!hwnd) {
        logPrint(L"LxWindow::createNativeWindow, CreateWindowExW failed, error %d.", static_cast<int>(GetLastError()));
        return false;
    }
    if (!classCursorRemoved) {
        // The toolkit alone sets the cursor from now on.
        SetClassLongPtrW(hwnd, GCLP_HCURSOR, 0);
        classCursorRemoved = true;
    }
    LxCursorManager::instance()->setCursor(0);
    DragAcceptFiles(hwnd, TRUE);
    // The adapter is attached only after CreateWindowExW returns. Earlier messages reach it with
    // no view, and it learns the handle from the first one.
    m_host->adapter.attach(this, m_view, hwnd);
    if (!m_title.isEmpty())
        SetWindowTextW(hwnd, m_title.c_str());
    return true;
}

void LxWindow::show(int showCommand, const LxRect& rect)
{
    // Only a window made by this call is placed; an existing one keeps its geometry.
    if (!hwnd() && createNativeWindow() && !rect.isEmpty())
        setGeometry(rect);
    if (m_view) {
        LxWinOnShowEvent event;
        event.windowHandle = hwnd();
        event.window = static_cast<LxRttiObject*>(this);
        event.showCommand = showCommand;
        LxEventDispatcher::instance()->sendEvent(m_view, &event);
    }
    ShowWindow(hwnd(), showCommand);
}

void LxWindow::setGeometry(const LxRect& rect)
{
    HWND handle = hwnd();
    if (!handle)
        return;
    RECT current = {};
    GetWindowRect(handle, &current);
    // LxRect corners are inclusive, RECT's right and bottom are exclusive. For example, a rect
    // from 10,10 to 109,109 matches a window rect of 10,10,110,110, and no move is made.
    if (current.left == rect.left && current.top == rect.top && current.right == rect.right + 1
        && current.bottom == rect.bottom + 1)
        return;
    SetWindowPos(handle, nullptr, rect.left, rect.top, rect.width(), rect.height(), 0);
}

void LxWindow::centerWindow(HWND relativeTo)
{
    HWND handle = hwnd();
    if (!handle)
        return;
    HWND around = relativeTo;
    if (!around)
        around = (GetWindowLongW(handle, GWL_STYLE) & WS_CHILD) ? GetParent(handle) : GetWindow(handle, GW_OWNER);
    if (around && (!IsWindowVisible(around) || IsIconic(around)))
        around = nullptr;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    RECT centre = work;
    if (around)
        GetWindowRect(around, &centre);
    RECT window = {};
    GetWindowRect(handle, &window);
    const int width = window.right - window.left, height = window.bottom - window.top;
    // With the work area as centre, 0 to 1920 wide and an 800-wide window, left = 960 - 400 = 560.
    int left = (centre.left + centre.right) / 2 - width / 2;
    int top = (centre.top + centre.bottom) / 2 - height / 2;
    // Right and bottom are clamped before left and top, so a window larger than the work area ends
    // up at its top-left corner.
    if (left + width > work.right)
        left = work.right - width;
    if (top + height > work.bottom)
        top = work.bottom - height;
    if (left < work.left)
        left = work.left;
    if (top < work.top)
        top = work.top;
    SetWindowPos(handle, nullptr, left, top, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
}

void LxWindow::setTitle(const LxString& title)
{
    m_title = title;
    if (HWND handle = hwnd())
        SetWindowTextW(handle, title.c_str());
}

void LxWindow::setIcon(int resourceId)
{
    HWND handle = hwnd();
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId));
    // The icon is loaded even when there is no window yet; it is only sent when both exist.
    if (handle && icon)
        SendMessageW(handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

void LxWindow::close()
{
    if (HWND handle = hwnd())
        DestroyWindow(handle);
}

void LxWindow::setView(LxGraphicsView* view)
{
    m_view = view;
    // The host and adapter keep their own view pointers, which must follow this one.
    if (m_host) {
        m_host->view = view;
        m_host->adapter.setView(view);
    }
}

void LxWindow::invalidate(const LxRect& rect)
{
    if (m_host && m_host->hwnd)
        m_host->adapter.invalidate(rect);
}

LxPoint LxWindow::clientSize() const
{
    RECT r = {};
    if (HWND handle = hwnd())
        GetClientRect(handle, &r);
    return {r.right - r.left, r.bottom - r.top};
}
