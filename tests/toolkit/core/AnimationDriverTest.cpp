#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <vector>

#include "AnimationStepper.h"
#include "LxAnimation.h"
#include "LxAnimationDriver.h"
#include "LxDeferredDeleter.h"
#include "LxElapsedTimer.h"
#include "LxSingleton.h"
#include "LxTimer.h"
#include "MessagePump.h"

namespace {

// Records the times it is told; runs a hook on each value.
class Probe : public LxVariantAnimation {
public:
    explicit Probe(int duration)
    {
        setDuration(duration);
        setStartValue(LxVariant(0.0));
        setEndValue(LxVariant(1.0));
        values.clear();
        times.clear();
    }
    void updateCurrentValue(const LxVariant& value) override
    {
        values.push_back(value.value<double>());
        times.push_back(currentTime());
        if (onValue)
            onValue();
    }
    std::vector<double> values;
    std::vector<int> times;
    std::function<void()> onValue;
};

TEST(LxAnimationDriver, AdvancesRunningAnimationsByTheClock)
{
    AnimationStepper stepper;
    LxAnimationDriver* driver = stepper.driver();
    // Created with both timers at interval 0 (the platform's minimum period).
    EXPECT_EQ(driver->tickTimer().interval(), 0);
    EXPECT_EQ(driver->startTimer().interval(), 0);

    Probe a(100);
    Probe b(200);
    a.start();
    b.start();
    // The value for time 0 is written at once; the animations wait for the start timer.
    EXPECT_EQ(a.values, std::vector<double>{0.0});
    EXPECT_EQ(driver->waitingAnimations().size(), 2u);
    EXPECT_TRUE(driver->runningAnimations().isEmpty());

    stepper.startTick();
    EXPECT_FALSE(driver->startTimer().isActive());
    EXPECT_EQ(driver->runningAnimations().size(), 2u);
    EXPECT_EQ(driver->runningAnimations().at(0), &a);
    EXPECT_TRUE(driver->clockIsValid());

    stepper.tick(50);
    stepper.tick(0);  // the clock did not move: nothing is told
    stepper.tick(25);
    EXPECT_EQ(a.times, (std::vector<int>{0, 50, 75}));
    EXPECT_EQ(b.times, (std::vector<int>{0, 50, 75}));
    EXPECT_DOUBLE_EQ(a.values.back(), 0.75);

    stepper.tick(1000);  // both reach their end
    EXPECT_EQ(a.times.back(), 100);
    EXPECT_EQ(b.times.back(), 200);
    EXPECT_DOUBLE_EQ(b.values.back(), 1.0);
    EXPECT_EQ(a.state(), LxAbstractAnimation::Stopped);
    EXPECT_EQ(b.state(), LxAbstractAnimation::Stopped);
    EXPECT_TRUE(driver->runningAnimations().isEmpty());
}

// An animation that stops during a tick, by reaching its end or because another one stops it,
// does not make the driver skip the one after it.
TEST(LxAnimationDriver, AnimationStoppingDuringATickSkipsNothing)
{
    const struct {
        const char* name;
        int durations[3];
        int stopper, stopped;  // the update of animation stopper stops animation stopped (-1: none)
        int expected[3];
        int running;
    } cases[] = {
        {"first ends", {10, 100, 100}, -1, -1, {10, 20, 20}, 2},
        {"middle ends", {100, 10, 100}, -1, -1, {20, 10, 20}, 2},
        {"last ends", {100, 100, 10}, -1, -1, {20, 20, 10}, 2},
        {"all end", {10, 10, 10}, -1, -1, {10, 10, 10}, 0},
        {"second stops the first", {100, 100, 100}, 1, 0, {20, 20, 20}, 2},
        {"first stops the second", {100, 100, 100}, 0, 1, {20, 0, 20}, 2},
    };
    for (const auto& c : cases) {
        AnimationStepper stepper;
        std::vector<Probe*> probes;
        for (int duration : c.durations)
            probes.push_back(new Probe(duration));
        for (Probe* probe : probes)
            probe->start();
        stepper.startTick();
        if (c.stopper >= 0)
            probes[c.stopper]->onValue = [&probes, &c] { probes[c.stopped]->stop(); };
        stepper.tick(20);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(probes[i]->currentTime(), c.expected[i]) << c.name << ", animation " << i;
        EXPECT_EQ(stepper.driver()->runningAnimations().size(), static_cast<std::size_t>(c.running)) << c.name;
        for (Probe* probe : probes)
            delete probe;
    }
}

TEST(LxAnimationDriver, TickTimerStops16msAfterTheLastAnimationAndRestarts)
{
    AnimationStepper stepper;
    LxAnimationDriver* driver = stepper.driver();
    Probe first(30);
    first.start();
    stepper.startTick();
    EXPECT_EQ(driver->tickTimer().interval(), 0);  // kept from the creation
    stepper.tick(30);
    ASSERT_EQ(first.state(), LxAbstractAnimation::Stopped);
    // The last one ended: the start timer comes back for 16 ms, the tick timer still runs.
    EXPECT_TRUE(driver->startTimer().isActive());
    EXPECT_EQ(driver->startTimer().interval(), 16);
    EXPECT_TRUE(driver->tickTimer().isActive());

    stepper.startTick();
    EXPECT_FALSE(driver->tickTimer().isActive());
    EXPECT_FALSE(driver->startTimer().isActive());
    EXPECT_FALSE(driver->clockIsValid());

    Probe second(30);
    second.start();
    EXPECT_TRUE(driver->startTimer().isActive());
    EXPECT_EQ(driver->startTimer().interval(), 16);
    EXPECT_FALSE(driver->tickTimer().isActive());
    stepper.startTick();
    EXPECT_TRUE(driver->tickTimer().isActive());
    EXPECT_EQ(driver->tickTimer().interval(), 16);
    EXPECT_TRUE(driver->clockIsValid());
    stepper.tick(10);
    EXPECT_EQ(second.currentTime(), 10);  // counted from the restarted clock
}

TEST(LxAnimationDriver, StartedDuringATickWaitsForTheStartTimer)
{
    AnimationStepper stepper;
    Probe runner(100);
    Probe late(100);
    runner.onValue = [&] {
        if (runner.currentTime() > 0)
            late.start();
    };
    runner.start();
    stepper.startTick();
    stepper.tick(10);
    EXPECT_EQ(late.state(), LxAbstractAnimation::Running);
    EXPECT_EQ(stepper.driver()->waitingAnimations().size(), 1u);
    stepper.tick(10);
    EXPECT_EQ(late.currentTime(), 0);
    stepper.startTick();
    stepper.tick(10);
    EXPECT_EQ(late.currentTime(), 10);
    EXPECT_EQ(runner.currentTime(), 30);

    // Stopped while waiting: it leaves the waiting list, and the driver goes quiet.
    Probe brief(100);
    brief.start();
    brief.stop();
    EXPECT_TRUE(stepper.driver()->waitingAnimations().isEmpty());
    EXPECT_FALSE(brief.isRegistered());
}

TEST(LxAnimationDriver, DestructionStopsEveryAnimation)
{
    Probe running(100);
    Probe waiting(100);
    {
        AnimationStepper stepper;
        running.start();
        stepper.startTick();
        waiting.start();
    }
    EXPECT_EQ(LxAnimationDriver::existing(), nullptr);
    for (Probe* probe : {&running, &waiting}) {
        EXPECT_EQ(probe->state(), LxAbstractAnimation::Stopped);
        EXPECT_FALSE(probe->isRegistered());
    }
}

// Pumps messages for durationMs and counts the WM_TIMER messages the thread receives.
int timerMessagesWithin(unsigned durationMs)
{
    int count = 0;
    LxElapsedTimer clock;
    clock.start();
    MSG msg;
    while (clock.elapsed() < static_cast<std::int64_t>(durationMs)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            count += msg.message == WM_TIMER;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return count;
}

// Real timers: an animation runs to its end through the message loop, is deleted, and then no
// timer ticks in the process until the next animation starts.
TEST(LxAnimationDriver, RealTimersRunToTheEndThenIdleCostsNothing)
{
    auto* probe = new Probe(120);
    const LxWeakPtr<Probe> weak(probe);
    std::vector<double> values;
    probe->onValue = [&] { values.push_back(probe->values.back()); };
    probe->setEasingCurve(LxEasingCurve(3));
    probe->start(LxAbstractAnimation::DeleteWhenStopped);
    ASSERT_TRUE(pumpUntil([&] { return !weak; }));
    ASSERT_GE(values.size(), 2u);
    for (std::size_t i = 1; i < values.size(); ++i)
        EXPECT_LE(values[i - 1], values[i]);
    EXPECT_DOUBLE_EQ(values.back(), 1.0);

    LxAnimationDriver* driver = LxAnimationDriver::existing();
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return LxTimerService::existing()->timerCount() == 0; }));
    EXPECT_FALSE(driver->tickTimer().isActive());
    EXPECT_FALSE(driver->startTimer().isActive());
    EXPECT_FALSE(driver->clockIsValid());
    EXPECT_EQ(LxTimerService::existing()->window(), nullptr);
    EXPECT_EQ(timerMessagesWithin(200), 0);

    // The next animation wakes the driver again.
    Probe next(60);
    next.start();
    EXPECT_TRUE(pumpUntil([&] { return next.state() == LxAbstractAnimation::Stopped; }));
    EXPECT_EQ(next.currentTime(), 60);
    EXPECT_TRUE(pumpUntil([&] { return LxTimerService::existing()->timerCount() == 0; }));
    EXPECT_EQ(timerMessagesWithin(100), 0);
}

}  // namespace
