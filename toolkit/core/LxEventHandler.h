#pragma once
// Event handlers: separate objects attached to a view, a scene or an item that handle the events
// the dispatcher offers them. Each has a filter table keyed by the event's exact class (type()):
// view and scene handlers hold at most one filter per class, item handlers an ordered list. A
// filter accepts an event by calling accept() on it; otherwise the handler's handle() runs.
//
// LxDefaultItemEventHandler routes handle() to one virtual operation per event kind; all do
// nothing except hover and focus changes, which repaint the owner item. UI thread only.

#include <functional>

#include "LxContainers.h"
#include "LxEvent.h"
#include "LxRttiObject.h"

class LxGraphicsItem;
class LxGraphicsScene;
class LxGraphicsView;

class LxEventHandler : public LxRttiObject {
    LX_DECLARE_CLASS(LxEventHandler)

public:
    ~LxEventHandler() override = default;
    virtual void handle(LxEvent*) {}
};

class LxViewEventHandler : public LxEventHandler {
    LX_DECLARE_CLASS(LxViewEventHandler)

public:
    using Filter = std::function<void(LxGraphicsView*, LxEvent*)>;
    explicit LxViewEventHandler(LxGraphicsView* owner = nullptr) : m_owner(owner) {}

    LxGraphicsView* owner() const { return m_owner; }
    void setOwner(LxGraphicsView* owner) { m_owner = owner; }
    // Replaces the filter of the class; an empty function removes it.
    void setFilter(const LxClassInfo* eventClass, Filter filter);
    // Runs the filter of the event's class; true when there was one.
    bool runFilter(LxEvent* event);

private:
    LxGraphicsView* m_owner;
    LxMap<const LxClassInfo*, Filter> m_filters;
};

class LxSceneEventHandler : public LxEventHandler {
    LX_DECLARE_CLASS(LxSceneEventHandler)

public:
    using Filter = std::function<void(LxGraphicsScene*, LxEvent*)>;
    explicit LxSceneEventHandler(LxGraphicsScene* owner = nullptr) : m_owner(owner) {}

    LxGraphicsScene* owner() const { return m_owner; }
    void setOwner(LxGraphicsScene* owner) { m_owner = owner; }
    void setFilter(const LxClassInfo* eventClass, Filter filter);
    bool runFilter(LxEvent* event);

private:
    LxGraphicsScene* m_owner;
    LxMap<const LxClassInfo*, Filter> m_filters;
};

class LxItemEventHandler : public LxEventHandler {
    LX_DECLARE_CLASS(LxItemEventHandler)

public:
    enum Flag { ReceivesBubbled = 0x1, ReceivesTunnelled = 0x2, Enabled = 0x4 };
    using Filter = std::function<void(LxGraphicsItem*, LxEvent*)>;
    explicit LxItemEventHandler(LxGraphicsItem* owner = nullptr) : m_owner(owner) {}

    LxGraphicsItem* owner() const { return m_owner; }
    void setOwner(LxGraphicsItem* owner) { m_owner = owner; }
    // Appends a filter for the class; filters run in the order they were added.
    void addFilter(const LxClassInfo* eventClass, Filter filter);
    // Runs the filters of the event's class until one accepts.
    void runFilters(LxEvent* event);

    unsigned flags() const { return m_flags; }
    void setFlag(unsigned flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    bool receivesBubbled() const { return (m_flags & ReceivesBubbled) != 0; }
    bool receivesTunnelled() const { return (m_flags & ReceivesTunnelled) != 0; }
    bool isEnabled() const { return (m_flags & Enabled) != 0; }
    void setEnabled(bool on) { setFlag(Enabled, on); }

private:
    LxGraphicsItem* m_owner;
    LxMap<const LxClassInfo*, LxList<Filter>> m_filters;
    unsigned m_flags = Enabled;
};

class LxDefaultItemEventHandler : public LxItemEventHandler {
    LX_DECLARE_CLASS(LxDefaultItemEventHandler)

public:
    explicit LxDefaultItemEventHandler(LxGraphicsItem* owner = nullptr) : LxItemEventHandler(owner) {}

    void handle(LxEvent* event) override;
    virtual void mouseDown(LxMouseEvent*) {}
    virtual void mouseUp(LxMouseEvent*) {}
    virtual void mouseWheel(LxMouseWheelEvent*) {}
    virtual void mouseMove(LxMouseMoveEvent*) {}
    virtual void mouseDbClick(LxMouseEvent*) {}
    virtual void mouseClicked(LxMouseClickedEvent*) {}
    virtual void keyDown(LxKeyEvent*) {}
    virtual void keyUp(LxKeyEvent*) {}
    virtual void charInput(LxCharEvent*) {}
    virtual void hoverEnter(LxHoverEvent*);
    virtual void hoverLeave(LxHoverEvent*);
    virtual void focusIn(LxFocusEvent*);
    virtual void focusOut(LxFocusEvent*);
    virtual void dragStart(LxSceneDragEvent*) {}
    virtual void dragMove(LxDragMoveEvent*) {}
    virtual void dragEnd(LxSceneDragEvent*) {}
};
