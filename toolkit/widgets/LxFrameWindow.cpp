#include "LxFrameWindow.h"

#include "LxAccessible.h"

#include "LxAnchors.h"
#include "LxCursor.h"
#include "LxDpi.h"
#include "LxDefaultEventHandlers.h"
#include "LxEvent.h"
#include "LxEventHandler.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsRectItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsView.h"
#include "LxRegion.h"
#include "LxWindow.h"
#include "LxWindowAdapter.h"
#include "SetupLog.h"

LX_DEFINE_CLASS(LxFrameWindow, lxTypeTag("FWOW"), LxWidgetItem)

namespace {

const LxMargins kNinePatch{12, 12, 12, 12};
const LxColor kBackgroundColor{143, 201, 151, 245};

LxGraphicsItem* plainLayer(const wchar_t* name, LxGraphicsItem* parent, double z)
{
    auto* layer = new LxGraphicsItem(parent);
    layer->setObjectName(name);
    layer->setFlag(LxGraphicsItem::ItemHasNoContents);
    layer->setZValue(z);
    return layer;
}

}  // namespace

LxFrameWindow::LxFrameWindow(LxObject* objectParent) : LxObject(objectParent)
{
    lxInstallAccessibility();
    setAttribute(Resizable);
    setRect({0, 0, static_cast<double>(m_rect.width()), static_cast<double>(m_rect.height())});
    setHitTestMode(1);
    setObjectName(L"frameWindow");
    setFlag(ItemIsMovable, true);
    setFlag(ItemAcceptsHover, false);

    m_scene = new LxGraphicsScene(this);
    m_scene->setEventHandler(new LxDefaultSceneEventHandler());
    m_scene->setFlag(LxGraphicsScene::OwnsTopLevelItems);
    m_view = new LxGraphicsView(m_scene, this);
    auto* viewHandler = new LxDefaultViewEventHandler();
    m_view->setEventHandler(viewHandler);
    viewHandler->setFilter(LxResizeEvent::staticClassInfo(), [this](LxGraphicsView*, LxEvent* event) {
        onResize(static_cast<LxResizeEvent*>(event));
        relay(event);
    });
    viewHandler->setFilter(LxMoveEvent::staticClassInfo(), [this](LxGraphicsView*, LxEvent* event) {
        auto* move = static_cast<LxMoveEvent*>(event);
        if (m_shownOnce)
            m_rect = LxRect::fromSize(move->pos.x, move->pos.y, m_view->fromDevice(move->windowWidth),
                                      m_view->fromDevice(move->windowHeight));
        relay(event);
    });
    viewHandler->setFilter(LxNcHitTestEvent::staticClassInfo(), [this](LxGraphicsView*, LxEvent* event) {
        onHitTest(static_cast<LxNcHitTestEvent*>(event));
        relay(event);
    });
    viewHandler->setFilter(LxWinOnShowEvent::staticClassInfo(), [this](LxGraphicsView*, LxEvent* event) {
        onShown();
        relay(event);
    });
    viewHandler->setFilter(LxWindowEvent::staticClassInfo(), [this](LxGraphicsView*, LxEvent* event) { relay(event); });
    viewHandler->setFilter(LxMouseNcToClientEvent::staticClassInfo(), [this](LxGraphicsView*, LxEvent* event) {
        // Back from the border: no resize cursor stays behind.
        LxCursorManager::instance()->setCursor(0);
        relay(event);
    });
    viewHandler->setFilter(LxKeyUpEvent::staticClassInfo(), [this](LxGraphicsView*, LxEvent* event) { relay(event); });

    m_fullContentLayer = plainLayer(L"_fullcontentlayer", nullptr, 0);
    m_fullContentLayer->setGeometry(0, 0, m_rect.width(), m_rect.height());
    m_contentContainer = plainLayer(L"contentcontainerlayer", m_fullContentLayer, 0);
    lxAnchors(m_contentContainer)->setFill(m_fullContentLayer);
    lxAnchors(m_contentContainer)->setMargins(m_shadowMargin);
    LxGraphicsFrameItem* back = background();
    back->setParentItem(m_contentContainer);
    back->setZValue(1);
    back->setMargins(kNinePatch);
    back->setRepaintOnStateChange(false);
    setObjectName(L"window");
    setZValue(2);
    setParentItem(m_contentContainer);
    lxAnchors(this)->setFill(m_contentContainer);
    m_popupLayer = plainLayer(L"popupLayer", m_contentContainer, 3);
    lxAnchors(m_popupLayer)->setFill(this);
    m_shadow = new LxGraphicsMarginsPixmapItem(m_fullContentLayer);
    m_shadow->setObjectName(L"border");
    m_shadow->setZValue(1);
    m_shadow->setMargins(kNinePatch);
    m_shadow->setPixmapUrl(L"lxgui:shadow.png");
    m_shadow->setFillCenter(false);
    lxAnchors(m_shadow)->setFill(m_fullContentLayer);
    // A layered window lets the pointer through where its pixels are fully transparent, and the
    // shadow fades to nothing at the window's edge: the resize border would shrink to the one
    // pixel of it that the shadow still covers. Bands of alpha 1, invisible, keep the whole
    // border under the pointer.
    const unsigned sides[4][3] = {
        {LxAnchorLine::Left, LxAnchorLine::Top, LxAnchorLine::Bottom},
        {LxAnchorLine::Right, LxAnchorLine::Top, LxAnchorLine::Bottom},
        {LxAnchorLine::Top, LxAnchorLine::Left, LxAnchorLine::Right},
        {LxAnchorLine::Bottom, LxAnchorLine::Left, LxAnchorLine::Right},
    };
    for (int i = 0; i < 4; ++i) {
        auto* band = new LxGraphicsRectItem(m_fullContentLayer);
        band->setColor({0, 0, 0, 1});
        band->setZValue(0);
        band->setSize(kResizeBorder, kResizeBorder);
        LxAnchors* anchors = lxAnchors(band);
        for (const unsigned line : sides[i])
            anchors->setAnchor(line, LxAnchorLine(m_fullContentLayer, line));
        m_borderBands[i] = band;
    }
    layOutForMargins(false);

    m_title = L"Tarvel Engine";
    back->setColor(kBackgroundColor);
    if (!eventHandler())
        setEventHandler(new LxDefaultItemEventHandler());
    // The system moves the window: the item itself never moves inside its own scene.
    eventHandler()->addFilter(LxDragMoveEvent::staticClassInfo(), [this](LxGraphicsItem*, LxEvent* event) {
        if (nativeWindowHandle())
            event->accept();
    });
    m_scene->addItem(m_fullContentLayer);
    m_scene->setFlag(LxGraphicsScene::OwnsTopLevelItems);
    m_scene->setSpecialItem(LxGraphicsScene::WindowRoot, this);
}

