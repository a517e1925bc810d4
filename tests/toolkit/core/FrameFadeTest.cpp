/*
 * Checks how LxGraphicsFrameItem fades its state layers with LxPropertyAnimation: the fixture
 * gives the normal, hover and pressed states an image but puts only the hover layer in the fade
 * mask. Each state change hands a fade to the stepper's driver, which lastFade reads back. The
 * tests run it by hand with startTick and tick, and then let it delete itself through
 * LxDeferredDeleter::flush. They also cover a fade cut short by the opposite change, layers
 * outside the mask that switch at once, and deleting the frame while its fade runs.
 */
#include <gtest/gtest.h>

#include "AnimationStepper.h"
#include "DrawingFixture.h"
#include "LxAnimation.h"
#include "LxDeferredDeleter.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"

namespace {

// A frame item whose hover and pressed layers have images; the hover layer fades.
class FrameFadeTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        frame.setImage(LxGraphicsFrameItem::Normal, ninePatchImage());
        frame.setImage(LxGraphicsFrameItem::Hover, ninePatchImage());
        frame.setImage(LxGraphicsFrameItem::Pressed, ninePatchImage());
        // The mask has one bit per state, indexed by the state value, so here the hover layer
        // alone fades.
        frame.setFadeMask(1 << LxGraphicsFrameItem::Hover);
        hover = frame.layer(LxGraphicsFrameItem::Hover);
    }
    // The fade the driver received last.
    LxPropertyAnimation* lastFade() const
    {
        const LxList<LxAbstractAnimation*>& waiting = stepper.driver()->waitingAnimations();
        // The newest fade is the last entry in the driver's waiting list; lx_cast gives null if
        // that entry is not a property animation, and an empty list gives null too.
        return waiting.isEmpty() ? nullptr : lx_cast<LxPropertyAnimation>(waiting.at(waiting.size() - 1));
    }

    AnimationStepper stepper;
    LxGraphicsFrameItem frame;
    LxGraphicsMarginsPixmapItem* hover = nullptr;
};

TEST_F(FrameFadeTest, LayersFadeInAndOut)
{
    const struct {
        bool on;
        int duration;
        double start;
        double middle;  // at half the duration: easing 3 gives 0.5 of the way
        double end;
    } fades[] = {{true, 150, 0.0, 0.5, 1.0}, {false, 380, 1.0, 0.5, 0.0}};
    for (const auto& f : fades) {
        frame.setHover(f.on);
        LxPropertyAnimation* fade = lastFade();
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->targetObject(), hover);
        EXPECT_EQ(fade->propertyName(), LxString(L"opacity"));
        EXPECT_EQ(fade->duration(), f.duration);
        EXPECT_EQ(fade->easingCurve().type(), 3);
        EXPECT_TRUE(fade->deletesWhenStopped());
        EXPECT_TRUE(hover->isVisible());
        EXPECT_EQ(hover->opacity(), f.start);
        // A count of 1 means the running fade is attached to the layer; it falls to 0 only after
        // the finished fade is deleted by the flush.
        EXPECT_EQ(hover->attachedCount(), 1);

        stepper.startTick();
        stepper.tick(f.duration / 2);
        EXPECT_DOUBLE_EQ(hover->opacity(), f.middle);
        // A full duration more overshoots the end, and the fade still stops exactly at its end
        // value.
        stepper.tick(f.duration);
        EXPECT_EQ(hover->opacity(), f.end);
        EXPECT_EQ(fade->state(), LxAbstractAnimation::Stopped);
        LxDeferredDeleter::instance()->flush();  // the fade deletes itself
        EXPECT_EQ(hover->attachedCount(), 0);
        stepper.startTick();
        // With no fade left, startTick does not switch the driver's tick timer on.
        EXPECT_FALSE(stepper.driver()->tickTimer().isActive());
    }
    EXPECT_TRUE(hover->isVisible());  // a faded-out layer stays, at opacity 0
}

TEST_F(FrameFadeTest, HideDuringShowStopsTheShowAndStartsFromOne)
{
    frame.setHover(true);
    LxPropertyAnimation* show = lastFade();
    const LxWeakPtr<LxPropertyAnimation> weakShow(show);
    stepper.startTick();
    stepper.tick(75);
    ASSERT_DOUBLE_EQ(hover->opacity(), 0.5);

    frame.setHover(false);
    EXPECT_EQ(show->state(), LxAbstractAnimation::Stopped);
    EXPECT_EQ(show->currentTime(), 75);  // stopped where it was
    // The stopped show fade lets go of its target but still exists until the flush further down,
    // as weakShow shows.
    EXPECT_EQ(show->targetObject(), nullptr);
    EXPECT_EQ(hover->opacity(), 1.0);  // the hide fade's own start value, not 0.5
    EXPECT_EQ(hover->attachedCount(), 1);
    EXPECT_NE(lastFade(), show);

    stepper.startTick();
    // 190 ms is half of the 380 ms hide fade, hence 0.5 again.
    stepper.tick(190);
    EXPECT_DOUBLE_EQ(hover->opacity(), 0.5);
    stepper.tick(190);
    EXPECT_EQ(hover->opacity(), 0.0);
    LxDeferredDeleter::instance()->flush();
    // The flush deletes the interrupted show fade as well, so the weak pointer is empty.
    EXPECT_FALSE(weakShow);
    EXPECT_EQ(hover->attachedCount(), 0);
}

TEST_F(FrameFadeTest, LayersOutsideTheMaskSwitchAtOnce)
{
    LxGraphicsMarginsPixmapItem* pressed = frame.layer(LxGraphicsFrameItem::Pressed);
    frame.setPressed(true);
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_EQ(pressed->attachedCount(), 0);
    EXPECT_TRUE(stepper.driver()->waitingAnimations().isEmpty());
    frame.setPressed(false);
    EXPECT_FALSE(pressed->isVisible());

    // A layer that faded out and left the mask is switched at full opacity, and a fade still
    // running on it is stopped.
    frame.setHover(true);
    stepper.startTick();
    stepper.tick(150);
    frame.setHover(false);
    frame.setFadeMask(0);
    frame.setHover(true);
    EXPECT_EQ(hover->attachedCount(), 0);
    EXPECT_EQ(hover->opacity(), 1.0);
    EXPECT_TRUE(hover->isVisible());
    // The stopped hide fade no longer moves the opacity, which stays at 1.
    stepper.tick(100);
    EXPECT_EQ(hover->opacity(), 1.0);
}

TEST_F(FrameFadeTest, DestroyingTheFrameDuringAFade)
{
    auto* owned = new LxGraphicsFrameItem;
    owned->setImage(LxGraphicsFrameItem::Hover, ninePatchImage());
    // 0x3f sets the six lowest bits, so the hover state is in the mask of this frame.
    owned->setFadeMask(0x3f);
    owned->setHover(true);
    LxPropertyAnimation* fade = lastFade();
    ASSERT_NE(fade, nullptr);
    const LxWeakPtr<LxPropertyAnimation> weak(fade);
    stepper.startTick();
    stepper.tick(50);
    // Deleting the frame stops its fade and clears the fade's target, so the next tick has nothing
    // to write to and the flush then deletes the fade.
    delete owned;
    EXPECT_EQ(fade->state(), LxAbstractAnimation::Stopped);
    EXPECT_EQ(fade->targetObject(), nullptr);
    stepper.tick(50);
    LxDeferredDeleter::instance()->flush();
    EXPECT_FALSE(weak);
}

}  // namespace
