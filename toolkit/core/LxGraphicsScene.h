#pragma once
// LxGraphicsScene: owns the top-level items of one item tree and what concerns the tree as a
// whole: focus, mouse grabs, the hovered, pressed and dragged items, the areas to repaint and the
// lookup of items at a point or in a rectangle (through its index). Item updates only record
// areas; one step of the 16 ms update timer hands their union to every view. The scene reads no
// window messages and works without any window. UI thread only.

#include <functional>

#include "LxContainers.h"
#include "LxGeometry.h"
#include "LxObject.h"
#include "LxRttiObject.h"
#include "LxTimer.h"
#include "LxVariant.h"
#include "LxWeakRef.h"

class LxEvent;
class LxGraphicsItem;
class LxGraphicsScene;
class LxGraphicsSceneIndex;
class LxGraphicsView;
class LxPainter;
class LxSceneEventHandler;
class LxTransform;

// Told about items entering and leaving a scene: an optional function per notification, then the
// virtual operation with the same arguments.
class LxSceneListener {
public:
    enum Notification { AboutToAdd = 0, Added = 1, AboutToRemove = 2, Removed = 3, BecameTopLevel = 4,
                        LeftTopLevel = 5, NotificationCount = 6 };
    using Function = std::function<void(int, LxGraphicsScene*, LxGraphicsItem*)>;
    virtual ~LxSceneListener() = default;
    virtual void notified(int, LxGraphicsScene*, LxGraphicsItem*) {}
    Function functions[NotificationCount];
};

class LxGraphicsScene : public LxObject, public LxRttiObject {
    LX_DECLARE_CLASS(LxGraphicsScene)

public:
    // FocusScope: the item whose subtree alone takes Tab focus (a prompt over its window), else
    // none. DefaultButton and CancelButton: what Enter (when the focus item leaves it) and Escape
    // click in the current scope.
    enum Role { HoverItem = 0, FocusItem = 1, LastFocusItem = 2, FocusScope = 3, KeyboardGrabber = 4,
                FocusChainHead = 5, WindowRoot = 6, DragItem = 7, PressedItem = 8, DragMoveTarget = 10,
                DefaultButton = 11, CancelButton = 12, RoleCount = 15 };
    enum Flag : unsigned {
        ExplicitSceneRect = 0x1, TopLevelUnsorted = 0x2, KeepFocusOnEmptyClick = 0x4, HasFocus = 0x8,
        CursorCacheValid = 0x10, ImplicitGrab = 0x20, OwnsTopLevelItems = 0x40, FullRepaintPending = 0x80,
        FocusCueVisible = 0x100,
    };
    // The reason of the focus a window or page gives its primary action when it shows: the item
    // takes focus without showing it until a key is pressed.
    static constexpr int kInitialFocusReason = 9;
    // How far outside an item's rectangle its focus ring reaches.
    static constexpr double kFocusRingOutset = 3.0;
    static constexpr int kUpdateInterval = 16;

    explicit LxGraphicsScene(LxObject* parent = nullptr);
    ~LxGraphicsScene() override;

    // --- items
    void addItem(LxGraphicsItem* item);
    void removeItem(LxGraphicsItem* item);
    // Top-level items in stacking order: order 1 topmost first, 0 bottom first.
    LxList<LxGraphicsItem*> topLevelItems(int order = 1);
    LxList<LxGraphicsItem*> items(int order = 1) { return topLevelItems(order); }
    // Every item at the point, topmost first; repeated questions for the same point are answered
    // from a cache until the next mouse event clears it (flag CursorCacheValid).
    LxList<LxGraphicsItem*> itemsAt(const LxPointF& scenePoint);
    LxList<LxGraphicsItem*> itemsIn(const LxRectF& rect, int mode = 1, int order = 1);
    LxGraphicsSceneIndex* index() const { return m_index; }

