/*
 * Drives time-based animations and applies their values to graphics items. LxAbstractAnimation
 * keeps a Running or Stopped state and a current time clamped to the duration. It is registered
 * with LxAnimationDriver only while running, and it stops itself once the time reaches the
 * duration. LxVariantAnimation turns each time into eased progress, finds the pair of key values
 * around it, and mixes them with an interpolator chosen by value kind. LxPropertyAnimation writes
 * each value into a named property of its target item. Attaching goes through the item's
 * attach/detach, which calls attachedTo and detachedFrom back.
 */
#include "LxAnimation.h"

#include <algorithm>

#include "DebugMessage.h"
#include "LxAnimationDriver.h"
#include "LxGraphicsItem.h"

LX_DEFINE_ABSTRACT_CLASS(LxAbstractAnimation, lxTypeTag("AANN"), LxRttiObject)
LX_DEFINE_ABSTRACT_CLASS(LxVariantAnimation, lxTypeTag("VANN"), LxAbstractAnimation)
LX_DEFINE_CLASS(LxPropertyAnimation, lxTypeTag("PPAN"), LxVariantAnimation)

// --- LxAbstractAnimation

LxAbstractAnimation::LxAbstractAnimation(LxObject* parent) : LxObject(parent) {}

LxAbstractAnimation::~LxAbstractAnimation()
{
    // The item is detached first, so it drops this animation before the driver forgets it.
    detachFromItem();
    m_state = Stopped;
    if (m_registered) {
        // The animation is unregistered only if it was ever registered, and only from a driver
        // that already exists.
        if (LxAnimationDriver* driver = LxAnimationDriver::existing())
            driver->unregisterAnimation(this);
    }
}

void LxAbstractAnimation::updateState(int, int) {}

void LxAbstractAnimation::attachedTo(LxRttiObject* item)
{
    m_item = item;
}

void LxAbstractAnimation::detachedFrom(LxRttiObject* item)
{
    // Forgotten here too, so that an animation that outlives its item never reaches it again.
    if (m_item.get() == item)
        m_item.reset();
}

void LxAbstractAnimation::start(int policy)
{
    // Starting a running animation does nothing, and a new policy is not taken either.
    if (m_state == Running)
        return;
    // With DeleteWhenStopped, the animation schedules its own deletion when it later stops.
    m_deleteWhenStopped = policy == DeleteWhenStopped;
    setState(Running);
}

void LxAbstractAnimation::stop()
{
    setState(Stopped);
}

void LxAbstractAnimation::setState(int newState)
{
    if (newState == m_state)
        return;
    const int oldState = m_state;
    // The times go back to 0 only when leaving Stopped, so the setCurrentTime(m_totalTime) below
    // starts from 0.
    if (oldState == Stopped) {
        m_totalTime = 0;
        m_currentTime = 0;
    }
    m_state = newState;
    // Leaving Running unregisters from the driver, and entering Running from another state
    // registers with it. A change between two other states touches neither.
    if (oldState == Running) {
        if (LxAnimationDriver* driver = LxAnimationDriver::existing())
            driver->unregisterAnimation(this);
    } else if (newState == Running) {
        if (LxAnimationDriver* driver = LxAnimationDriver::instance())
            driver->registerAnimation(this);
    }

    // The weak pointer notices that updateState deleted this animation, and the state check
    // notices that updateState moved on to another state. In both cases the follow-up below is
    // skipped, so it never runs on a destroyed object or a stale state.
    const LxWeakPtr<LxAbstractAnimation> alive(this);
    updateState(newState, oldState);
    if (!alive || m_state != newState)
        return;
    if (newState == Stopped && m_deleteWhenStopped)
        deleteLater();
    else if (newState == Running && oldState == Stopped)
        setCurrentTime(m_totalTime);
}

void LxAbstractAnimation::setDuration(int msec)
{
    // A negative duration is refused and the previous one is kept.
    if (msec < 0) {
        DebugMessage() << L"LxAbstractAnimation::setDuration, negative duration refused:" << msec;
        return;
    }
    m_duration = msec;
}

void LxAbstractAnimation::setCurrentTime(int msec)
{
    // For example, with a duration of 250, 300 becomes 250 and -10 becomes 0.
    msec = std::min(std::max(msec, 0), m_duration);
    m_totalTime = msec;
    m_currentTime = msec;
    updateCurrentTime(m_currentTime);
    // The final value is applied before stopping, so a finished animation leaves its end value in
    // place.
    if (m_totalTime == m_duration)
        stop();
}

void LxAbstractAnimation::attachToItem(LxRttiObject* item)
{
    // Attaching the same item again does nothing, so the item never holds this animation twice.
    if (item == m_item.get())
        return;
    if (m_item)
        detachFromItem();
    m_item = item;
    // Only graphics items are told. Any other object is just remembered in m_item.
    if (LxGraphicsItem* graphicsItem = lx_cast<LxGraphicsItem>(item))
        graphicsItem->attach(this);
}

