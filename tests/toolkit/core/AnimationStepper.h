#pragma once
// Drives the animation driver by hand: a fresh driver whose clock reads a fake time that only
// tick() moves. Nothing pumps messages while it is used, so the driver's real timers never fire;
// the test fires them with startTick() and tick().

#include <cstdint>

#include "LxAnimationDriver.h"

class AnimationStepper {
public:
    // Replaces any existing driver.
    AnimationStepper();
    // Destroys the driver and deletes what was queued for deferred deletion.
    ~AnimationStepper();
    AnimationStepper(const AnimationStepper&) = delete;
    AnimationStepper& operator=(const AnimationStepper&) = delete;

    LxAnimationDriver* driver() const { return m_driver; }
    // The start timer fires.
    void startTick();
    // The fake time moves by ms, then the tick timer fires.
    void tick(int ms);

private:
    static std::uint64_t now();
    static std::uint64_t s_now;
    LxAnimationDriver* m_driver;
};
