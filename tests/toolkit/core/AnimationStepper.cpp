/*
 * Drives a fresh LxAnimationDriver by hand for tests: a static fake clock replaces real time, and
 * timer firings are simulated directly.
 */
#include "AnimationStepper.h"

#include "LxDeferredDeleter.h"
#include "LxSingleton.h"

std::uint64_t AnimationStepper::s_now = 0;

AnimationStepper::AnimationStepper()
{
    LxSingleton<LxAnimationDriver>::destroy();
    // Each stepper restarts the clock at 1000000 ms; tick advances it before firing.
    s_now = 1000000;
    m_driver = LxAnimationDriver::instance();
    m_driver->setTimeSource(&AnimationStepper::now);
}

AnimationStepper::~AnimationStepper()
{
    LxSingleton<LxAnimationDriver>::destroy();
    LxDeferredDeleter::instance()->flush();
}

std::uint64_t AnimationStepper::now()
{
    return s_now;
}

void AnimationStepper::startTick()
{
    m_driver->timerFired(&m_driver->startTimer());
}

void AnimationStepper::tick(int ms)
{
    s_now += static_cast<std::uint64_t>(ms);
    m_driver->timerFired(&m_driver->tickTimer());
}