void LxAbstractAnimation::detachFromItem()
{
    if (LxGraphicsItem* graphicsItem = lx_cast<LxGraphicsItem>(m_item.get()))
        graphicsItem->detach(this);
    m_item.reset();
}

// --- interpolation

namespace {

LxVariant invalidValue(const LxVariant&, const LxVariant&, double)
{
    return LxVariant();
}

template <typename T>
T mixTruncated(T from, T to, double p)
{
    // The cast truncates toward zero. For example, ints 0 to 3 at 0.5 give 1.5, which becomes 1.
    return static_cast<T>((1.0 - p) * static_cast<double>(from) + p * static_cast<double>(to));
}

double mix(double from, double to, double p)
{
    return from * (1.0 - p) + to * p;
}

// Rounded once, after mixing: rounding each end's share on its own would move a point between
// two equal ends (1 and 1 at 0.5 would give 2).
int mixRounded(int from, int to, double p)
{
    return lxRound(from * (1.0 - p) + to * p);
}

template <typename T>
LxVariant integerValue(const LxVariant& from, const LxVariant& to, double p)
{
    return LxVariant(mixTruncated(from.value<T>(), to.value<T>(), p));
}

LxVariant doubleValue(const LxVariant& from, const LxVariant& to, double p)
{
    return LxVariant(mix(from.value<double>(), to.value<double>(), p));
}

LxVariant floatValue(const LxVariant& from, const LxVariant& to, double p)
{
    // The mix is done in float, not double, so results match float arithmetic.
    const float share = static_cast<float>(p);
    return LxVariant((1.0f - share) * from.value<float>() + share * to.value<float>());
}

LxVariant rectFValue(const LxVariant& from, const LxVariant& to, double p)
{
    const LxRectF a = from.value<LxRectF>();
    const LxRectF b = to.value<LxRectF>();
    return LxVariant(LxRectF{mix(a.x, b.x, p), mix(a.y, b.y, p), mix(a.width, b.width, p), mix(a.height, b.height, p)});
}

LxVariant rectValue(const LxVariant& from, const LxVariant& to, double p)
{
    const LxRect a = from.value<LxRect>();
    const LxRect b = to.value<LxRect>();
    // Width and height are mixed, not right and bottom, and each part is truncated on its own.
    return LxVariant(LxRect::fromSize(mixTruncated(a.left, b.left, p), mixTruncated(a.top, b.top, p),
                                      mixTruncated(a.width(), b.width(), p), mixTruncated(a.height(), b.height(), p)));
}

// Points and sizes: each of the two coordinates mixed on its own.
template <typename T, typename N, N T::*first, N T::*second, N (*mixer)(N, N, double)>
LxVariant pairValue(const LxVariant& from, const LxVariant& to, double p)
{
    const T a = from.value<T>();
    const T b = to.value<T>();
    T result;
    result.*first = mixer(a.*first, b.*first, p);
    result.*second = mixer(a.*second, b.*second, p);
    return LxVariant(result);
}

}  // namespace

LxVariantAnimation::Interpolator LxVariantAnimation::interpolatorFor(int kind)
{
    // Whole-number kinds and Rect truncate, while Point and Size round. Kinds not listed give
    // invalidValue, so the animation yields an invalid variant.
    switch (kind) {
    case LxVariant::Int:
        return &integerValue<int>;
    case LxVariant::UInt:
        return &integerValue<unsigned>;
    case LxVariant::Int64:
        return &integerValue<long long>;
    case LxVariant::UInt64:
        return &integerValue<unsigned long long>;
    case LxVariant::Double:
        return &doubleValue;
    case LxVariant::Float:
        return &floatValue;
    case LxVariant::RectF:
        return &rectFValue;
    case LxVariant::Rect:
        return &rectValue;
    case LxVariant::PointF:
        return &pairValue<LxPointF, double, &LxPointF::x, &LxPointF::y, mix>;
    case LxVariant::Point:
        return &pairValue<LxPoint, int, &LxPoint::x, &LxPoint::y, mixRounded>;
    case LxVariant::SizeF:
        return &pairValue<LxSizeF, double, &LxSizeF::width, &LxSizeF::height, mix>;
    case LxVariant::Size:
        return &pairValue<LxSize, int, &LxSize::width, &LxSize::height, mixRounded>;
    default:
        return &invalidValue;
    }
}

// --- LxVariantAnimation

LxVariantAnimation::LxVariantAnimation(LxObject* parent) : LxAbstractAnimation(parent)
{
    // The default duration is 250 ms.
    setDuration(250);
}

LxVariant LxVariantAnimation::interpolated(const LxVariant& from, const LxVariant& to, double progress) const
{
    // Before the first interval is found there is no interpolator, and the value is invalid.
    return m_interpolator ? m_interpolator(from, to, progress) : LxVariant();
}

void LxVariantAnimation::updateCurrentTime(int msec)
{
    recalculate(msec, false);
}

