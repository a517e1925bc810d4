/*
 * Turns the native window's messages into toolkit events for the window's view and draws the view
 * into an off-screen buffer. It shows the buffer with UpdateLayeredWindow for layered windows and
 * BitBlt otherwise. processMessage is the entry point, and handleMessage maps each message to an
 * event. After input, presentAfterInput draws at once when no further input is waiting. invalidate
 * collects dirty regions that paint clears once drawn, and holding frames defers all drawing to
 * the moment they are released.
 */
#include "LxWindowAdapter.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "LxAccessibility.h"
#include "LxDpi.h"
#include "LxEvent.h"
#include "LxEventDispatcher.h"
#include "LxGraphicsItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsView.h"
#include "LxPainter.h"
#include "LxWindow.h"
#include "SetupLog.h"

using namespace Gdiplus;

LX_DEFINE_CLASS(LxWindowAdapter, lxTypeTag("WAER"), LxRttiObject)

LxWindowAdapter::LxWindowAdapter()
{
    // COM is uninitialised in the destructor only when this call succeeded.
    m_comInitialized = SUCCEEDED(CoInitialize(nullptr));
}

LxWindowAdapter::~LxWindowAdapter()
{
    delete m_lastMouse;
    m_lastMouse = nullptr;
    if (m_comInitialized)
        CoUninitialize();
}

void LxWindowAdapter::attach(LxWindow* window, LxGraphicsView* view, HWND hwnd)
{
    m_window = window;
    m_view = view;
    m_hwnd = hwnd;
    m_attached = true;
    // The layered style decides how paint presents, so it is read as soon as the handle is known.
    readLayered();
    resizeBuffer();
}

void LxWindowAdapter::detach()
{
    m_window = nullptr;
    m_view = nullptr;
}

