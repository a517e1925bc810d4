#pragma once
// LxEventDispatcher: the process-wide delivery of events. sendEvent(view, event) offers the event
// to the view's handler, then (with the scene position computed) to the scene's handler, then to
// the target item, bubbling up to its parents or, for tunnelling events, down through its
// children (topmost first), until someone accepts it. The item that accepts is told to the scene
// with an LxEventAcceptedEvent. UI thread only.

class LxEvent;
class LxGraphicsItem;
class LxGraphicsScene;
class LxGraphicsView;

class LxEventDispatcher {
public:
    static LxEventDispatcher* instance();

    // Full delivery; returns the accepted flag. Nothing happens without a view.
    bool sendEvent(LxGraphicsView* view, LxEvent* event);
    // Delivery from the scene stage on (scene handler, then items).
    bool sendToScene(LxGraphicsScene* scene, LxEvent* event);

    int bubbleNesting() const { return m_bubbleNesting; }
    int tunnelNesting() const { return m_tunnelNesting; }

private:
    void deliverToItems(LxGraphicsScene* scene, LxEvent* event);
    void bubble(LxGraphicsItem* item, LxEvent* event);
    void tunnel(LxGraphicsItem* item, LxEvent* event);
    // Runs the item's handler when the event may reach it; true when the item was destroyed.
    bool offer(LxGraphicsItem* item, LxEvent* event, bool nested, bool tunnelled);
    void announceAccepted(LxGraphicsItem* item, LxEvent* event);

    int m_bubbleNesting = 0;
    int m_tunnelNesting = 0;
};