void LxVariantAnimation::recalculate(int msec, bool force)
{
    // A valid default start value counts as one key. With fewer than two keys, no value is
    // computed or pushed.
    const std::size_t keyCount = m_keys.size() + (m_defaultStartValue.isValid() ? 1 : 0);
    if (keyCount < 2)
        return;
    // A duration of 0 jumps straight to full progress, that is, the end value.
    const double linear = duration() == 0 ? 1.0 : static_cast<double>(msec) / duration();
    const double progress = m_easing.valueForProgress(linear);

    // The interval of keys is searched only when the progress leaves it or the keys changed.
    if (force || (m_intervalStart.first > 0.0 && progress < m_intervalStart.first)
        || (m_intervalEnd.first < 1.0 && progress > m_intervalEnd.first)) {
        const auto& keys = m_keys.data();
        const auto found =
            std::find_if(keys.begin(), keys.end(), [progress](const KeyValue& key) { return !(key.first < progress); });
        if (found == keys.end()) {
            const KeyValue& last = keys.back();
            // Past every key: if the last key sits at 1.0, the last two keys form the interval.
            // Otherwise the interval runs from the last key to the default start value at 1.0.
            if (last.first == 1.0 && keys.size() >= 2) {
                m_intervalStart = keys[keys.size() - 2];
                m_intervalEnd = last;
            } else {
                m_intervalStart = last;
                m_intervalEnd = KeyValue(1.0, m_defaultStartValue);
            }
        } else if (found == keys.begin()) {
            // At or before the first key: a key at 0.0 pairs with the next key. Otherwise the
            // default start value at 0.0 is paired with the first key.
            if (found->first == 0.0 && keys.size() >= 2) {
                m_intervalStart = *found;
                m_intervalEnd = *(found + 1);
            } else {
                m_intervalStart = KeyValue(0.0, m_defaultStartValue);
                m_intervalEnd = *found;
            }
        } else {
            m_intervalStart = *(found - 1);
            m_intervalEnd = *found;
        }
        const int kind = m_intervalStart.second.kind();
        // If the two ends have different kinds, the result is an invalid value.
        m_interpolator = kind == m_intervalEnd.second.kind() ? interpolatorFor(kind) : &invalidValue;
    }

    const double span = m_intervalEnd.first - m_intervalStart.first;
    // The interval is rescaled to 0..1. For example, keys 0.25:10 and 0.75:20 at progress 0.5 give
    // a local value of 0.5, so a double value of 15. An empty span gives the end value.
    const double local = span > 0.0 ? (progress - m_intervalStart.first) / span : 1.0;
    m_currentValue = interpolated(m_intervalStart.second, m_intervalEnd.second, local);
    updateCurrentValue(m_currentValue);
}

void LxVariantAnimation::setKeyValueAt(double step, const LxVariant& value)
{
    // The negated test also refuses NaN.
    if (!(step >= 0.0 && step <= 1.0))
        return;
    const auto& keys = m_keys.data();
    const auto found = std::find_if(keys.begin(), keys.end(), [step](const KeyValue& key) { return !(key.first < step); });
    const auto index = found - keys.begin();
    // A new step is inserted at its sorted place, so keys stay ordered by step. At an existing
    // step, a valid value replaces the old one and an invalid value removes the key.
    if (found == keys.end() || found->first != step) {
        auto& edited = m_keys.edit();
        edited.insert(edited.begin() + index, KeyValue(step, value));
    } else if (value.isValid()) {
        m_keys.edit()[static_cast<std::size_t>(index)].second = value;
    } else {
        m_keys.removeAt(static_cast<std::size_t>(index));
    }
    // Forcing makes the interval be found again against the changed keys, at the time
    // lastUpdateTime() gives.
    recalculate(lastUpdateTime(), true);
}

// --- LxPropertyAnimation

void LxPropertyAnimation::setTargetObject(LxGraphicsItem* item)
{
    // The target is recorded in attachedTo, once attaching calls it back.
    attachToItem(item);
}

LxGraphicsItem* LxPropertyAnimation::targetObject() const
{
    return m_target.get();
}

void LxPropertyAnimation::attachedTo(LxRttiObject* item)
{
    LxVariantAnimation::attachedTo(item);
    // Only a graphics item becomes the target.
    if (LxGraphicsItem* graphicsItem = lx_cast<LxGraphicsItem>(item))
        m_target = graphicsItem;
}

void LxPropertyAnimation::detachedFrom(LxRttiObject* item)
{
    LxVariantAnimation::detachedFrom(item);
    // The target is cleared only when the detached item is the current target.
    if (item && static_cast<LxRttiObject*>(m_target.get()) == item)
        m_target.reset();
}

void LxPropertyAnimation::updateCurrentValue(const LxVariant& value)
{
    // Without a target, values are computed but written nowhere.
    if (LxGraphicsItem* target = m_target.get())
        target->setProperty(m_propertyName, value);
}