LxFrameWindow::~LxFrameWindow()
{
    clearWeakPointers();
    if (LxWindow* window = nativeWindow())
        window->destroyed.disconnect(this);
    m_connected = false;
    // This item lives inside the layer tree that the scene deletes: take it out first.
    m_scene->setSpecialItem(LxGraphicsScene::WindowRoot, nullptr);
    setParentItem(nullptr);
    if (LxGraphicsItem::scene())
        LxGraphicsItem::scene()->removeItem(this);
    delete m_view;  // destroys the native window
    m_view = nullptr;
    delete m_scene;
    m_scene = nullptr;
}

void LxFrameWindow::holdFrames()
{
    if (!m_view)
        return;
    // The view's window is made now, before the native one, so that its first frame is held too.
    if (!m_view->window())
        m_view->setWindow(new LxWindow(), true);
    if (LxWindow* window = nativeWindow())
        window->adapter()->setFramesHeld(true);
}

void LxFrameWindow::releaseFrames()
{
    if (LxWindow* window = nativeWindow())
        window->adapter()->setFramesHeld(false);
}

LxWindow* LxFrameWindow::nativeWindow() const
{
    // The view makes its window itself, always an LxWindow; this class never gives it another.
    return m_view ? static_cast<LxWindow*>(m_view->window()) : nullptr;
}