void LxWindowAdapter::readLayered()
{
    m_layered = m_hwnd && (GetWindowLongW(m_hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

void LxWindowAdapter::resizeBuffer()
{
    RECT client = {};
    if (m_hwnd)
        GetClientRect(m_hwnd, &client);
    // An empty client area, or no handle, gives a zero-sized buffer.
    m_buffer.resize(client.right - client.left, client.bottom - client.top);
}

bool LxWindowAdapter::sendToView(LxEvent& event)
{
    if (!m_view)
        return false;
    return LxEventDispatcher::instance()->sendEvent(m_view, &event);
}

bool LxWindowAdapter::sendMouse(LxMouseEvent& event, POINT point, bool screenPoint, bool nonClient, int hitTestCode,
                                int button)
{
    // One of the two points is converted from the other, depending on whether the message gave
    // screen or client coordinates.
    POINT screen = point, client = point;
    if (screenPoint)
        ScreenToClient(m_hwnd, &client);
    else
        ClientToScreen(m_hwnd, &screen);
    event.mouse.screenPos = {screen.x, screen.y};
    event.mouse.windowPos = {client.x, client.y};
    event.mouse.button = button;
    event.mouse.nonClient = nonClient;
    event.mouse.hitTestCode = hitTestCode;
    if (m_view) {
        const LxPointF viewPos = m_view->mapFromWindow(event.mouse.windowPos);
        event.mouse.viewPos = {lxRound(viewPos.x), lxRound(viewPos.y)};
    } else {
        event.mouse.viewPos = event.mouse.windowPos;
    }
    if (auto* move = lx_cast<LxMouseMoveEvent>(&event)) {
        // In 96-DPI units, as what it moves is measured: the differences of the rounded scaled
        // positions, so that a long drag adds up to where the pointer is.
        const double scale = m_view ? m_view->scale() : 1.0;
        // Each position is scaled down before subtracting, not the difference afterwards. For
        // example, at scale 1.5 a move from x 10 to 13 gives round(8.67) - round(6.67) = 9 - 7 =
        // 2.
        const auto unit = [scale](int v) { return scale == 1.0 ? v : lxRound(v / scale); };
        // The first mouse event has no previous position, so its movement is left as constructed.
        if (m_lastMouse)
            move->movement = {unit(event.mouse.viewPos.x) - unit(m_lastMouse->mouse.viewPos.x),
                              unit(event.mouse.viewPos.y) - unit(m_lastMouse->mouse.viewPos.y)};
    }
    if (!m_lastMouse)
        m_lastMouse = new LxSceneMouseEvent();
    // Every mouse event is remembered, not only moves, so the next move is measured from the last
    // press or release too.
    if (m_lastMouse)
        m_lastMouse->copyFrom(event);
    return sendToView(event);
}

namespace {

POINT pointOf(LPARAM lParam)
{
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

int keyModifiers()
{
    return ((GetKeyState(VK_SHIFT) & 0x8000) ? LxKeyEvent::Shift : 0)
           | ((GetKeyState(VK_CONTROL) & 0x8000) ? LxKeyEvent::Control : 0)
           | ((GetKeyState(VK_MENU) & 0x8000) ? LxKeyEvent::Alt : 0);
}

}  // namespace

namespace {

// WM_DPICHANGED, which older headers do not name.
constexpr UINT kDpiChanged = 0x02E0;

}  // namespace

bool LxWindowAdapter::processMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The first message seen supplies the handle, before attach has been called.
    if (!m_hwnd)
        m_hwnd = hwnd;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR: {
        // What the user waits to see answered. The input may close the window, which deletes
        // this adapter with it.
        const LxWeakPtr<LxWindowAdapter> alive(this);
        const bool handled = handleMessage(hwnd, message, wParam, lParam, result);
        // A window closed by this input deleted the adapter, so nothing of it may be touched.
        if (alive)
            presentAfterInput();
        return handled;
    }
    default:
        return handleMessage(hwnd, message, wParam, lParam, result);
    }
}

void LxWindowAdapter::presentAfterInput()
{
    // HIWORD of GetQueueStatus reports input still in the queue: drawing then waits so the pending
    // input is handled first.
    if (!m_hwnd || !m_view || !m_view->scene() || HIWORD(GetQueueStatus(QS_INPUT)) != 0)
        return;
    m_view->scene()->processUpdates();
    // A normal window paints through its own WM_PAINT, which UpdateWindow delivers now; a layered
    // window is drawn here directly.
    if (!m_layered) {
        UpdateWindow(m_hwnd);
    } else if (m_dirtyAll || !IsRectEmpty(&m_dirty)) {
        const RECT dirty = m_dirty;
        paint(nullptr, m_dirtyAll ? nullptr : &dirty);
        // Drawn: the paint message that invalidate() asked for has nothing left to do.
        ValidateRect(m_hwnd, nullptr);
    }
}

bool LxWindowAdapter::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    // Application-defined messages go to the view as generic window events; an unanswered one
    // falls to DefWindowProcW.
    if (message >= WM_USER) {
        LxWindowEvent event;
        event.windowHandle = hwnd;
        event.message = message;
        event.wParam = wParam;
        event.lParam = lParam;
        if (!sendToView(event))
            return false;
        *result = static_cast<LRESULT>(event.result);
        return true;
    }
    switch (message) {
    case WM_CREATE:
        readLayered();
        return true;
    case WM_DESTROY:
        *result = 1;
        return true;
    case WM_MOVE: {
        LxMoveEvent event;
        event.windowHandle = hwnd;
        event.pos = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT r = {};
        GetWindowRect(hwnd, &r);
        event.windowWidth = r.right - r.left;
        event.windowHeight = r.bottom - r.top;
        sendToView(event);
        return true;
    }
    case WM_SIZE: {
        resizeBuffer();
        // The whole buffer is stale after a resize, and it is repainted in full right after the
        // view has laid out.
        m_buffer.clearAll();
        if (m_view) {
            LxResizeEvent event;
            event.windowHandle = hwnd;
            event.sizeType = static_cast<int>(wParam);
            RECT r = {};
            GetWindowRect(hwnd, &r);
            event.windowWidth = r.right - r.left;
            event.windowHeight = r.bottom - r.top;
            event.clientWidth = LOWORD(lParam);
            event.clientHeight = HIWORD(lParam);
            event.windowRect = {static_cast<double>(r.left), static_cast<double>(r.top), event.windowWidth,
                                event.windowHeight};
            sendToView(event);
        }
        paint(nullptr, nullptr);
        return true;
    }
    case WM_SHOWWINDOW:
    case WM_ACTIVATE:
    case WM_NCDESTROY:
        return false;
    case WM_PAINT: {
        RECT update = {};
        const bool some = GetUpdateRect(hwnd, &update, TRUE) != 0;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (!m_layered) {
            paint(dc, some ? &update : nullptr);
        } else if (m_dirtyAll || !IsRectEmpty(&m_dirty)) {
            const RECT dirty = m_dirty;
            paint(dc, m_dirtyAll ? nullptr : &dirty);
        }
        EndPaint(hwnd, &ps);
        return true;
    }
    case WM_ERASEBKGND: {
        LxEraseBkgndEvent event;
        event.window = m_window;
        event.deviceContext = reinterpret_cast<void*>(wParam);
        sendToView(event);
        *result = 1;
        return true;
    }
    case kDpiChanged: {
        // The window moved to a screen of another DPI (or the DPI changed): the view draws at the
        // new scale and the window takes the rectangle the system suggests; its resize lays the
        // scene out again.
        if (m_view)
            m_view->setScale(lxScaleForDpi(LOWORD(wParam)));
        RECT before = {}, after = {};
        GetClientRect(hwnd, &before);
        if (const auto* suggested = reinterpret_cast<const RECT*>(lParam))
            SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        GetClientRect(hwnd, &after);
        // When the suggested rectangle leaves the client area the same size, no WM_SIZE arrives.
        // One is then sent by hand so the scene is laid out at the new scale.
        if (EqualRect(&before, &after)) {
            // No resize came: the scene is laid out for the new scale all the same.
            LRESULT ignored = 0;
            processMessage(hwnd, WM_SIZE, IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                           MAKELPARAM(after.right, after.bottom), &ignored);
        }
        invalidate(LxRect());
        return true;
    }
    case WM_GETMINMAXINFO: {
        RECT work = {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // The maximised size spans the work area plus 2 pixels on each side. For example, a 1920
        // by 1040 work area at 0,0 gives 1924 by 1044 at -2,-2.
        info->ptMaxSize = {work.right - work.left + 4, work.bottom - work.top + 4};
        info->ptMaxTrackSize = info->ptMaxSize;
        info->ptMaxPosition = {work.left - 2, work.top - 2};
        return true;
    }
    case WM_NCHITTEST: {
        *result = HTCAPTION;
        if (!m_view)
            return true;
        LxNcHitTestEvent event;
        event.windowHandle = hwnd;
        RECT r = {};
        GetWindowRect(hwnd, &r);
        event.windowRect = {static_cast<double>(r.left), static_cast<double>(r.top),
                            static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)};
        POINT screen = pointOf(lParam), client = screen;
        // When conversion fails, the caption answer stands.
        if (!ScreenToClient(hwnd, &client))
            return true;
        event.screenPos = {screen.x, screen.y};
        event.windowPos = {client.x, client.y};
        const LxPointF viewPos = m_view->mapFromWindow(event.windowPos);
        event.viewPos = {lxRound(viewPos.x), lxRound(viewPos.y)};
        sendToView(event);
        *result = event.result;
        return true;
    }
    case WM_NCMOUSEMOVE: {
        // A pending non-client press means DefWindowProc's move or size loop has ended without a
        // button-up being seen. The first move afterwards stands in for that release.
        if (m_ncLeftPending) {
            processMessage(hwnd, WM_NCLBUTTONUP, wParam, lParam, result);
        } else if (m_ncRightPending) {
            processMessage(hwnd, WM_NCRBUTTONUP, wParam, lParam, result);
        } else {
            LxMouseMoveEvent event;
            sendMouse(event, pointOf(lParam), true, true, static_cast<int>(wParam), 0);
        }
        m_cursorWasNonClient = true;
        *result = 0;
        return true;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN: {
        const bool left = message == WM_NCLBUTTONDOWN;
        (left ? m_ncLeftPending : m_ncRightPending) = true;
        LxMouseDownEvent event;
        sendMouse(event, pointOf(lParam), true, true, static_cast<int>(wParam), left ? 1 : 2);
        // The system's move and size loops start in DefWindowProc, so the toolkit only looks on.
        return false;
    }
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP: {
        const bool left = message == WM_NCLBUTTONUP;
        (left ? m_ncLeftPending : m_ncRightPending) = false;
        LxMouseUpEvent event;
        sendMouse(event, pointOf(lParam), true, true, static_cast<int>(wParam), left ? 1 : 2);
        return true;
    }
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDBLCLK: {
        LxMouseDbClickEvent event;
        sendMouse(event, pointOf(lParam), true, true, static_cast<int>(wParam), message == WM_NCLBUTTONDBLCLK ? 1 : 2);
        return true;
    }
    case WM_MOUSEMOVE: {
        // The view is told once when the pointer comes back from the non-client area, before the
        // move itself.
        if (m_cursorWasNonClient) {
            m_cursorWasNonClient = false;
            LxMouseNcToClientEvent event;
            sendToView(event);
        }
        LxMouseMoveEvent event;
        sendMouse(event, pointOf(lParam), false, false, 0, 0);
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDBLCLK: {
        // Capture keeps the release coming to this window even when the pointer leaves it; it is
        // released at button-up.
        SetCapture(hwnd);
        LxMouseDownEvent event;
        // Buttons are numbered 1 left, 2 right, 4 middle. The right double-click is treated as a
        // plain press.
        const int button = message == WM_LBUTTONDOWN ? 1 : message == WM_MBUTTONDOWN ? 4 : 2;
        sendMouse(event, pointOf(lParam), false, false, 0, button);
        return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        LxMouseUpEvent event;
        const int button = message == WM_LBUTTONUP ? 1 : message == WM_MBUTTONUP ? 4 : 2;
        sendMouse(event, pointOf(lParam), false, false, 0, button);
        ReleaseCapture();
        return true;
    }
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
        // The second press of a double-click is a press too (as for the system's own buttons): its
        // release clicks, after a press of its own.
        const int button = message == WM_LBUTTONDBLCLK ? 1 : 4;
        SetCapture(hwnd);
        LxMouseDownEvent press;
        sendMouse(press, pointOf(lParam), false, false, 0, button);
        LxMouseDbClickEvent event;
        sendMouse(event, pointOf(lParam), false, false, 0, button);
        return true;
    }
    case WM_MOUSEWHEEL: {
        LxMouseWheelEvent event;
        event.keyState = GET_KEYSTATE_WPARAM(wParam);
        event.delta = static_cast<double>(GET_WHEEL_DELTA_WPARAM(wParam));
        sendMouse(event, pointOf(lParam), true, false, 0, 0);
        return true;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        LxKeyDownEvent pressed;
        LxKeyUpEvent released;
        // Both events are built, and the reference picks the one for this message, so one body
        // fills either.
        LxKeyEvent& event = down ? static_cast<LxKeyEvent&>(pressed) : static_cast<LxKeyEvent&>(released);
        event.virtualKey = static_cast<int>(wParam);
        event.keyData = static_cast<int>(lParam);
        event.setModifiers(keyModifiers());
        sendToView(event);
        // Alt+F4 keeps the system's course (WM_SYSCOMMAND with SC_CLOSE, which windows may refuse)
        // unless an item took the key.
        if (message == WM_SYSKEYDOWN && wParam == VK_F4 && !event.isAccepted())
            return false;
        return true;
    }
    case WM_CHAR: {
        LxCharEvent event;
        event.character = static_cast<int>(wParam);
        event.keyData = static_cast<int>(lParam);
        sendToView(event);
        return true;
    }
    case WM_COMMAND:
    case WM_SYSCOMMAND: {
        LxWinCommandEvent command;
        LxWinSysCommandEvent sysCommand;
        LxWinCommandEventBase& event =
            message == WM_COMMAND ? static_cast<LxWinCommandEventBase&>(command) : sysCommand;
        event.windowHandle = hwnd;
        event.wParam = wParam;
        event.lParam = lParam;
        // A command the view did not take goes on to DefWindowProcW.
        if (!sendToView(event))
            return false;
        *result = event.result;
        return true;
    }
    case WM_GETOBJECT:
        return answerGetObject(wParam, lParam, result);
    case WM_GETTEXT:
        return answerGetText(wParam, lParam, result);
    case WM_DROPFILES:
        // Dropped files are not handed on; the drop handle is only released.
        DragFinish(reinterpret_cast<HDROP>(wParam));
        return true;
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
    case WM_TIMER:
    case WM_CAPTURECHANGED:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
        // These are answered as handled so DefWindowProcW does not act on them. With WM_NCCALCSIZE
        // that leaves the whole window as client area.
        return true;
    default:
        return false;
    }
}

LxGraphicsItem* LxWindowAdapter::windowRoot() const
{
    LxGraphicsScene* scene = m_view ? m_view->scene() : nullptr;
    return scene ? scene->specialItem(LxGraphicsScene::WindowRoot) : nullptr;
}

bool LxWindowAdapter::answerGetObject(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LxAccessibilityProvider* provider = lxAccessibilityProvider();
    if (!provider || !m_view)
        return false;
    // The client area is the window root; a positive identifier names an item of this window
    // (the WinEvents this toolkit raises carry such identifiers).
    const LONG objectId = static_cast<LONG>(lParam);
    LxGraphicsItem* item = nullptr;
    if (objectId == OBJID_CLIENT) {
        item = windowRoot();
    } else if (objectId > 0) {
        item = lxItemOfAccessibleObjectId(objectId);
        // Identifiers are global, so an item of another window's scene is refused.
        if (item && item->scene() != m_view->scene())
            item = nullptr;
    }
    if (!item)
        return false;
    IAccessible* object = provider->accessibleFor(item);
    if (!object)
        return false;
    const LRESULT answer = lxLresultFromObject(kLxIidAccessible, wParam, object);
    object->Release();  // the answer holds its own reference
    // A zero or negative answer counts as failure, and the message goes on to DefWindowProcW.
    if (answer <= 0)
        return false;
    *result = answer;
    return true;
}

bool LxWindowAdapter::answerGetText(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LxGraphicsItem* root = windowRoot();
    if (!root)
        return false;
    *result = 0;
    LxString name;
    LxAccessibilityProvider* provider = lxAccessibilityProvider();
    // With no provider or no accessible name, the message is still answered, with zero characters
    // copied.
    if (!provider || !provider->accessibleName(root, &name))
        return true;
    if (name.isEmpty())
        name = root->objectName();
    auto* buffer = reinterpret_cast<wchar_t*>(lParam);
    if (!buffer || wParam == 0)
        return true;
    // One character is kept for the terminator. With wParam 5 and the name "Hello", 4 characters
    // are copied and 4 is returned.
    const std::size_t count = std::min<std::size_t>(name.size(), static_cast<std::size_t>(wParam) - 1);
    std::memcpy(buffer, name.c_str(), count * sizeof(wchar_t));
    buffer[count] = L'\0';
    *result = static_cast<LRESULT>(count);
    return true;
}

void LxWindowAdapter::invalidate(const LxRect& rect)
{
    if (!m_hwnd)
        return;
    if (!rect.isEmpty()) {
        m_buffer.clear(rect);
        // LxRect corners are inclusive, so right and bottom grow by one for the exclusive RECT.
        const RECT r = {rect.left, rect.top, rect.right + 1, rect.bottom + 1};
        UnionRect(&m_dirty, &m_dirty, &r);
        InvalidateRect(m_hwnd, &r, TRUE);
    } else {
        // An empty rectangle means the whole window.
        m_buffer.clearAll();
        m_dirtyAll = true;
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }
}

void LxWindowAdapter::setFramesHeld(bool held)
{
    if (held == m_framesHeld)
        return;
    m_framesHeld = held;
    if (!held && m_hwnd) {
        paint(nullptr, nullptr);
        ValidateRect(m_hwnd, nullptr);
    }
}

void LxWindowAdapter::paint(HDC dc, const RECT* updateRect)
{
    if (!m_hwnd)
        return;
    if (m_framesHeld) {
        // While frames are held nothing is drawn. Everything is marked dirty so the paint on
        // release redraws in full.
        m_dirtyAll = true;
        return;
    }
    // A full paint (the first frame at show among them) draws what the scene has batched up so far:
    // taken now, it asks for no second frame once its batch timer would have run.
    if (!updateRect && m_view && m_view->scene())
        m_view->scene()->processUpdates();
    // Whatever was asked is drawn now: a full paint covers it all, a layered window's WM_PAINT
    // draws exactly what was asked.
    if (!updateRect || m_layered) {
        SetRectEmpty(&m_dirty);
        m_dirtyAll = false;
    }
    HDC target = dc;
    bool taken = false;
    // A layered window always presents through a screen DC, whatever the caller passed.
    if (m_layered || !target) {
        target = GetDC(m_hwnd);
        taken = target != nullptr;
    }
    GpGraphics* graphics = m_buffer.begin();
    if (graphics && m_view) {
        LxPainter painter(graphics, m_buffer.pixels());
        LxPaintEvent event;
        event.window = m_window;
        event.painter = &painter;
        if (updateRect)
            event.exposed = {static_cast<double>(updateRect->left), static_cast<double>(updateRect->top),
                             static_cast<double>(updateRect->right - updateRect->left),
                             static_cast<double>(updateRect->bottom - updateRect->top)};
        sendToView(event);
        LxGdip::GdipFlush(graphics, FlushIntentionSync);
    }
    if (m_buffer.hasPixels() && target) {
        if (m_layered) {
            RECT r = {};
            GetWindowRect(m_hwnd, &r);
            POINT position = {r.left, r.top};
            SIZE size = {m_buffer.width(), m_buffer.height()};
            POINT source = {0, 0};
            BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            // Only the repainted part needs to reach the screen.
            RECT dirty = {0, 0, size.cx, size.cy};
            if (updateRect)
                IntersectRect(&dirty, &dirty, updateRect);
            UPDATELAYEREDWINDOWINFO info = {};
            info.cbSize = sizeof(info);
            info.hdcDst = target;
            info.pptDst = &position;
            info.psize = &size;
            info.hdcSrc = m_buffer.dc();
            info.pptSrc = &source;
            info.pblend = &blend;
            info.dwFlags = ULW_ALPHA;
            info.prcDirty = &dirty;
            // When UpdateLayeredWindowIndirect fails, the whole buffer is sent through
            // UpdateLayeredWindow instead. m_presents counts only successful presents.
            if (UpdateLayeredWindowIndirect(m_hwnd, &info)
                || UpdateLayeredWindow(m_hwnd, target, &position, &size, m_buffer.dc(), &source, 0, &blend, ULW_ALPHA))
                ++m_presents;
        } else if (BitBlt(target, 0, 0, m_buffer.width(), m_buffer.height(), m_buffer.dc(), 0, 0, SRCCOPY)) {
            ++m_presents;
        }
    }
    m_buffer.end();
    // Only a DC this call fetched itself is released.
    if (taken)
        ReleaseDC(m_hwnd, target);
}
