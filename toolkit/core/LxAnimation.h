#pragma once
// Animations change a value step by step over a fixed duration, advanced by the process-wide
// LxAnimationDriver (one pair of timers for every animation; animations own no timers).
//
// LxAbstractAnimation: state (stopped or running), duration and time, the delete policy and the
// item it is attached to. LxVariantAnimation: key values at steps in [0, 1], an easing curve and
// the interpolation of the current value. LxPropertyAnimation: writes the current value to a
// named property of an LxGraphicsItem. Typical use:
//
//     auto* fade = new LxPropertyAnimation();
//     fade->setTargetObject(item);
//     fade->setPropertyName(L"opacity");
//     fade->setStartValue(0.0);
//     fade->setEndValue(1.0);       // with two keys the start value is written at once
//     fade->setEasingCurve(LxEasingCurve(3));
//     fade->setDuration(150);
//     fade->start(LxAbstractAnimation::DeleteWhenStopped);
//
// An item's stopAnimations() and its destructor stop and detach its animations. UI thread only.

#include <utility>

#include "LxContainers.h"
#include "LxEasingCurve.h"
#include "LxObject.h"
#include "LxRttiObject.h"
#include "LxVariant.h"
#include "LxWeakRef.h"

class LxGraphicsItem;

class LxAbstractAnimation : public LxObject, public LxRttiObject {
    LX_DECLARE_CLASS(LxAbstractAnimation)

public:
    enum State { Stopped = 0, Running = 2 };
    enum DeletionPolicy { KeepWhenStopped = 0, DeleteWhenStopped = 1 };

    explicit LxAbstractAnimation(LxObject* parent = nullptr);
    // Detaches from the item and, when running, leaves the driver (without updateState).
    ~LxAbstractAnimation() override;

    // Told the time reached (0 to the duration).
    virtual void updateCurrentTime(int msec) = 0;
    // Told every state change; does nothing here.
    virtual void updateState(int newState, int oldState);
    // Told by the item on attach and detach; the base stores the item and forgets it again.
    virtual void attachedTo(LxRttiObject* item);
    virtual void detachedFrom(LxRttiObject* item);

    // Nothing while running (the policy stays as it was). Otherwise runs from time 0: the value
    // for time 0 is written at once, before the first tick. DeleteWhenStopped queues the
    // animation for deferred deletion once it stops, by stop() or by reaching its duration.
    void start(int policy = KeepWhenStopped);
    void stop();
    void setState(int state);
    int state() const { return m_state; }
    // A negative duration is refused with a debug message; the duration stays. 0 ends the
    // animation inside start, with the end value written.
    void setDuration(int msec);
    int duration() const { return m_duration; }
    // The time reached since start.
    int currentTime() const { return m_totalTime; }
    // Clamped to [0, duration]; tells updateCurrentTime, then stops when the duration is reached.
    void setCurrentTime(int msec);
    bool deletesWhenStopped() const { return m_deleteWhenStopped; }
    bool isRegistered() const { return m_registered; }

    // Attaches the animation to item (detaching it from the previous one); an LxGraphicsItem is
    // told through its attach(). Null detaches.
    void attachToItem(LxRttiObject* item);
    void detachFromItem();
    LxRttiObject* item() const { return m_item.get(); }

protected:
    // The time last passed to updateCurrentTime.
    int lastUpdateTime() const { return m_currentTime; }

private:
    friend class LxAnimationDriver;

    int m_state = Stopped;
    int m_duration = 0;
    int m_totalTime = 0;
    int m_currentTime = 0;
    bool m_deleteWhenStopped = false;
    bool m_registered = false;  // held by the driver
    LxWeakPtr<LxRttiObject> m_item;
};

class LxVariantAnimation : public LxAbstractAnimation {
    LX_DECLARE_CLASS(LxVariantAnimation)

public:
    using KeyValue = std::pair<double, LxVariant>;
    using Interpolator = LxVariant (*)(const LxVariant& from, const LxVariant& to, double progress);

    // The duration of a new variant animation is 250 ms.
    explicit LxVariantAnimation(LxObject* parent = nullptr);

    // Told every newly interpolated value (invalid when the two ends have different kinds).
    virtual void updateCurrentValue(const LxVariant& value) = 0;
    // The interpolator of the current interval applied; invalid without one.
    virtual LxVariant interpolated(const LxVariant& from, const LxVariant& to, double progress) const;
    void updateCurrentTime(int msec) override;

    void setStartValue(const LxVariant& value) { setKeyValueAt(0.0, value); }
    void setEndValue(const LxVariant& value) { setKeyValueAt(1.0, value); }
    // A step outside [0, 1] is ignored. An invalid value removes the key at that step. With two
    // keys or more every change writes the value for the current time at once.
    void setKeyValueAt(double step, const LxVariant& value);
    const LxVector<KeyValue>& keyValues() const { return m_keys; }
    void setEasingCurve(const LxEasingCurve& curve) { m_easing = curve; }
    const LxEasingCurve& easingCurve() const { return m_easing; }
    const LxVariant& currentValue() const { return m_currentValue; }

    // The interpolation of values of a kind: integers (4, 5, 8, 9; truncated), double, float,
    // LxRectF, LxRect (position and size truncated), LxPointF, LxSizeF, LxPoint and LxSize
    // (rounded); one that yields an invalid value for every other kind.
    static Interpolator interpolatorFor(int kind);

private:
    void recalculate(int msec, bool force);

    LxVector<KeyValue> m_keys;  // sorted by step
    KeyValue m_intervalStart{0.0, LxVariant()};
    KeyValue m_intervalEnd{0.0, LxVariant()};
    LxVariant m_currentValue;
    LxVariant m_defaultStartValue;  // stands in for a missing key at step 0 or 1; never set here
    LxEasingCurve m_easing;
    Interpolator m_interpolator = nullptr;
};

class LxPropertyAnimation : public LxVariantAnimation {
    LX_DECLARE_CLASS(LxPropertyAnimation)

public:
    explicit LxPropertyAnimation(LxObject* parent = nullptr) : LxVariantAnimation(parent) {}

    // The item whose property is written (attachToItem); null while none or once it died.
    void setTargetObject(LxGraphicsItem* item);
    LxGraphicsItem* targetObject() const;
    void setPropertyName(const LxString& name) { m_propertyName = name; }
    const LxString& propertyName() const { return m_propertyName; }

    void attachedTo(LxRttiObject* item) override;
    void detachedFrom(LxRttiObject* item) override;
    // setProperty on the target while it lives; nothing otherwise.
    void updateCurrentValue(const LxVariant& value) override;

private:
    LxWeakPtr<LxGraphicsItem> m_target;
    LxString m_propertyName;
};
