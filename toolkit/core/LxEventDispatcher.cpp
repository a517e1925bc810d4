/*
 * Delivers an event in stages: the view's handler, then the scene's handler, then the items. Each
 * stage returns as soon as the event is accepted. deliverToItems asks the event for its target and
 * either bubbles it up the parent chain or tunnels it down through the children. offer and the
 * loops hold weak pointers, so a handler that destroys its item ends delivery at once.
 * announceAccepted records the accepting item and sends an LxEventAcceptedEvent through the scene
 * stage; the counters track how deep the active bubble and tunnel passes are.
 */
#include "LxEventDispatcher.h"

#include "LxEvent.h"
#include "LxEventHandler.h"
#include "LxGraphicsItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsView.h"
#include "LxSingleton.h"

LxEventDispatcher* LxEventDispatcher::instance()
{
    return LxSingleton<LxEventDispatcher>::instance();
}

bool LxEventDispatcher::sendEvent(LxGraphicsView* view, LxEvent* event)
{
    if (!view || !event)
        return false;
    auto* sceneEvent = lx_cast<LxSceneEvent>(event);
    if (sceneEvent)
        sceneEvent->setView(view);
    if (LxViewEventHandler* handler = view->eventHandler()) {
        // handle runs when no filter matched the event's class, or when the filter left the event
        // unaccepted; a filter that accepts replaces handle.
        if (!handler->runFilter(event) || !event->isAccepted())
            handler->handle(event);
        if (event->isAccepted())
            return true;
    }
    LxGraphicsScene* scene = view->scene();
    // Without a scene, the result is the accepted flag as the view stage left it.
    if (!scene)
        return event->isAccepted();
    return sendToScene(scene, event);
}

bool LxEventDispatcher::sendToScene(LxGraphicsScene* scene, LxEvent* event)
{
    if (!scene || !event)
        return false;
    // The scene position is computed here as well as in sendEvent, because announceAccepted enters
    // this stage directly.
    if (auto* sceneEvent = lx_cast<LxSceneEvent>(event))
        if (LxGraphicsView* view = sceneEvent->view())
            event->mapFromView(view);
    if (LxSceneEventHandler* handler = scene->eventHandler()) {
        if (!handler->runFilter(event) || !event->isAccepted())
            handler->handle(event);
        if (event->isAccepted())
            return true;
    }
    deliverToItems(scene, event);
    return event->isAccepted();
}

void LxEventDispatcher::deliverToItems(LxGraphicsScene* scene, LxEvent* event)
{
    LxGraphicsItem* item = event->targetItem(scene);
    if (!item)
        return;
    event->mapToItem(item);
    if (event->tunnels())
        tunnel(item, event);
    else
        bubble(item, event);
}

bool LxEventDispatcher::offer(LxGraphicsItem* item, LxEvent* event, bool nested, bool tunnelled)
{
    LxItemEventHandler* handler = item->eventHandler();
    if (!handler || !handler->isEnabled() || !event->acceptsItem(item))
        return false;
    // The first item always gets the offer. Ancestors (when bubbling) or descendants (when
    // tunnelling) get it only if their handler opts in to that direction.
    if (nested && !(tunnelled ? handler->receivesTunnelled() : handler->receivesBubbled()))
        return false;
    const LxWeakPtr<LxGraphicsItem> alive(item);
    handler->runFilters(event);
    // A filter destroyed the item; true makes the caller stop delivery.
    if (!alive)
        return true;
    // handle is skipped when a filter accepted the event or replaced the item's handler during
    // filtering.
    if (!event->isAccepted() && item->eventHandler() == handler)
        handler->handle(event);
    // True only when handle itself destroyed the item.
    return !alive;
}

void LxEventDispatcher::announceAccepted(LxGraphicsItem* item, LxEvent* event)
{
    auto* sceneEvent = lx_cast<LxSceneEvent>(event);
    if (sceneEvent)
        sceneEvent->setAcceptedBy(item);
    LxGraphicsScene* scene = item->scene();
    // An accepted-notice is never announced again, which keeps this call from recursing without
    // end.
    if (!scene || lx_cast<LxEventAcceptedEvent>(event))
        return;
    LxEventAcceptedEvent accepted(event);
    accepted.setTarget(item);
    if (sceneEvent)
        accepted.setView(sceneEvent->view());
    // LxEventAcceptedEvent refuses every item, so only the scene's handler can act on the notice.
    sendToScene(scene, &accepted);
}

void LxEventDispatcher::bubble(LxGraphicsItem* item, LxEvent* event)
{
    auto* sceneEvent = lx_cast<LxSceneEvent>(event);
    int depth = 0;
    ++m_bubbleNesting;
    while (item) {
        event->mapToItem(item);
        const LxWeakPtr<LxGraphicsItem> alive(item);
        // depth > 0 marks parents, which receive the event only if their handler takes bubbled
        // events.
        if (offer(item, event, depth > 0, false) || !alive)
            break;  // the item went during its own handling: delivery stops here
        if (event->isAccepted()) {
            announceAccepted(item, event);
            break;
        }
        item = item->parentItem();
        if (item) {
            ++depth;
            if (sceneEvent)
                ++sceneEvent->bubbleDepth;
        }
    }
    // Undoes this pass's increments: bubbling through two parents adds 2 and subtracts 2, so
    // nested passes see their own depth.
    if (sceneEvent)
        sceneEvent->bubbleDepth -= depth;
    --m_bubbleNesting;
}

void LxEventDispatcher::tunnel(LxGraphicsItem* item, LxEvent* event)
{
    auto* sceneEvent = lx_cast<LxSceneEvent>(event);
    ++m_tunnelNesting;
    const LxWeakPtr<LxGraphicsItem> alive(item);
    const bool nested = sceneEvent ? sceneEvent->tunnelDepth > 0 : false;
    if (offer(item, event, nested, true) || !alive) {
        --m_tunnelNesting;
        return;
    }
    if (event->isAccepted()) {
        announceAccepted(item, event);
        --m_tunnelNesting;
        return;
    }
    // The children are held through weak pointers, because a child's handler may destroy its
    // siblings.
    const LxList<LxGraphicsItem*> children = item->childItems();
    LxList<LxWeakPtr<LxGraphicsItem>> guarded;
    for (LxGraphicsItem* child : children)
        guarded.append(LxWeakPtr<LxGraphicsItem>(child));
    if (sceneEvent)
        ++sceneEvent->tunnelDepth;
    // Visits the children from last to first and stops once any child accepts; for children [a, b,
    // c] the order is c, b, a.
    for (std::size_t i = guarded.size(); i-- > 0 && !event->isAccepted();)
        if (LxGraphicsItem* child = guarded.at(i).get())
            tunnel(child, event);
    if (sceneEvent)
        --sceneEvent->tunnelDepth;
    --m_tunnelNesting;
}