HWND LxFrameWindow::nativeWindowHandle() const
{
    LxWindow* window = nativeWindow();
    return window ? window->hwnd() : nullptr;
}

void LxFrameWindow::setWindowTitle(const LxString& title)
{
    m_title = title;
    if (nativeWindowHandle())
        nativeWindow()->setTitle(title);
}

void LxFrameWindow::setWindowIcon(int resourceId)
{
    m_icon = resourceId;
    if (nativeWindowHandle())
        nativeWindow()->setIcon(resourceId);
}

LxRect LxFrameWindow::deviceRect(const LxRect& rect) const
{
    return LxRect::fromSize(rect.left, rect.top, m_view->toDevice(rect.width()), m_view->toDevice(rect.height()));
}

LxRectF LxFrameWindow::layerRect(double deviceWidth, double deviceHeight) const
{
    // The content layer covers the device pixels exactly: its edges (and what is anchored to
    // them) fall on whole pixels at any scale.
    const double scale = m_view->scale();
    return {0, 0, deviceWidth / scale, deviceHeight / scale};
}

namespace {

// The rectangle moved up and left as far as it takes to end inside the work area of the window's
// monitor, but never past the area's top or left edge.
LxRect keptInWorkArea(HWND hwnd, const LxRect& rect)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
        return rect;
    const RECT& work = monitor.rcWork;
    int left = rect.left, top = rect.top;
    if (rect.right >= work.right)
        left = work.right - rect.width() > work.left ? work.right - rect.width() : work.left;
    if (rect.bottom >= work.bottom)
        top = work.bottom - rect.height() > work.top ? work.bottom - rect.height() : work.top;
    return LxRect::fromSize(left, top, rect.width(), rect.height());
}

}  // namespace

void LxFrameWindow::setWindowRect(const LxRect& rect)
{
    m_rect = rect;
    if (HWND hwnd = nativeWindowHandle()) {
        // A shown window that grows past its screen's work area (a page that opens a larger
        // window, on a small screen at a large scale) moves up into it.
        LxRect device = deviceRect(rect);
        if (m_shownOnce && IsWindowVisible(hwnd) && !IsIconic(hwnd) && !IsZoomed(hwnd))
            device = keptInWorkArea(hwnd, device);
        nativeWindow()->setGeometry(device);
        return;
    }
    const LxRect device = deviceRect(rect);
    m_fullContentLayer->setGeometry(layerRect(device.width(), device.height()));
}

void LxFrameWindow::setDpi(int dpi)
{
    const double scale = lxScaleForDpi(dpi);
    if (scale == m_view->scale())
        return;
    m_view->setScale(scale);
    HWND hwnd = nativeWindowHandle();
    if (!hwnd) {
        setWindowRect(m_rect);
        return;
    }
    // The native window's resize lays the layers out again; the same size (nothing to resize)
    // still needs the new transform drawn.
    nativeWindow()->setGeometry(deviceRect(m_rect));
    nativeWindow()->invalidate(LxRect());
}

void LxFrameWindow::setWindowGeometry(int x, int y, int width, int height)
{
    setWindowRect(LxRect::fromSize(x, y, width, height));
}

void LxFrameWindow::resize(int width, int height)
{
    setWindowGeometry(m_rect.left, m_rect.top, width, height);
}

void LxFrameWindow::setWindowHeight(int height)
{
    setWindowGeometry(m_rect.left, m_rect.top, m_rect.width(), height);
}

void LxFrameWindow::showWindow(int showCommand)
{
    const bool existed = nativeWindowHandle() != nullptr;
    if (!existed) {
        m_shownOnce = false;
        const LxRect device = deviceRect(m_rect);
        const LxRectF size = layerRect(device.width(), device.height());
        m_view->setSceneRect(size);
        m_view->setViewportRect(size);
        m_view->setGeometry({0, 0, static_cast<double>(device.width()), static_cast<double>(device.height())});
    }
    setVisible(true);
    m_view->show(showCommand, deviceRect(m_rect));
    if (!existed && nativeWindowHandle() && !m_connected) {
        nativeWindow()->destroyed.connect(this, &LxFrameWindow::nativeDestroyed);
        m_connected = true;
    }
}

