/*
 * Animations wait in one list and run in another, and two timers move them between the lists, both
 * reaching timerFired. registerAnimation queues an animation and arms the start timer.
 * startWaiting moves the queue into the running list and starts the tick timer and the clock, or
 * stops both when nothing runs. advance adds the milliseconds the clock moved since the previous
 * tick to each running animation. unregisterAnimation removes an animation from either list and,
 * during advance's loop, shifts m_currentIndex so that removing the current animation skips none.
 */
#include "LxAnimationDriver.h"

#include "LxAnimation.h"
#include "LxDeferredDeleter.h"
#include "LxSingleton.h"

namespace {
// Delay between a registration, or the end of the last running animation, and the next
// startWaiting.
constexpr int kStartInterval = 16;
}

LxAnimationDriver* LxAnimationDriver::instance()
{
    return LxSingleton<LxAnimationDriver>::instance();
}

LxAnimationDriver* LxAnimationDriver::existing()
{
    return LxSingleton<LxAnimationDriver>::existing();
}

LxAnimationDriver::LxAnimationDriver()
{
    // Made first, so that it outlives the driver: its destructor stops animations, which may queue
    // themselves for deletion.
    LxDeferredDeleter::instance();
    m_tickTimer.timeout.connect(this, &LxAnimationDriver::tickTimeout);
    m_startTimer.timeout.connect(this, &LxAnimationDriver::startTimeout);
    m_tickTimer.start(0);
    m_startTimer.start(0);
}

LxAnimationDriver::~LxAnimationDriver()
{
    m_tickTimer.timeout.disconnectAll();
    m_startTimer.timeout.disconnectAll();
    m_tickTimer.stop();
    m_startTimer.stop();
    // Flags are cleared and both lists emptied before any stop, so the unregisterAnimation calls
    // inside stop find nothing registered and leave the lists alone. Weak pointers skip an
    // animation destroyed by an earlier stop.
    LxList<LxWeakPtr<LxAbstractAnimation>> held;
    for (const LxList<LxAbstractAnimation*>* list : {&m_running, &m_waiting}) {
        for (LxAbstractAnimation* animation : *list) {
            animation->m_registered = false;
            held.append(LxWeakPtr<LxAbstractAnimation>(animation));
        }
    }
    m_running.clear();
    m_waiting.clear();
    for (const LxWeakPtr<LxAbstractAnimation>& animation : held) {
        if (LxAbstractAnimation* alive = animation.get())
            alive->stop();
    }
}

void LxAnimationDriver::setTimeSource(LxElapsedTimer::TimeSource source)
{
    // A running clock keeps running on the new source; an invalid one stays invalid until
    // startWaiting starts it.
    const bool running = m_clock.isValid();
    m_clock = LxElapsedTimer(source);
    if (running) {
        m_lastTick = 0;
        m_clock.start();
    }
}

void LxAnimationDriver::registerAnimation(LxAbstractAnimation* animation)
{
    // The flag, not a search of the lists, keeps an animation from being queued twice.
    if (!animation || animation->m_registered)
        return;
    animation->m_registered = true;
    m_waiting.append(animation);
    // An active start timer is left alone, so further registrations do not push a pending start
    // tick back.
    if (!m_startTimer.isActive())
        m_startTimer.start(kStartInterval);
}

void LxAnimationDriver::unregisterAnimation(LxAbstractAnimation* animation)
{
    if (!animation || !animation->m_registered)
        return;
    // An animation not in the running list can only be waiting.
    const int index = m_running.indexOf(animation);
    if (index >= 0) {
        m_running.removeAt(static_cast<std::size_t>(index));
        // Keeps the tick loop from skipping the animation that moved into the freed place.
        if (index <= m_currentIndex)
            --m_currentIndex;
        // With the last running animation gone, the start tick 16 ms later finds the running list
        // empty and stops the tick timer and the clock.
        if (m_running.isEmpty() && !m_startTimer.isActive())
            m_startTimer.start(kStartInterval);
    } else {
        m_waiting.removeAll(animation);
    }
    animation->m_registered = false;
}

void LxAnimationDriver::timerFired(const LxTimer* timer)
{
    if (timer == &m_startTimer)
        startWaiting();
    else if (timer == &m_tickTimer)
        advance();
}

void LxAnimationDriver::startWaiting()
{
    // Armed again only by registerAnimation or by the end of the last running animation.
    m_startTimer.stop();
    for (LxAbstractAnimation* animation : m_waiting)
        m_running.append(animation);
    m_waiting.clear();
    if (m_running.isEmpty()) {
        m_tickTimer.stop();
        m_clock.invalidate();
        return;
    }
    if (!m_tickTimer.isActive())
        m_tickTimer.start(m_tickInterval);
    // The clock starts only after an idle period. m_lastTick 0 matches the fresh clock's elapsed
    // time of 0.
    if (!m_clock.isValid()) {
        m_lastTick = 0;
        m_clock.start();
    }
}

void LxAnimationDriver::advance()
{
    // Only a tick that comes before the first start tick finds the clock invalid, with nothing
    // running.
    if (m_clock.isValid()) {
        const std::int64_t now = m_clock.elapsed();
        // For example, ticks at elapsed 100 and 116 give a delta of 16, which is added to each
        // running animation's current time.
        const int delta = static_cast<int>(now - m_lastTick);
        m_lastTick = now;
        // A tick within the same millisecond calls no animation.
        if (delta != 0) {
            // An animation that ends stops inside setCurrentTime and leaves the list; the index
            // adjustment of unregisterAnimation keeps the next one from being skipped.
            for (m_currentIndex = 0; m_currentIndex < static_cast<int>(m_running.size()); ++m_currentIndex) {
                LxAbstractAnimation* animation = m_running.at(static_cast<std::size_t>(m_currentIndex));
                animation->setCurrentTime(animation->currentTime() + delta);
            }
            m_currentIndex = 0;
        }
    }
    // The tick timer is kept running even when nothing moved; only startWaiting stops it.
    if (!m_tickTimer.isActive())
        m_tickTimer.start(m_tickInterval);
}
