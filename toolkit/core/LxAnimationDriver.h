#pragma once
// LxAnimationDriver: the process-wide driver that advances every running animation from one pair
// of LxTimers. The start timer (16 ms) moves animations started since its last tick into the
// running list; the tick timer advances the running ones, in order, by the time the clock moved
// since the previous tick. 16 ms after the last running animation ends, the start timer stops
// the tick timer and the clock, so that an idle process has no timer at all.
//
// The tick timer is only started when it is not active, so it keeps the interval it runs with:
// the first animations after the driver's creation tick at the platform's minimum period (both
// timers start with interval 0 then), later ones every 16 ms. UI thread only.

#include <cstdint>

#include "LxContainers.h"
#include "LxElapsedTimer.h"
#include "LxTimer.h"
#include "LxWeakRef.h"

class LxAbstractAnimation;

class LxAnimationDriver : public LxWeakTarget {
public:
    // Built on first use: the first registerAnimation.
    static LxAnimationDriver* instance();
    static LxAnimationDriver* existing();
    LxAnimationDriver();
    // Disconnects and stops both timers, then stops every running and waiting animation.
    ~LxAnimationDriver() override;

    // Called by the animations as they start and stop. An animation is registered at most once;
    // unregistering one that is not registered does nothing.
    void registerAnimation(LxAbstractAnimation* animation);
    void unregisterAnimation(LxAbstractAnimation* animation);

    // The handler of both timers' ticks, told which one fired; tests step the driver with it.
    void timerFired(const LxTimer* timer);
    // Where the clock reads its milliseconds (tickCount64 unless a test drives time). A running
    // clock restarts at 0 on the new source.
    void setTimeSource(LxElapsedTimer::TimeSource source);

    const LxTimer& startTimer() const { return m_startTimer; }
    const LxTimer& tickTimer() const { return m_tickTimer; }
    bool clockIsValid() const { return m_clock.isValid(); }
    int tickInterval() const { return m_tickInterval; }
    const LxList<LxAbstractAnimation*>& runningAnimations() const { return m_running; }
    const LxList<LxAbstractAnimation*>& waitingAnimations() const { return m_waiting; }

private:
    void startTimeout() { timerFired(&m_startTimer); }
    void tickTimeout() { timerFired(&m_tickTimer); }
    void startWaiting();
    void advance();

    LxTimer m_tickTimer;
    LxTimer m_startTimer;
    LxElapsedTimer m_clock;
    std::int64_t m_lastTick = 0;
    int m_tickInterval = 16;
    LxList<LxAbstractAnimation*> m_running;
    LxList<LxAbstractAnimation*> m_waiting;
    int m_currentIndex = 0;
};
