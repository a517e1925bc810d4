/*
 * Connects a scene to a window. The view keeps a scene-to-view transform, rebuilt whenever the
 * scene rectangle, viewport rectangle, aspect mode or scale changes, together with its inverse and
 * two identity flags that let the mapping calls skip the matrix. updateScene maps the scene's
 * dirty rectangles into the view, collects them in m_pendingUpdate and invalidates the window. The
 * later drawViewPort paint may widen the requested area to that pending rectangle, then clears it.
 * Scene and window links are kept two-way through attachView/detachView and setView.
 */
#include "LxGraphicsView.h"

#include <cmath>
#include <cwchar>

#include "DebugMessage.h"
#include "LxEvent.h"
#include "LxEventDispatcher.h"
#include "LxEventHandler.h"
#include "LxGraphicsScene.h"
#include "LxPainter.h"
#include "LxWindow.h"

LX_DEFINE_CLASS(LxGraphicsView, lxTypeTag("LGVW"), LxRttiObject)

namespace {

bool sameRect(const LxRectF& a, const LxRectF& b)
{
    // The tolerance keeps near-equal rectangles from triggering a transform rebuild.
    const double e = 1e-8;
    return std::fabs(a.x - b.x) < e && std::fabs(a.y - b.y) < e && std::fabs(a.width - b.width) < e
           && std::fabs(a.height - b.height) < e;
}

LxRectF toRectF(const LxRect& r)
{
    return {static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.width()),
            static_cast<double>(r.height())};
}

}  // namespace

LxGraphicsView::LxGraphicsView(LxGraphicsScene* scene, LxObject* parent, LxViewWindow* window) : LxObject(parent)
{
    setScene(scene);
    setWindow(window);
}

LxGraphicsView::~LxGraphicsView()
{
    // The handler goes first; setScene(nullptr) then detaches from the scene, and
    // setWindow(nullptr) releases the window, deleting it when owned.
    delete m_handler;
    m_handler = nullptr;
    setScene(nullptr);
    setWindow(nullptr);
}

void LxGraphicsView::setScene(LxGraphicsScene* scene)
{
    // Same scene: nothing changes, so the scene is not attached twice.
    if (scene == m_scene)
        return;
    if (m_scene)
        m_scene->detachView(this);
    m_scene = scene;
    if (m_scene)
        m_scene->attachView(this);
}

void LxGraphicsView::setWindow(LxViewWindow* window, bool owned)
{
    if (window == m_window)
        return;
    if (LxViewWindow* old = m_window) {
        // m_window is cleared before the old window is told. If old->setView calls back into
        // setWindow(nullptr), that call finds window == m_window and returns at once.
        m_window = nullptr;
        old->setView(nullptr);
        // The ownership flag still describes the old window here; it is only reset for the new one
        // below.
        if (m_flags & OwnsWindow)
            delete old;
    }
    m_flags = owned ? (m_flags | OwnsWindow) : (m_flags & ~OwnsWindow);
    m_window = window;
    if (m_window)
        m_window->setView(this);
}

void LxGraphicsView::show(int showCommand, const LxRect& rect)
{
    if (!m_window) {
        auto* window = new LxWindow();
        if (!window)
            return;
        setWindow(window, true);
    }
    m_window->show(showCommand, rect);
    const LxPoint size = m_window->clientSize();
    const LxRectF client{0, 0, static_cast<double>(size.x), static_cast<double>(size.y)};
    // Only empty rectangles take the client size, so values set before show are kept.
    if (m_geometry.isEmpty())
        m_geometry = client;
    if (m_sceneRect.isEmpty())
        setSceneRect(client);
    if (m_viewportRect.isEmpty())
        setViewportRect(client);
}

void LxGraphicsView::setSceneRect(const LxRectF& rect)
{
    if (sameRect(rect, m_sceneRect))
        return;
    m_sceneRect = rect;
    recomputeTransform();
}

void LxGraphicsView::setViewportRect(const LxRectF& rect)
{
    if (sameRect(rect, m_viewportRect))
        return;
    m_viewportRect = rect;
    recomputeTransform();
}

void LxGraphicsView::setAspectMode(int mode)
{
    m_aspectMode = mode;
    recomputeTransform();
}

void LxGraphicsView::setScale(double scale)
{
    // Zero, negative and NaN scales fail the > 0 test and are ignored, as is a change under 1e-9.
    if (!(scale > 0.0) || std::fabs(scale - m_scale) < 1e-9)
        return;
    m_scale = scale;
    recomputeTransform();
}

void LxGraphicsView::recomputeTransform()
{
    const LxRectF& s = m_sceneRect;
    const LxRectF& v = m_viewportRect;
    const LxTransform scaled(m_scale, 0, 0, m_scale, 0, 0);
    // With either rectangle empty only the view scale applies; at scale 1 the earlier transform
    // and flags are left untouched.
    if (s.isEmpty() || v.isEmpty()) {
        if (m_scale == 1.0)
            return;
        m_transform = scaled;
    } else {
        // Example: scene 200 by 100 in a 400 by 400 viewport gives sx 2 and sy 4. Mode 1 uses 2
        // for both, mode 2 uses 4 for both, and any other mode keeps 2 and 4, stretching.
        double sx = v.width / s.width;
        double sy = v.height / s.height;
        if (m_aspectMode == 1)
            sx = sy = sx < sy ? sx : sy;
        else if (m_aspectMode == 2)
            sx = sy = sx > sy ? sx : sy;
        // Composed in this order: scene origin to 0, axis scales, viewport origin, then the view
        // scale.
        m_transform = LxTransform::fromTranslate(-s.x, -s.y) * LxTransform(sx, 0, 0, sy, 0, 0)
                      * LxTransform::fromTranslate(v.x, v.y) * scaled;
    }
    m_inverse = m_transform.inverted();
    // Both identity bits are set or cleared together, and only by this function.
    m_flags &= ~(SceneToViewIdentity | ViewToSceneIdentity);
    if (m_transform.isIdentity())
        m_flags |= SceneToViewIdentity | ViewToSceneIdentity;
}