void LxFrameWindow::close()
{
    setVisible(false);
    LxWindow* window = nativeWindow();
    if (!window || !window->hwnd()) {
        nativeDestroyed();
        return;
    }
    window->destroyed.disconnect(this);
    window->destroyed.connect(this, &LxFrameWindow::nativeDestroyed);
    m_connected = true;
    window->close();
}

void LxFrameWindow::nativeDestroyed()
{
    if (LxWindow* window = nativeWindow())
        window->destroyed.disconnectAll();
    m_connected = false;
    m_shownOnce = false;
    if (testAttribute(DeleteOnClose))
        deleteLater();
}

void LxFrameWindow::setAttribute(int number, bool on)
{
    if (number < 0 || number >= AttributeCount)
        return;
    const unsigned bit = 1u << (number % 32);
    m_attributes[number / 32] = on ? (m_attributes[number / 32] | bit) : (m_attributes[number / 32] & ~bit);
    if (number == Resizable)
        showBorderBands(nativeWindowHandle() && IsZoomed(nativeWindowHandle()));
}

bool LxFrameWindow::testAttribute(int number) const
{
    if (number < 0 || number >= AttributeCount)
        return false;
    return (m_attributes[number / 32] & (1u << (number % 32))) != 0;
}

void LxFrameWindow::showBorderBands(bool maximised)
{
    for (LxGraphicsItem* band : m_borderBands)
        if (band)
            band->setVisible(!maximised && testAttribute(Resizable));
}

void LxFrameWindow::layOutForMargins(bool maximised)
{
    showBorderBands(maximised);
    LxAnchors* anchors = lxAnchors(m_contentContainer);
    if (maximised) {
        anchors->setMargins(0);
        m_contentContainer->setFlag(ItemClipsChildrenToShape, false);
        m_shadow->setVisible(false);
        return;
    }
    anchors->setMargins(m_shadowMargin);
    if (m_cornerRadius != 0) {
        const LxRectF bounds = m_contentContainer->boundingRect();
        const double scale = m_view->scale();
        if (scale == 1.0) {
            const LxRegion rounded(LxRect::fromSize(0, 0, lxRound(bounds.width), lxRound(bounds.height)),
                                   2 * m_cornerRadius, 2 * m_cornerRadius);
            m_contentContainer->setClipRegion(&rounded);
        } else {
            // Rounded in device pixels, so that the corners are as round as at 96 DPI and the
            // clip's edges fall on whole pixels.
            LxRegion rounded(LxRect::fromSize(0, 0, m_view->toDevice(bounds.width), m_view->toDevice(bounds.height)),
                             2 * m_view->toDevice(m_cornerRadius), 2 * m_view->toDevice(m_cornerRadius));
            rounded.scale(1.0 / scale);
            m_contentContainer->setClipRegion(&rounded);
        }
        m_contentContainer->setFlag(ItemClipsChildrenToShape, true);
    } else {
        m_contentContainer->setFlag(ItemClipsChildrenToShape, false);
    }
    m_shadow->setVisible(true);
}

void LxFrameWindow::onResize(LxResizeEvent* event)
{
    const LxRectF size = layerRect(event->clientWidth, event->clientHeight);
    m_fullContentLayer->setGeometry(size);
    m_view->setSceneRect(size);
    m_view->setViewportRect(size);
    // The creation of the native window passes through other sizes: the stored rectangle is the
    // one wanted until the first show has applied it.
    const LxRectF& r = event->windowRect;
    if (m_shownOnce)
        m_rect = LxRect::fromSize(lxRound(r.x), lxRound(r.y), m_view->fromDevice(r.width), m_view->fromDevice(r.height));
    layOutForMargins(event->sizeType == SIZE_MAXIMIZED || event->sizeType == SIZE_MAXSHOW);
}