    // --- roles and flags
    LxGraphicsItem* specialItem(int role) const;
    void setSpecialItem(int role, LxGraphicsItem* item);
    unsigned flags() const { return m_flags; }
    void setFlag(unsigned flag, bool on = true) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }

    // --- focus
    LxGraphicsItem* focusItem() const { return specialItem(FocusItem); }
    bool hasFocus() const { return (m_flags & HasFocus) != 0; }
    // Nothing when item already has focus. An item that is not focusable, visible and enabled
    // counts as null. The old focus item gets LxFocusOutEvent, the new one LxFocusInEvent.
    void setFocusItem(LxGraphicsItem* item, int reason = 8);
    // setFocusItem on the end of the item's focus-proxy chain.
    void setFocus(LxGraphicsItem* item, int reason = 8);
    // Tab order: the items that take tab focus (focusable, enabled, visible, focus policy bit 1)
    // inside the focus scope when one is set, else in the focus item's tree (every tree without
    // one), in reading order: rows from top to bottom (an item whose top lies above the bottom of
    // a row's first item joins that row), each row from left to right.
    LxList<LxGraphicsItem*> tabChain() const;
    // Moves focus to the next (or previous) item of the tab chain, wrapping around. Returns
    // whether focus moved.
    bool focusNextPrevChild(bool forward);
    // Focus rings are shown from the first key press on (windows hide them until the keyboard is
    // used); the focus item's ring area is repainted.
    void showFocusCue();
    bool focusCueVisible() const { return (m_flags & FocusCueVisible) != 0; }
    // What a click of the left button inside item does, without a mouse: one LxMouseClickedEvent
    // at the item's centre. Nothing (false) for null, an item of another scene, or one that is
    // hidden or disabled.
    bool clickItem(LxGraphicsItem* item);
    // The scene area the focus ring of item covers: the part of its scene rectangle (joined with
    // its visible focus ring partner's) that its clipping ancestors let through, grown by
    // kFocusRingOutset.
    static LxRectF focusRingRect(const LxGraphicsItem* item);

    // --- mouse grabs
    LxGraphicsItem* mouseGrabberItem() const;
    // Pushes item on the grab stack (an implicit grab on top is released first); an explicit grab
    // of the current grabber turns its implicit grab into an explicit one.
    void grabMouse(LxGraphicsItem* item, bool implicit);
    // Releases the grabs above item, then item's; -1 when item was not grabbing.
    int ungrabMouse(LxGraphicsItem* item);
    void releaseImplicitGrab();
    LxGraphicsItem* lastGrabber() const { return m_lastGrabber; }
    const LxList<LxGraphicsItem*>& grabStack() const { return m_grabStack; }

    // --- events (delivery from the scene stage on); returns the accepted flag
    bool sendEvent(LxEvent* event);
    bool sendEventToItem(LxGraphicsItem* item, LxEvent* event);
    void setEventHandler(LxSceneEventHandler* handler);
    LxSceneEventHandler* eventHandler() const { return m_handler; }

    // --- views and painting
    const LxList<LxGraphicsView*>& views() const { return m_views; }
    void setSceneRect(const LxRectF& rect);
    // The explicit rectangle when one was set, else the union of the top-level subtrees.
    LxRectF sceneRect() const;
    // Records a dirty scene area for the next repaint step (a rectangle holding the whole scene
    // rectangle becomes a full repaint). Nothing for an empty rectangle or while a full repaint
    // is pending.
    void update(const LxRectF& rect = LxRectF());
    // An item whose whole area is repainted at the next step, wherever it is by then.
    void markItemDirty(LxGraphicsItem* item);
    // The repaint step of the update timer: hands the collected areas to every view.
    void processUpdates();
    bool updatePending() const { return m_timer.isActive(); }
    const LxList<LxRectF>& dirtyAreas() const { return m_dirtyAreas; }
    // Draws the top-level items bottom first into the painter (view transform: scene to device).
    void drawItems(LxPainter& painter, const LxTransform* viewTransform, const LxRectF& exposedRect);

    // --- listeners
    void addListener(LxSceneListener* listener);
    void removeListener(LxSceneListener* listener);

    // --- called by items and views
    void itemChanged(LxGraphicsItem* item, int change, const LxVariant& newValue, const LxVariant& oldValue);
    void topLevelChanged(LxGraphicsItem* item, bool becameTopLevel);
    void prepareItemGeometryChange(LxGraphicsItem* item);
    void attachView(LxGraphicsView* view);
    void detachView(LxGraphicsView* view);
    void invalidateCursorCache() { m_flags &= ~CursorCacheValid; }

private:
    void notify(int notification, LxGraphicsItem* item);
    void sortTopLevel();
    void clearRolesOf(LxGraphicsItem* item);
    void releaseGrab(LxGraphicsItem* item);

    LxGraphicsSceneIndex* m_index = nullptr;
    LxList<LxGraphicsItem*> m_topLevel;
    int m_topLevelCount = 0;
    LxList<LxGraphicsView*> m_views;
    LxSceneEventHandler* m_handler = nullptr;
    LxGraphicsItem* m_roles[RoleCount] = {};
    unsigned m_flags = TopLevelUnsorted;
    LxRectF m_sceneRect;
    LxTimer m_timer;
    LxList<LxSceneListener*> m_listeners;
    LxPointF m_cursorPoint;
    LxList<LxGraphicsItem*> m_cursorItems;
    LxList<LxGraphicsItem*> m_grabStack;
    LxGraphicsItem* m_lastGrabber = nullptr;
    LxList<LxRectF> m_dirtyAreas;
    LxList<LxGraphicsItem*> m_dirtyItems;
};
