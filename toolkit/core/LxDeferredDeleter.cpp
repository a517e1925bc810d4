/*
 * Queues objects for deletion by a singleton timer instead of deleting them in place. deleteLater
 * accepts only LxRttiObject instances; the queue keeps weak pointers, and each timer tick takes
 * the whole queue and deletes whatever is still alive.
 */
#include "LxDeferredDeleter.h"

#include "DebugMessage.h"
#include "LxRttiObject.h"
#include "LxSingleton.h"

namespace {
constexpr int kInterval = 16;
}

LxDeferredDeleter* LxDeferredDeleter::instance()
{
    return LxSingleton<LxDeferredDeleter>::instance();
}

LxDeferredDeleter* LxDeferredDeleter::existing()
{
    return LxSingleton<LxDeferredDeleter>::existing();
}

LxDeferredDeleter::LxDeferredDeleter()
{
    m_timer.timeout.connect(this, &LxDeferredDeleter::processQueue);
    m_timer.start(0);
}

void LxDeferredDeleter::deleteLater(LxObject* object)
{
    if (!object)
        return;
    LxRttiObject* tracked = dynamic_cast<LxRttiObject*>(object);
    if (!tracked) {
        DebugMessage() << L"LxDeferredDeleter::deleteLater, object without class record refused:"
                       << object->objectName().c_str();
        return;
    }
    deleteObjectLater(tracked);
}

void LxDeferredDeleter::deleteObjectLater(LxRttiObject* object)
{
    if (!object)
        return;
    m_queue.append(LxWeakPtr<LxRttiObject>(object));
    // The timer runs only while something is queued; queueing restarts it with the 16 ms interval.
    if (!m_timer.isActive())
        m_timer.start(kInterval);
}

void LxDeferredDeleter::processQueue()
{
    LxList<LxWeakPtr<LxRttiObject>> taken;
    // Swapping the queue out means deletions that queue further objects fill a fresh m_queue,
    // which then keeps the timer running for the next tick.
    taken.swap(m_queue);
    for (const LxWeakPtr<LxRttiObject>& entry : taken) {
        if (LxRttiObject* object = entry.get())
            lxDelete(object);
    }
    taken.clear();
    if (m_queue.isEmpty())
        m_timer.stop();
}

void LxDeferredDeleter::flush()
{
    m_timer.stop();
    // Loops because each pass can queue more objects.
    while (!m_queue.isEmpty())
        processQueue();
}