LxPointF LxGraphicsView::mapToScene(const LxPointF& p) const
{
    return (m_flags & ViewToSceneIdentity) ? p : m_inverse.map(p);
}

LxRectF LxGraphicsView::mapToScene(const LxRectF& r) const
{
    return (m_flags & ViewToSceneIdentity) ? r : m_inverse.mapRect(r);
}

LxPointF LxGraphicsView::mapFromScene(const LxPointF& p) const
{
    return (m_flags & SceneToViewIdentity) ? p : m_transform.map(p);
}

LxRectF LxGraphicsView::mapFromScene(const LxRectF& r) const
{
    return (m_flags & SceneToViewIdentity) ? r : m_transform.mapRect(r);
}

LxPointF LxGraphicsView::mapFromWindow(const LxPoint& p) const
{
    // The view fills its window: window and view coordinates differ by the view's position.
    return {p.x - m_geometry.x, p.y - m_geometry.y};
}

void LxGraphicsView::setEventHandler(LxViewEventHandler* handler)
{
    lxInstallHandler(m_handler, handler, this);
}

bool LxGraphicsView::sendEvent(LxEvent* event)
{
    return LxEventDispatcher::instance()->sendEvent(this, event);
}

// The item is recorded as the event's target, and the event then goes through the view's own
// dispatch.
bool LxGraphicsView::sendEventToItem(LxGraphicsItem* item, LxEvent* event)
{
    LxSceneEvent::setTargetOf(event, item);
    return sendEvent(event);
}

LxRectF LxGraphicsView::viewRect() const
{
    // The geometry's position is dropped: the view rectangle always starts at 0,0.
    if (!m_geometry.isEmpty())
        return {0, 0, m_geometry.width, m_geometry.height};
    if (m_window) {
        const LxPoint size = m_window->clientSize();
        return {0, 0, static_cast<double>(size.x), static_cast<double>(size.y)};
    }
    return {};
}

void LxGraphicsView::updateScene(const LxList<LxRectF>& rects)
{
    // m_updateRegion holds only this call's rectangles, while m_pendingUpdate keeps growing until
    // the next drawViewPort.
    m_updateRegion.clear();
    const LxRect bounds = viewRect().toAlignedRect();
    LxRect united;
    for (const LxRectF& rect : rects) {
        const LxRect mapped = mapFromScene(rect).toAlignedRect();
        // With a known view size, rectangles that miss it entirely are dropped and the rest are
        // clipped to it. With an empty view size, each rectangle is kept whole.
        if (!bounds.isEmpty() && !mapped.intersects(bounds))
            continue;
        const LxRect kept = bounds.isEmpty() ? mapped : mapped.intersected(bounds);
        m_updateRegion.append(kept);
        united = united.united(kept);
    }
    if (united.isEmpty())
        return;
    // When nothing survives, the window is not invalidated and the pending rectangle is unchanged.
    m_pendingUpdate = m_pendingUpdate.isEmpty() ? united : m_pendingUpdate.united(united);
    if (m_window)
        m_window->invalidate(united);
}

namespace {

DebugMessage& operator<<(DebugMessage& message, const LxRect& r)
{
    wchar_t text[96];
    // The count is in wide characters, so swprintf stays within the buffer; the fields are left,
    // top, right and bottom.
    swprintf(text, sizeof text / sizeof text[0], L"( %d, %d, %d, %d)", r.left, r.top, r.right, r.bottom);
    return message << text;
}

}  // namespace

void LxGraphicsView::drawViewPort(LxPainter& painter, const LxRectF& requested)
{
    if (!m_scene)
        return;
    const LxRectF whole = viewRect();
    LxRectF rect = requested.isEmpty() ? whole : requested;
    const LxRect painted = rect.toRect();
    // The pending rectangle replaces the request only when it strictly contains the request and
    // the request is neither the pending rectangle nor the whole view.
    if (!m_pendingUpdate.isEmpty() && !requested.isEmpty() && m_pendingUpdate.contains(painted)
        && painted != m_pendingUpdate && painted != whole.toRect()) {
        // The window asks for less than was invalidated: paint everything that is pending.
        DebugMessage() << L"LxGraphicsView::drawViewPort hi jack upateRect: ";
        DebugMessage message;
        message << painted << L" to " << m_pendingUpdate;
        rect = toRectF(m_pendingUpdate);
    }
    // Every paint consumes the pending rectangle, whether or not it was used.
    m_pendingUpdate = LxRect();
    // A clip that would cut nothing (the rectangle covers all the painter can reach) is left
    // out: GDI+ draws faster without one.
    const bool clip = rect.intersects(whole) && !painter.visibleWithin(rect);
    if (clip) {
        painter.save();
        painter.setClipRect(rect, 0);
    }
    // A fully transparent background is not filled, so what the painter already holds shows
    // through.
    if (m_background.a != 0)
        painter.fillRect(rect, m_background);
    const LxRectF exposed = mapToScene(rect);
    // The scene gets no transform when both identity bits are set, and draws in its own
    // coordinates.
    const bool identity = (m_flags & (SceneToViewIdentity | ViewToSceneIdentity)) == (SceneToViewIdentity | ViewToSceneIdentity);
    m_scene->drawItems(painter, identity ? nullptr : &m_transform, exposed);
    if (clip)
        painter.restore();
}