int LxFrameWindow::borderHitCode(int x, int y) const
{
    const int b = testAttribute(Resizable) ? kResizeBorder : 0;
    const int w = m_rect.width(), h = m_rect.height();
    const auto in = [x, y](int left, int top, int right, int bottom) {
        return x >= left && x <= right && y >= top && y <= bottom;
    };
    // The frame window has no caption band of its own (b, b, w - 2b wide, 0 high): nothing to test.
    if (b == 0)
        return Client;
    if (in(0, 0, b - 1, b - 1))
        return TopLeft;
    if (in(0, b, b - 1, h - b - 1))
        return Left;
    if (in(w - b, 0, w - 1, b - 1))
        return TopRight;
    if (in(w - b, b, w - 1, h - b - 1))
        return Right;
    if (in(b, 0, w - b - 1, b - 1))
        return Top;
    if (in(0, h - b, b - 1, h - 1))
        return BottomLeft;
    if (in(w - b - kCornerGrip, h - b - kCornerGrip, w - 1, h - 1))
        return BottomRight;
    if (in(b, h - b, w - b - 1, h - 1))
        return Bottom;
    return Client;
}

void LxFrameWindow::onHitTest(LxNcHitTestEvent* event)
{
    event->accept();
    HWND hwnd = nativeWindowHandle();
    if (hwnd && IsZoomed(hwnd)) {
        event->result = Client;
        return;
    }
    // Device pixels from the window's corner, in 96-DPI units as the border is measured.
    const double scale = m_view->scale();
    const int x = static_cast<int>((event->screenPos.x - lxRound(event->windowRect.x)) / scale);
    const int y = static_cast<int>((event->screenPos.y - lxRound(event->windowRect.y)) / scale);
    int code = borderHitCode(x, y);
    if (code == Client && testFlag(ItemIsMovable)) {
        // The widget under the cursor decides: mode 1 drags the window, 0 keeps the press, others
        // ask their parent. Plain items (pictures, texts) are passed over.
        for (LxGraphicsItem* item = event->findTarget(m_view); item; item = item->parentItem()) {
            auto* widget = lx_cast<LxWidgetItem>(item);
            if (!widget)
                continue;
            if (widget->hitTestMode() == 1) {
                code = Caption;
                break;
            }
            if (widget->hitTestMode() == 0)
                break;
        }
    }
    event->result = code;
}

void LxFrameWindow::onShown()
{
    LxWindow* window = nativeWindow();
    if (!window || !window->hwnd() || m_shownOnce)
        return;
    m_shownOnce = true;
    window->setTitle(m_title);
    window->setIcon(m_icon);
    const int dpi = lxDpiForWindow(window->hwnd());
    if (dpi != kLxDefaultDpi)
        logPrint(L"LxFrameWindow::onShown, the window \"%ls\" is shown at %d DPI.", m_title.c_str(), dpi);
    m_view->setScale(lxScaleForDpi(dpi));
    window->setGeometry(deviceRect(m_rect));
    if (m_centerOnShow)
        window->centerWindow();
    if (!testAttribute(Resizable)) {
        HWND hwnd = window->hwnd();
        SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & ~(WS_MAXIMIZEBOX | WS_THICKFRAME));
    }
}

void LxFrameWindow::setDefaultButton(LxGraphicsItem* button, bool giveFocus)
{
    if (!m_scene || (button && button->scene() != m_scene))
        return;
    m_scene->setSpecialItem(LxGraphicsScene::DefaultButton, button);
    if (button && giveFocus && !m_scene->specialItem(LxGraphicsScene::FocusScope))
        m_scene->setFocusItem(button, LxGraphicsScene::kInitialFocusReason);
}

void LxFrameWindow::setCancelButton(LxGraphicsItem* button)
{
    if (m_scene && (!button || button->scene() == m_scene))
        m_scene->setSpecialItem(LxGraphicsScene::CancelButton, button);
}

LxGraphicsItem* LxFrameWindow::defaultButton() const
{
    return m_scene ? m_scene->specialItem(LxGraphicsScene::DefaultButton) : nullptr;
}

LxGraphicsItem* LxFrameWindow::cancelButton() const
{
    return m_scene ? m_scene->specialItem(LxGraphicsScene::CancelButton) : nullptr;
}

void LxFrameWindow::relay(LxEvent* event)
{
    eventSignalDispatch()->dispatch(this, event);
}
