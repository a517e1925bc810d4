#pragma once
// LxGraphicsView: shows a scene in a native window. It maps between window and scene coordinates
// (scene rectangle shown in the viewport rectangle, aspect kept by the smaller scale, then the
// whole multiplied by the view's scale), receives
// every event of its window, turns the scene's repaint areas into one invalidation of the window
// per repaint step, and draws the exposed part of the scene when the window paints.
//
// The scale is the one place where 96-DPI units become device pixels: scenes, items, fonts and
// window sizes are given in 96-DPI units, and a window on a 144-DPI screen sets its view's scale
// to 1.5 (see LxDpi.h). View, window and event coordinates are device pixels.
//
// The view speaks to its window only through LxViewWindow, so views run without any native window
// (tests give them a recording one). UI thread only.

#include "LxContainers.h"
#include "LxGeometry.h"
#include "LxObject.h"
#include "LxRttiObject.h"
#include "LxTransform.h"

class LxEvent;
class LxGraphicsItem;
class LxGraphicsScene;
class LxPainter;
class LxViewEventHandler;

// What a view needs of the window it is shown in.
class LxViewWindow {
public:
    virtual ~LxViewWindow() = default;
    // The view shown in the window (null: none any more).
    virtual void setView(class LxGraphicsView* view) = 0;
    // Repaint of a rectangle of the window (inclusive corners); an empty one repaints everything.
    virtual void invalidate(const LxRect& rect) = 0;
    // Client width and height (0 by 0 without a native window).
    virtual LxPoint clientSize() const = 0;
    // Makes the native window when needed (at rect) and shows it with the command.
    virtual void show(int showCommand, const LxRect& rect) = 0;
    // The native window's handle (an HWND); null for a window without one.
    virtual void* nativeHandle() const { return nullptr; }
};

class LxGraphicsView : public LxObject, public LxRttiObject {
    LX_DECLARE_CLASS(LxGraphicsView)

public:
    enum Flag : unsigned { SceneToViewIdentity = 0x1, ViewToSceneIdentity = 0x2, OwnsWindow = 0x4 };

    explicit LxGraphicsView(LxGraphicsScene* scene = nullptr, LxObject* parent = nullptr, LxViewWindow* window = nullptr);
    // Deletes its handler, leaves its scene and releases its window (deleting it when owned).
    ~LxGraphicsView() override;

    LxGraphicsScene* scene() const { return m_scene; }
    void setScene(LxGraphicsScene* scene);
    LxViewWindow* window() const { return m_window; }
    // The old window forgets the view (and is deleted when the view made it).
    void setWindow(LxViewWindow* window, bool owned = false);
    // Without a window, makes an LxWindow and owns it; shows it; an empty scene or viewport
    // rectangle becomes the window's client rectangle.
    void show(int showCommand, const LxRect& rect);

    void setSceneRect(const LxRectF& rect);
    LxRectF sceneRect() const { return m_sceneRect; }
    void setViewportRect(const LxRectF& rect);
    LxRectF viewportRect() const { return m_viewportRect; }
    // The view's own rectangle in window coordinates (set from the client size on resize).
    void setGeometry(const LxRectF& rect) { m_geometry = rect; }
    LxRectF geometry() const { return m_geometry; }
    void setAspectMode(int mode);
    // Device pixels per 96-DPI unit (1 at first); the transform follows.
    void setScale(double scale);
    double scale() const { return m_scale; }
    // A length in 96-DPI units in whole device pixels, and back (rounded to the nearest).
    int toDevice(double length) const { return lxRound(length * m_scale); }
    int fromDevice(double length) const { return lxRound(length / m_scale); }
    const LxTransform& transform() const { return m_transform; }
    unsigned flags() const { return m_flags; }

    LxPointF mapToScene(const LxPointF& viewPoint) const;
    LxRectF mapToScene(const LxRectF& viewRect) const;
    LxPointF mapFromScene(const LxPointF& scenePoint) const;
    LxRectF mapFromScene(const LxRectF& sceneRect) const;
    LxPointF mapFromWindow(const LxPoint& windowPoint) const;

    void setBackgroundColor(const LxColor& color) { m_background = color; }
    void setEventHandler(LxViewEventHandler* handler);
    LxViewEventHandler* eventHandler() const { return m_handler; }
    bool sendEvent(LxEvent* event);
    bool sendEventToItem(LxGraphicsItem* item, LxEvent* event);

    // The scene's repaint areas of one step: mapped, rounded, kept where they meet the view and
    // united into one rectangle handed to the window.
    void updateScene(const LxList<LxRectF>& rects);
    // Draws the exposed view rectangle (empty: the whole view) of the scene into the painter.
    void drawViewPort(LxPainter& painter, const LxRectF& rect);
    LxRect pendingUpdateRect() const { return m_pendingUpdate; }
    const LxList<LxRect>& updateRegion() const { return m_updateRegion; }
    // Forgets the pending update rectangle (after a resize).
    void resetState() { m_pendingUpdate = LxRect(); }

    // The view's area in its own coordinates: the geometry's size, else the window's client size.
    LxRectF viewRect() const;

private:
    void recomputeTransform();

    LxGraphicsScene* m_scene = nullptr;
    LxViewWindow* m_window = nullptr;
    LxViewEventHandler* m_handler = nullptr;
    unsigned m_flags = SceneToViewIdentity | ViewToSceneIdentity;
    LxRectF m_sceneRect;
    LxRectF m_viewportRect;
    LxRectF m_geometry;
    LxTransform m_transform;
    LxTransform m_inverse;
    int m_aspectMode = 1;
    double m_scale = 1.0;
    LxColor m_background{0, 0, 0, 0};
    LxRect m_pendingUpdate;
    LxList<LxRect> m_updateRegion;
};
