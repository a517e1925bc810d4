/*
 * Exercises the animation layer from its parts up: easing curves, variant kinds and reads,
 * per-kind interpolation, key-value evaluation, start and stop rules with deletion policies,
 * property animations bound to graphics items, and class records. Probe stands in for a variant
 * animation and records every value written and every state change, so tests assert on the exact
 * sequence. Tests that need time to pass first create an AnimationStepper, which installs a fresh
 * driver with a fake clock, then call startTick before any tick. Deletion under DeleteWhenStopped
 * is deferred, so tests call flush on the deferred deleter and watch a weak pointer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AnimationStepper.h"
#include "DebugMessage.h"
#include "LxAnimation.h"
#include "LxDeferredDeleter.h"
#include "LxEasingCurve.h"
#include "LxGraphicsItem.h"
#include "LxVariant.h"

namespace {

// A variant animation that records what it is told.
class Probe : public LxVariantAnimation {
public:
    explicit Probe(LxObject* parent = nullptr) : LxVariantAnimation(parent) {}
    // Appends each written value in order, so the last entry can be compared with currentValue(),
    // and then runs the hook if one is set.
    void updateCurrentValue(const LxVariant& value) override
    {
        values.push_back(value);
        if (onValue)
            onValue();
    }
    // Pairs are stored as (new, old), so a start that stops at once shows up as {2, 0} followed by
    // {0, 2}.
    void updateState(int newState, int oldState) override { states.push_back({newState, oldState}); }

    std::vector<LxVariant> values;
    std::vector<std::pair<int, int>> states;
    std::function<void()> onValue;
};

// A new probe of the duration with a start and an end value.
Probe* newProbe(int duration, const LxVariant& start, const LxVariant& end)
{
    // The probe has no parent. The caller deletes it, unless the DeleteWhenStopped policy has the
    // deferred deleter do so.
    auto* probe = new Probe;
    probe->setDuration(duration);
    probe->setStartValue(start);
    // Once both ends are set the animation writes its current value, so a probe from here already
    // holds one recorded value before start().
    probe->setEndValue(end);
    return probe;
}

// --- easing

TEST(LxEasingCurve, ValuesAtFixedPoints)
{
    // Worked example for type 2 at 0.25: -0.25 * (0.25 - 2) = 0.4375. The row {1, -0.5, 0.0} shows
    // that progress is clamped before the formula is applied, because squaring -0.5 without the
    // clamp would give 0.25.
    const struct {
        int type;
        double t;
        double expected;
    } cases[] = {
        {0, 0.25, 0.25},   {0, 0.9, 0.9},                          // linear
        {1, 0.5, 0.25},    {1, 0.25, 0.0625},                      // t^2
        {2, 0.5, 0.75},    {2, 0.25, 0.4375},                      // -t(t - 2)
        {3, 0.25, 0.125},  {3, 0.5, 0.5},     {3, 0.75, 0.875},    // in and out
        {3, 0.0, 0.0},     {3, 1.0, 1.0},
        {4, 0.25, 0.375},  {4, 0.5, 0.5},     {4, 0.75, 0.625},    // out and in
        {5, 0.3, 0.3},     {-1, 0.3, 0.3},    {99, 0.7, 0.7},      // unknown types are linear
        {1, -0.5, 0.0},    {1, 1.5, 1.0},     {3, 2.0, 1.0},       // clamped to [0, 1]
    };
    // type() must return the number as given, even for unknown types such as -1 and 99, while the
    // value still follows the linear rule.
    for (const auto& c : cases) {
        const LxEasingCurve curve(c.type);
        EXPECT_EQ(curve.type(), c.type);
        EXPECT_NEAR(curve.valueForProgress(c.t), c.expected, 1e-12) << "type " << c.type << " at " << c.t;
    }
    // A default curve is type 0, and setType changes the formula of an existing curve in place.
    LxEasingCurve curve;
    EXPECT_EQ(curve.type(), 0);
    curve.setType(3);
    EXPECT_NEAR(curve.valueForProgress(0.25), 0.125, 1e-12);
}

// --- variant

TEST(LxVariant, KindsAndReadsOfOtherKinds)
{
    int object = 0;
    (void)object;
    const struct {
        LxVariant value;
        int kind;
    } cases[] = {
        {LxVariant(), 0},
        {LxVariant(static_cast<signed char>(-3)), 1},
        {LxVariant(static_cast<unsigned char>(200)), 2},
        {LxVariant(true), 3},
        {LxVariant(-7), 4},
        {LxVariant(7u), 5},
        {LxVariant(0.5), 6},
        {LxVariant(0.5f), 7},
        {LxVariant(-5000000000LL), 8},
        {LxVariant(5000000000ULL), 9},
        {LxVariant(static_cast<LxRttiObject*>(nullptr)), 10},
        {LxVariant(LxRectF{1, 2, 3, 4}), 11},
        {LxVariant(LxRect{1, 2, 3, 4}), 12},
        {LxVariant(LxPointF{1.5, 2.5}), 13},
        {LxVariant(LxPoint{1, 2}), 14},
        {LxVariant(LxSizeF{3.5, 4.5}), 15},
        {LxVariant(LxSize{3, 4}), 16},
        {LxVariant(L"text"), 17},
        {LxVariant(LxColor{1, 2, 3, 4}), 19},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.kind(), c.kind);
        EXPECT_EQ(c.value.isValid(), c.kind != 0);
        // Copy and equality are tested for every kind, the null object pointer and the wide string
        // included.
        const LxVariant copy = c.value;
        EXPECT_EQ(copy, c.value) << "kind " << c.kind;
    }

    // ok starts as true so that a failed read can be seen to clear it. value<T> succeeds only on
    // the exact stored kind and otherwise returns a default T.
    bool ok = true;
    EXPECT_EQ(LxVariant(0.5).value<int>(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(LxVariant(-7).value<int>(&ok), -7);
    EXPECT_TRUE(ok);
    EXPECT_EQ(LxVariant(0.5f).value<float>(&ok), 0.5f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(LxVariant(0.5).value<float>(&ok), 0.0f);  // a double is not a float
    EXPECT_FALSE(ok);
    EXPECT_TRUE(LxVariant(3).value<LxRect>(&ok).isNull());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(LxVariant(3).value<LxString>().isEmpty());
    EXPECT_EQ(LxVariant(L"text").value<LxString>(), LxString(L"text"));
    // Equality compares the kind as well as the value, so int 1 and unsigned 1 differ.
    EXPECT_NE(LxVariant(1), LxVariant(1u));  // same number, other kind

    // Every number reads as a double; other kinds as 0.
    EXPECT_EQ(LxVariant(0.25f).toDouble(), 0.25);
    // 5000000000 is exactly representable as a double, so exact equality holds.
    EXPECT_EQ(LxVariant(5000000000ULL).toDouble(), 5e9);
    EXPECT_EQ(LxVariant(static_cast<signed char>(-3)).toDouble(), -3.0);
    // A string is not parsed. "2" reads as 0 like any other kind that is not a number.
    EXPECT_EQ(LxVariant(L"2").toDouble(), 0.0);

    // reset() drops the rectangle back to the empty kind, which then equals a default variant.
    LxVariant reset(LxRectF{1, 2, 3, 4});
    reset.reset();
    EXPECT_FALSE(reset.isValid());
    EXPECT_EQ(reset, LxVariant());
}

// --- interpolation

TEST(LxVariantAnimation, InterpolatesEachKind)
{
    // Integer kinds truncate: 10u to 20u at 0.55 is 15.5, which gives 15, and 0 to 9 at 0.5 is
    // 4.5, which gives 4. Point and size kinds instead round halves up: the size {1, 3} to {1, 4}
    // at 0.5 has height 3.5, which gives 4.
    const struct {
        LxVariant from, to;
        double progress;
        LxVariant expected;
    } cases[] = {
        {LxVariant(0), LxVariant(10), 0.25, LxVariant(2)},        // 2.5 truncated
        {LxVariant(-10), LxVariant(0), 0.25, LxVariant(-7)},      // -7.5 truncated toward zero
        {LxVariant(1), LxVariant(30), 1.0, LxVariant(30)},
        {LxVariant(10u), LxVariant(20u), 0.55, LxVariant(15u)},
        {LxVariant(0LL), LxVariant(10000000000LL), 0.5, LxVariant(5000000000LL)},
        {LxVariant(0ULL), LxVariant(9ULL), 0.5, LxVariant(4ULL)},
        {LxVariant(1.0), LxVariant(0.0), 0.875, LxVariant(0.125)},
        {LxVariant(0.0f), LxVariant(2.0f), 0.25, LxVariant(0.5f)},
        {LxVariant(LxRectF{0, 0, 10, 10}), LxVariant(LxRectF{10, 20, 30, 40}), 0.5, LxVariant(LxRectF{5, 10, 20, 25})},
        // x 2.5, y 2.5, width 12.5, height 15 -> (2, 2) size 12 x 15
        {LxVariant(LxRect::fromSize(0, 0, 10, 10)), LxVariant(LxRect::fromSize(10, 10, 20, 30)), 0.25,
         LxVariant(LxRect{2, 2, 13, 16})},
        {LxVariant(LxPointF{0, 10}), LxVariant(LxPointF{4, 0}), 0.25, LxVariant(LxPointF{1, 7.5})},
        {LxVariant(LxSizeF{0, 10}), LxVariant(LxSizeF{4, 0}), 0.75, LxVariant(LxSizeF{3, 2.5})},
        {LxVariant(LxPoint{0, 0}), LxVariant(LxPoint{5, -5}), 0.5, LxVariant(LxPoint{3, -2})},  // halves up
        {LxVariant(LxPoint{1, 1}), LxVariant(LxPoint{1, 1}), 0.5, LxVariant(LxPoint{1, 1})},     // equal ends stay
        {LxVariant(LxSize{1, 3}), LxVariant(LxSize{1, 4}), 0.5, LxVariant(LxSize{1, 4})},
        // kinds that are not interpolated
        {LxVariant(true), LxVariant(false), 0.5, LxVariant()},
        {LxVariant(L"a"), LxVariant(L"b"), 0.5, LxVariant()},
        {LxVariant(LxColor{}), LxVariant(LxColor{}), 0.5, LxVariant()},
    };
    for (const auto& c : cases) {
        // The interpolator is chosen by the start value's kind alone and is called directly, so
        // neither easing nor keys take part.
        const LxVariant result = LxVariantAnimation::interpolatorFor(c.from.kind())(c.from, c.to, c.progress);
        EXPECT_EQ(result, c.expected) << "kind " << c.from.kind() << " at " << c.progress;
    }
}

TEST(LxVariantAnimation, ValuesFollowTheKeysAndTheEasing)
{
    // The default duration is 250, and it is replaced before the keys are set.
    Probe probe;
    EXPECT_EQ(probe.duration(), 250);
    probe.setDuration(100);
    probe.setKeyValueAt(1.0, LxVariant(0.0));
    probe.setKeyValueAt(0.0, LxVariant(0.0));
    probe.setKeyValueAt(0.5, LxVariant(10.0));
    probe.setKeyValueAt(-0.1, LxVariant(99.0));  // out of range: ignored
    probe.setKeyValueAt(1.5, LxVariant(99.0));
    ASSERT_EQ(probe.keyValues().size(), 3u);
    EXPECT_EQ(probe.keyValues().at(0).first, 0.0);
    EXPECT_EQ(probe.keyValues().at(1).first, 0.5);
    EXPECT_EQ(probe.keyValues().at(2).first, 1.0);

    // Forward, back into the first interval, and to the end.
    const struct {
        int time;
        double value;
    } linear[] = {{25, 5.0}, {50, 10.0}, {75, 5.0}, {20, 4.0}, {100, 0.0}, {130, 0.0}, {-5, 0.0}};
    for (const auto& step : linear) {
        probe.setCurrentTime(step.time);
        EXPECT_DOUBLE_EQ(probe.currentValue().value<double>(), step.value) << "at " << step.time;
        // Every setCurrentTime writes through updateCurrentValue, so the probe's last recorded
        // value always matches currentValue().
        EXPECT_EQ(probe.values.back(), probe.currentValue());
    }
    EXPECT_EQ(probe.currentTime(), 0);

    probe.setEasingCurve(LxEasingCurve(1));  // progress t^2: 0.5 -> 0.25
    // Time 50 is progress 0.5. Easing turns that into 0.25, which sits halfway through the first
    // interval and gives 5.0.
    probe.setCurrentTime(50);
    EXPECT_DOUBLE_EQ(probe.currentValue().value<double>(), 5.0);

    // An invalid value removes the key; the value is written again at once.
    const std::size_t told = probe.values.size();
    // Removing the 0.5 key leaves 0 at both ends, so the value becomes 0.0. Exactly one extra
    // write is recorded.
    probe.setKeyValueAt(0.5, LxVariant());
    EXPECT_EQ(probe.keyValues().size(), 2u);
    EXPECT_EQ(probe.values.size(), told + 1);
    EXPECT_DOUBLE_EQ(probe.currentValue().value<double>(), 0.0);
    probe.setKeyValueAt(1.0, LxVariant(8.0));  // replaces the value at 1
    EXPECT_EQ(probe.keyValues().size(), 2u);
    EXPECT_DOUBLE_EQ(probe.currentValue().value<double>(), 2.0);  // eased 0.25 of 0 -> 8
}

TEST(LxVariantAnimation, OneKeyWritesNothingAndMixedKindsWriteInvalid)
{
    // With only a start value there is nothing to interpolate between. Starting the animation and
    // seeking write nothing, even with duration 0.
    Probe single;
    single.setDuration(0);
    single.setStartValue(LxVariant(1.0));
    single.start();
    single.setCurrentTime(0);
    EXPECT_TRUE(single.values.empty());

    // The start is an int and the end a double, so the kinds differ. Setting the end writes a
    // single invalid value rather than a mix.
    Probe mixed;
    mixed.setStartValue(LxVariant(0));
    mixed.setEndValue(LxVariant(1.0));
    ASSERT_EQ(mixed.values.size(), 1u);
    EXPECT_FALSE(mixed.values[0].isValid());
}

// --- state, time and policy

TEST(LxAbstractAnimation, StartOnARunningAnimationChangesNothing)
{
    // The stepper is created before the probe so that the probe registers with the fresh,
    // hand-driven driver.
    AnimationStepper stepper;
    Probe* probe = newProbe(100, LxVariant(0.0), LxVariant(1.0));
    const LxWeakPtr<Probe> weak(probe);
    probe->start(LxAbstractAnimation::KeepWhenStopped);
    stepper.startTick();
    // After startTick the probe moves to the running list. tick(40) advances its time to exactly
    // 40.
    stepper.tick(40);
    ASSERT_EQ(probe->state(), LxAbstractAnimation::Running);
    // A second start while running is ignored completely: the policy, the time and the recorded
    // state changes all stay as they were.
    probe->start(LxAbstractAnimation::DeleteWhenStopped);
    EXPECT_FALSE(probe->deletesWhenStopped());
    EXPECT_EQ(probe->currentTime(), 40);
    EXPECT_EQ(probe->states.size(), 1u);
    EXPECT_EQ(stepper.driver()->runningAnimations().size(), 1u);
    EXPECT_EQ(stepper.driver()->waitingAnimations().size(), 0u);

    // 40 + 60 reaches the 100 ms duration, so the probe stops. Because it is kept, the flush
    // leaves it alive.
    stepper.tick(60);  // the end: stopped, kept
    EXPECT_EQ(probe->state(), LxAbstractAnimation::Stopped);
    LxDeferredDeleter::instance()->flush();
    ASSERT_TRUE(weak);

    // A restart rewinds to 0 and writes the start value again.
    probe->start(LxAbstractAnimation::KeepWhenStopped);  // again from 0
    EXPECT_EQ(probe->currentTime(), 0);
    EXPECT_DOUBLE_EQ(probe->currentValue().value<double>(), 0.0);
    delete probe;  // while running: it leaves the driver without being told
    // The restart put the probe back into the waiting list, and deleting it is enough to take it
    // out.
    EXPECT_TRUE(stepper.driver()->waitingAnimations().isEmpty());
}

TEST(LxAbstractAnimation, DurationZeroEndsInsideStart)
{
    const struct {
        int policy;
        bool deleted;
    } cases[] = {{LxAbstractAnimation::KeepWhenStopped, false}, {LxAbstractAnimation::DeleteWhenStopped, true}};
    for (const auto& c : cases) {
        // Each case gets its own stepper and therefore a fresh driver.
        AnimationStepper stepper;
        Probe* probe = newProbe(0, LxVariant(3), LxVariant(30));
        const LxWeakPtr<Probe> weak(probe);
        ASSERT_EQ(probe->values.size(), 1u);
        EXPECT_EQ(probe->values[0], LxVariant(30));  // progress 1.0 when the duration is 0
        // With duration 0 the animation starts and stops inside this call. It records Running then
        // Stopped and never stays registered with the driver.
        probe->start(c.policy);
        EXPECT_EQ(probe->state(), LxAbstractAnimation::Stopped);
        EXPECT_EQ(probe->values.back(), LxVariant(30));
        const std::vector<std::pair<int, int>> states = {{2, 0}, {0, 2}};
        EXPECT_EQ(probe->states, states);
        EXPECT_FALSE(probe->isRegistered());
        EXPECT_TRUE(stepper.driver()->waitingAnimations().isEmpty());
        EXPECT_TRUE(weak);  // never deleted inside start
        // Only the flush carries out DeleteWhenStopped, so the weak pointer is cleared in the
        // second case only.
        LxDeferredDeleter::instance()->flush();
        EXPECT_EQ(!weak, c.deleted) << "policy " << c.policy;
        // In the deleted case the pointer is null and this delete does nothing. In the kept case
        // it frees the probe.
        delete weak.get();
    }
}

TEST(LxAbstractAnimation, NegativeDurationIsRefused)
{
    // said is static so that the lambda, which captures nothing, can write to it.
    static std::wstring said;
    DebugMessage::setSink([](const std::wstring& text) { said = text; });
    Probe probe;
    probe.setDuration(-5);
    // The sink is cleared before the checks, so later messages are not routed into the lambda.
    DebugMessage::setSink(nullptr);
    // The negative value is refused, the default 250 is kept, and the message names the method.
    EXPECT_EQ(probe.duration(), 250);
    EXPECT_NE(said.find(L"LxAbstractAnimation::setDuration"), std::wstring::npos);
}

TEST(LxPropertyAnimation, EndValueAfterStartValueWritesTheStartValue)
{
    AnimationStepper stepper;
    LxGraphicsItem item;
    LxPropertyAnimation animation;
    animation.setTargetObject(&item);
    animation.setPropertyName(L"opacity");
    animation.setStartValue(LxVariant(0.25));
    // With only one key nothing is written, so opacity keeps its 1.0.
    EXPECT_EQ(item.opacity(), 1.0);  // one key: nothing written
    animation.setEndValue(LxVariant(0.75));
    // Adding the end value writes the start value 0.25 to the item while the animation is still
    // stopped.
    EXPECT_EQ(item.opacity(), 0.25);
    EXPECT_EQ(animation.state(), LxAbstractAnimation::Stopped);

    // A dynamic property works the same way.
    LxPropertyAnimation flash;
    flash.setTargetObject(&item);
    flash.setPropertyName(L"flash");
    flash.setDuration(1000);
    flash.setStartValue(LxVariant(1));
    flash.setEndValue(LxVariant(30));
    // Writing to a name the item does not declare creates a dynamic property, which already reads
    // 1 before start.
    EXPECT_EQ(item.property(L"flash"), LxVariant(1));
    flash.start();
    stepper.startTick();
    // 500 of 1000 ms is progress 0.5: 1 + 0.5 * (30 - 1) = 15.5.
    stepper.tick(500);
    EXPECT_EQ(item.property(L"flash"), LxVariant(15));  // 15.5 truncated
    // Both animations targeting the item are counted as attached to it.
    EXPECT_EQ(item.attachedCount(), 2);
}

TEST(LxPropertyAnimation, ItemStopsAndDetachesItsAnimations)
{
    AnimationStepper stepper;
    auto* item = new LxGraphicsItem;
    auto* kept = new LxPropertyAnimation;
    auto* deleting = new LxPropertyAnimation;
    const LxWeakPtr<LxPropertyAnimation> weakDeleting(deleting);
    for (LxPropertyAnimation* animation : {kept, deleting}) {
        animation->setTargetObject(item);
        animation->setPropertyName(L"opacity");
        animation->setStartValue(LxVariant(0.0));
        animation->setEndValue(LxVariant(1.0));
        EXPECT_EQ(animation->item(), static_cast<LxRttiObject*>(item));
    }
    kept->start(LxAbstractAnimation::KeepWhenStopped);
    deleting->start(LxAbstractAnimation::DeleteWhenStopped);
    EXPECT_EQ(item->attachedCount(), 2);

    // Stopping through the item also clears each animation's target and item. The
    // DeleteWhenStopped animation goes on the following flush.
    item->stopAnimations();
    EXPECT_EQ(item->attachedCount(), 0);
    for (LxPropertyAnimation* animation : {kept, deleting}) {
        EXPECT_EQ(animation->state(), LxAbstractAnimation::Stopped);
        EXPECT_EQ(animation->targetObject(), nullptr);
        EXPECT_EQ(animation->item(), nullptr);
    }
    LxDeferredDeleter::instance()->flush();
    EXPECT_FALSE(weakDeleting);

    // The destructor does the same; the kept animation outlives its item safely.
    kept->setTargetObject(item);
    // The kept animation is reattached and started so that deleting the item can be seen to stop
    // and detach it.
    kept->start();
    item->setOpacity(0.5);
    delete item;
    EXPECT_EQ(kept->state(), LxAbstractAnimation::Stopped);
    EXPECT_EQ(kept->targetObject(), nullptr);
    // With no target the animation still runs. The tick of 300 ms passes its default 250 ms
    // duration, so it stops.
    kept->start();  // writes nowhere
    stepper.startTick();
    stepper.tick(300);
    EXPECT_EQ(kept->state(), LxAbstractAnimation::Stopped);
    delete kept;
}

TEST(LxPropertyAnimation, MovesBetweenItems)
{
    LxGraphicsItem first;
    LxGraphicsItem second;
    auto* animation = new LxPropertyAnimation;
    animation->setTargetObject(&first);
    // Setting the current item again leaves the attached count at 1. Moving to the second item
    // detaches from the first.
    animation->setTargetObject(&first);  // the current item: nothing
    EXPECT_EQ(first.attachedCount(), 1);
    animation->setTargetObject(&second);
    EXPECT_EQ(first.attachedCount(), 0);
    EXPECT_EQ(second.attachedCount(), 1);
    EXPECT_EQ(animation->targetObject(), &second);
    animation->setPropertyName(L"opacity");
    animation->setStartValue(LxVariant(0.5));
    animation->setEndValue(LxVariant(1.0));
    // Only the item that is attached when the end value is set receives the 0.5.
    EXPECT_EQ(first.opacity(), 1.0);
    EXPECT_EQ(second.opacity(), 0.5);
    animation->detachFromItem();
    EXPECT_EQ(second.attachedCount(), 0);
    EXPECT_EQ(animation->targetObject(), nullptr);
    delete animation;

    // Deleting an attached animation detaches it.
    auto* parent = new LxPropertyAnimation;
    auto* child = new LxPropertyAnimation(parent);
    child->setTargetObject(&first);
    EXPECT_EQ(first.attachedCount(), 1);
    // Deleting the parent destroys the child, and the child's destructor detaches it from first.
    delete parent;
    EXPECT_EQ(first.attachedCount(), 0);
}

TEST(LxPropertyAnimation, ClassRecords)
{
    const struct {
        const LxClassInfo* info;
        const char* tag;
        const LxClassInfo* base;
        bool factory;
    } records[] = {
        {LxAbstractAnimation::staticClassInfo(), "AANN", LxRttiObject::staticClassInfo(), false},
        {LxVariantAnimation::staticClassInfo(), "VANN", LxAbstractAnimation::staticClassInfo(), false},
        {LxPropertyAnimation::staticClassInfo(), "PPAN", LxVariantAnimation::staticClassInfo(), true},
    };
    for (const auto& r : records) {
        // Five zeroed chars leave a terminator after the four tag bytes.
        char tag[5] = {};
        // Takes bytes from high to low: i = 0 shifts by 24 and i = 3 by 0, so the most significant
        // byte becomes the first character.
        for (int i = 0; i < 4; ++i)
            tag[i] = static_cast<char>((static_cast<std::uint32_t>(r.info->typeId()) >> (24 - 8 * i)) & 0xff);
        EXPECT_STREQ(tag, r.tag);
        EXPECT_EQ(r.info->base(), r.base);
        EXPECT_EQ(r.info->hasFactory(), r.factory);
        // Looking up the class name must return the same record.
        EXPECT_EQ(LxClassInfo::find(r.info->className()), r.info);
    }
    // Only the property animation has a factory. The created object is checked through name-based
    // inheritance and the default duration.
    LxRttiObject* created = LxClassInfo::find(L"LxPropertyAnimation")->create();
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->inherits(L"LxAbstractAnimation"));
    EXPECT_EQ(lx_cast<LxPropertyAnimation>(created)->duration(), 250);
    delete created;
    // A record without a factory creates nothing.
    EXPECT_EQ(LxClassInfo::find(L"LxVariantAnimation")->create(), nullptr);
}

}  // namespace
