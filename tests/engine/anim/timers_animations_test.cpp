// Timers and value animations on the manual clock: when they fire and start, what they
// change, cancelling, and what happens when their object leaves the tree.
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/display/rect_object.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::DisplayObject;
using engine::TransitionDef;

// Timers and animations are driven by a clock that moves only when a test moves it, so firing
// times and values in between can be checked closely. Work is scheduled through a scope or the
// engine, frames are run by advancing the fixture, and the callbacks record what happened in local
// variables. Both fixtures build a fresh engine for each test. An animation takes its start value
// and start time from the frame that starts it, not from the call that made it, which is why many
// tests advance by 1 ms before they measure progress.
class TimersTest : public ::testing::Test {
  protected:
    engine::Engine& eng() { return fx.engine(); }
    testing_support::NullEngineFixture fx;
    // Built from the engine, so it has to stay declared after the fixture; members are destroyed
    // in reverse order, which also lets the scope go while the engine is still there.
    engine::Scope scope{fx.engine()};
};

TEST_F(TimersTest, OneShotFiresOnceAtTheFirstFrameAfterItsDelay) {
    std::vector<double> fired;
    scope.performWithDelay(100, [&] { fired.push_back(fx.clock().nowMs()); });
    fx.advance(90);
    EXPECT_TRUE(fired.empty());
    fx.advance(500);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_GE(fired[0], 100);
    // Timers are looked at once a frame, so a timer may be late, but by less than one frame.
    EXPECT_LT(fired[0], 100 + eng().frameMs());
    EXPECT_EQ(eng().timers().pendingCount(), 0u);
}

TEST_F(TimersTest, CancelBeforeFiringStopsItAndAfterFiringDoesNothing) {
    std::vector<std::string> fired;
    engine::TimerId early = scope.performWithDelay(50, [&] { fired.push_back("early"); });
    engine::TimerId late = scope.performWithDelay(200, [&] { fired.push_back("late"); });
    engine::TimerId other = scope.performWithDelay(300, [&] { fired.push_back("other"); });
    fx.advance(100);
    EXPECT_EQ(fired, (std::vector<std::string>{"early"}));
    // Cancelling answers true only when it stopped a pending timer; one that has fired or was
    // cancelled before gives false.
    EXPECT_FALSE(eng().timers().cancel(early));  // already fired
    EXPECT_TRUE(eng().timers().cancel(late));
    EXPECT_FALSE(eng().timers().cancel(late));
    EXPECT_FALSE(eng().timers().isPending(late));
    EXPECT_TRUE(eng().timers().isPending(other));
    // This brings the time to 500, past 200 where the cancelled timer would have fired and past
    // 300 where the remaining one does.
    fx.advance(400);
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "other"}));
}

TEST_F(TimersTest, TimerMadeInACallbackWaitsForALaterFrame) {
    std::vector<int> frames;
    engine::TimerId second;
    scope.performWithDelay(0, [&] {
        frames.push_back(eng().frameCount());
        // With no delay the inner timer is due at once, yet it must wait. If it ran in the same
        // frame, a callback that keeps scheduling itself would never let that frame end.
        second = scope.performWithDelay(0, [&] { frames.push_back(eng().frameCount()); });
    });
    fx.advance(eng().frameMs());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(eng().timers().isPending(second));
    fx.advance(eng().frameMs());
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], frames[0] + 1);
}

TEST_F(TimersTest, CallbackCancellingATimerDueInTheSameFrame) {
    std::vector<std::string> fired;
    engine::TimerId second;
    scope.performWithDelay(10, [&] {
        fired.push_back("first");
        // The handle is captured by reference because it is assigned only after this callback is
        // made. The callback due at 10 runs before the one due at 20, so the cancel arrives while
        // the second is due but has not run.
        eng().timers().cancel(second);
    });
    second = scope.performWithDelay(20, [&] { fired.push_back("second"); });
    fx.advance(100);  // both fall due in the first frame
    EXPECT_EQ(fired, (std::vector<std::string>{"first"}));
}

TEST_F(TimersTest, RepeatingTimerFiresItsIterationsAtItsPace) {
    std::vector<double> fired;
    // The last argument is the number of firings: 1000 ms has room for ten at this pace, but only
    // three may happen.
    scope.performWithDelay(
        100, [&] { fired.push_back(fx.clock().nowMs()); }, 3);
    fx.advance(1000);
    ASSERT_EQ(fired.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Each firing is measured from the timer's creation: the third must fall from 300 up to
        // less than 300 plus one frame. Lateness in one firing therefore must not add up in the
        // next.
        EXPECT_GE(fired[i], 100.0 * (i + 1));
        EXPECT_LT(fired[i], 100.0 * (i + 1) + eng().frameMs());
    }
}

// Timers due in one frame fire by due time, ties in the order they were made, whatever was
// made and cancelled around them; a timer owned by an object goes with the object.
TEST_F(TimersTest, DueOrderIsStableThroughCancelsAndOwnersGoing) {
    std::vector<std::string> fired;
    auto* owner = eng().display().newRect(nullptr, {.width = 1, .height = 1});
    std::vector<engine::TimerId> noise;
    // The delays run from 5 to 11, so these entries sit before, among and after the timers due at
    // 10, and cancelling them disturbs the pending order on both sides.
    for (int i = 0; i < 200; ++i)
        noise.push_back(scope.performWithDelay(5 + i % 7, [&] { fired.push_back("noise"); }));
    scope.performWithDelay(20, [&] { fired.push_back("20a"); });
    // Made before 10a and due at the same time, so it would come first in the list if removing its
    // owner did not drop it.
    eng().performWithDelay(*owner, 10, [&] { fired.push_back("owned"); });
    scope.performWithDelay(10, [&] { fired.push_back("10a"); });
    scope.performWithDelay(20, [&] { fired.push_back("20b"); });
    scope.performWithDelay(10, [&] { fired.push_back("10b"); });
    for (auto id : noise) EXPECT_TRUE(eng().timers().cancel(id));
    // Made after the cancels, to show that places freed by them do not let a new timer jump ahead
    // of 10a and 10b.
    scope.performWithDelay(10, [&] { fired.push_back("10c"); });
    owner->removeSelf();
    fx.advance(100);  // all fall due in the first frame
    EXPECT_EQ(fired, (std::vector<std::string>{"10a", "10b", "10c", "20a", "20b"}));
    EXPECT_EQ(eng().timers().pendingCount(), 0u);
}

class AnimationTest : public ::testing::Test {
  protected:
    engine::Engine& eng() { return fx.engine(); }
    engine::RectObject* box() {
        return eng().display().newRect(nullptr, {.x = 0, .y = 0, .width = 10, .height = 10});
    }

    testing_support::NullEngineFixture fx;
};

// Pairs a property of the object with the optional target of the same property in the definition,
// as member pointers, so one loop can run the same checks on all of them.
struct PropCase {
    const char* name;
    double DisplayObject::*member;
    std::optional<double> TransitionDef::*field;
    double from, to;
};

// Every animatable property moves from where it is to its target, linearly by default,
// and lands exactly on it; the completion runs once.
TEST_F(AnimationTest, EveryPropertyGoesFromItsValueAtStartToItsTarget) {
    const PropCase cases[] = {
        {"x", &DisplayObject::x, &TransitionDef::x, 10, 110},
        {"y", &DisplayObject::y, &TransitionDef::y, -20, 40},
        {"alpha", &DisplayObject::alpha, &TransitionDef::alpha, 1, 0},
        {"xScale", &DisplayObject::xScale, &TransitionDef::xScale, 1, 3},
        {"yScale", &DisplayObject::yScale, &TransitionDef::yScale, 1, 0.5},
        {"rotation", &DisplayObject::rotation, &TransitionDef::rotation, 0, 270},
        {"width", &DisplayObject::width, &TransitionDef::width, 10, 60},
        {"height", &DisplayObject::height, &TransitionDef::height, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* obj = box();
        // Set before the animation is made; the first frames must leave this value alone.
        obj->*c.member = c.from;
        TransitionDef def;
        def.time = 300;
        def.*c.field = c.to;
        int completions = 0;
        def.onComplete = [&] { ++completions; };
        eng().transitionTo(*obj, def);
        fx.frame();  // the frame that made it: nothing moves
        EXPECT_DOUBLE_EQ(obj->*c.member, c.from);
        fx.advance(1);  // the start
        EXPECT_DOUBLE_EQ(obj->*c.member, c.from);
        fx.advance(150);
        // Exactly 150 of 300 ms after the start, so a linear change is at its midpoint: x going
        // from 10 to 110 reads 60.
        EXPECT_NEAR(obj->*c.member, (c.from + c.to) / 2, 1e-9);
        // 290 ms after the start, just short of the end, so completion must not have run; the 20
        // ms that follow pass 300.
        fx.advance(140);
        EXPECT_EQ(completions, 0);
        fx.advance(20);
        EXPECT_DOUBLE_EQ(obj->*c.member, c.to);
        EXPECT_EQ(completions, 1);
        fx.advance(200);
        EXPECT_EQ(completions, 1);
        EXPECT_DOUBLE_EQ(obj->*c.member, c.to);
        obj->removeSelf();
    }
}

TEST_F(AnimationTest, EasingsShapeTheProgress) {
    struct EasingCase {
        const char* name;
        // Expected progress at a quarter and at half of the time. For inQuad, 0.25 squared is
        // 0.0625; for outQuad, 1 - 0.75 squared is 0.4375; for inExpo, 2 to the power of 10 * (0.5
        // - 1) is 0.03125.
        double atQuarter, atHalf;
    };
    const EasingCase cases[] = {
        {"linear", 0.25, 0.5},
        {"inQuad", 0.0625, 0.25},
        {"outQuad", 0.4375, 0.75},
        {"inOutQuad", 0.125, 0.5},
        {"inExpo", 0.0055242717280199, 0.03125},
        {"outExpo", 0.8232233047033631, 0.96875},
        {"inOutExpo", 0.015625, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Easing e = engine::easing::byName(c.name);
        // The tolerance is wide because the exponential formula does not reach its ends exactly: 2
        // to the power of -10 is about 0.00098.
        EXPECT_NEAR(e(0), 0, 1e-3);
        EXPECT_NEAR(e(1), 1, 1e-3);
        // Through an animation: sampled a quarter and a half of the way in.
        auto* obj = box();
        TransitionDef def;
        def.time = 400;
        def.x = 1000;
        def.easing = e;
        eng().transitionTo(*obj, def);
        // Starts the animation, so the next 100 ms are a full quarter of its 400.
        fx.advance(1);
        fx.advance(100);
        EXPECT_NEAR(obj->x, 1000 * c.atQuarter, 1e-6);
        fx.advance(100);
        EXPECT_NEAR(obj->x, 1000 * c.atHalf, 1e-6);
        fx.advance(250);
        // The end must be the exact target even for a curve that stops a little short of 1.
        EXPECT_DOUBLE_EQ(obj->x, 1000);
    }
    // An unknown name gives the linear curve, not an empty one that could not be called.
    EXPECT_EQ(engine::easing::byName("noSuchCurve"), engine::easing::linear);
}

TEST_F(AnimationTest, DefaultsToHalfASecondFromItsStart) {
    auto* obj = box();
    double completed = -1;
    TransitionDef def;
    def.x = 100;
    def.onComplete = [&] { completed = fx.clock().nowMs(); };
    eng().transitionTo(*obj, def);
    fx.advance(eng().frameMs());  // the next frame starts it
    double started = fx.clock().nowMs();
    EXPECT_EQ(obj->x, 0);
    EXPECT_EQ(eng().transitions().activeCount(), 1u);
    fx.advance(2000);
    // The small margin absorbs rounding in the clock's sums; the upper bound adds a frame because
    // completion is noticed only when a frame runs.
    EXPECT_GE(completed - started, 500 - 1e-6);
    EXPECT_LE(completed - started, 500 + eng().frameMs() + 1e-6);
}

// No time at all (0, less, NaN) lands on the target at its start, and completes.
TEST_F(AnimationTest, WithoutATimeItLandsAtOnce) {
    // NaN compares false with everything, so a check for time <= 0 alone would miss it and the
    // progress would become NaN too.
    for (double time : {0.0, -50.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(time);
        auto* obj = box();
        int completed = 0;
        eng().transitionTo(*obj, {.time = time, .x = 100, .onComplete = [&] { ++completed; }});
        fx.advance(2 * eng().frameMs());
        EXPECT_EQ(obj->x, 100);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(eng().transitions().activeCount(), 0u);
    }
}

TEST_F(AnimationTest, StartValuesAreTakenWhenItStarts) {
    // Moved during its delay: animates from the new place. The clock moves by hand here, so
    // every frame falls on a known time.
    auto* b = box();
    TransitionDef delayed;
    delayed.y = 100;
    delayed.time = 100;
    delayed.delay = 200;
    eng().transitionTo(*b, delayed);
    fx.clock().advance(150);
    fx.frame();
    EXPECT_EQ(b->y, 0);
    // Still inside the delay, at 150 of 200 ms. The animation must pick up 50 as its start, so
    // halfway to 100 it reads 75; a start value taken at the call would give 50.
    b->y = 50;
    fx.clock().advance(50);
    fx.frame();  // the delay has passed: it starts here
    EXPECT_EQ(b->y, 50);
    fx.clock().advance(50);
    fx.frame();
    EXPECT_DOUBLE_EQ(b->y, 75);
    fx.clock().advance(50);
    fx.frame();
    EXPECT_EQ(b->y, 100);

    // Moved after to() in the same frame: the same.
    auto* a = box();
    TransitionDef toRight;
    toRight.x = 200;
    toRight.time = 100;
    eng().transitionTo(*a, toRight);
    // The start value is read in the frame below, so x goes from 100 to 200 and is 150 at half
    // time; reading it at the call would give 100.
    a->x = 100;
    fx.clock().advance(10);
    fx.frame();
    fx.clock().advance(50);
    fx.frame();
    EXPECT_DOUBLE_EQ(a->x, 150);
}

TEST_F(AnimationTest, CancelByHandleOrByTargetStopsWithoutCompletion) {
    auto* a = box();
    auto* b = box();
    int completions = 0;
    TransitionDef def;
    def.time = 300;
    def.x = 300;
    def.onComplete = [&] { ++completions; };
    engine::TweenId byHandle = eng().transitionTo(*a, def);
    // Copies the x target and adds alpha, so the second object carries two animations and
    // cancelling by target has to stop both.
    TransitionDef fade = def;
    fade.alpha = 0;
    eng().transitionTo(*b, def);
    eng().transitionTo(*b, fade);
    fx.advance(1);
    fx.advance(100);
    // Cancelling leaves each object where it was, about a third of the way; it neither jumps to
    // the target nor goes back.
    double aStopped = a->x, bStopped = b->x;
    eng().transitions().cancel(byHandle);
    EXPECT_FALSE(eng().transitions().isActive(byHandle));
    eng().transitions().cancel(*b);
    EXPECT_EQ(eng().transitions().activeCount(), 0u);
    fx.advance(500);
    EXPECT_EQ(a->x, aStopped);
    EXPECT_EQ(b->x, bStopped);
    EXPECT_EQ(completions, 0);
}

// Completions falling in one frame run one after another: one that cancels another animation,
// or removes its object, keeps that one from completing.
TEST_F(AnimationTest, CompletionCancellingAnotherThatEndsInTheSameFrame) {
    for (bool byRemoval : {false, true}) {
        SCOPED_TRACE(byRemoval ? "by removing its object" : "by its handle");
        auto* a = box();
        auto* b = box();
        std::vector<std::string> completed;
        TransitionDef def;
        def.x = 50;
        def.time = 100;
        // Declared ahead of the first completion, which captures it by reference and reads it only
        // when it runs, after the handle has been assigned.
        engine::TweenId second;
        def.onComplete = [&] {
            completed.push_back("first");
            if (byRemoval)
                b->removeSelf();
            else
                eng().transitions().cancel(second);
        };
        eng().transitionTo(*a, def);
        // The same definition is used again with another completion. The first animation must keep
        // the one it was given, or "first" would never be recorded.
        def.onComplete = [&] { completed.push_back("second"); };
        second = eng().transitionTo(*b, def);
        fx.advance(500);
        EXPECT_EQ(completed, (std::vector<std::string>{"first"}));
        EXPECT_EQ(eng().transitions().activeCount(), 0u);
    }
}

TEST_F(AnimationTest, RemovingTheObjectCancelsItsAnimations) {
    auto* group = eng().display().newGroup();
    auto* child = eng().display().newRect(group, {.width = 10, .height = 10});
    auto* other = box();
    std::vector<std::string> completed;
    auto animate = [&](DisplayObject& obj, std::string name, double delay) {
        TransitionDef def;
        def.x = 100;
        def.time = 200;
        def.delay = delay;
        // The name is captured by value because the completion runs long after this helper has
        // returned; the list is captured by reference and outlives the animations.
        def.onComplete = [&completed, name] { completed.push_back(name); };
        eng().transitionTo(obj, def);
    };
    animate(*child, "child running", 0);
    animate(*child, "child delayed", 150);
    animate(*other, "other", 0);
    fx.advance(100);
    // At 100 ms one of the child's animations is running and the other still waits for its delay
    // of 150. Both must go with the group, leaving just the one on the other object.
    group->removeSelf();  // takes its child with it
    EXPECT_EQ(eng().transitions().activeCount(), 1u);
    fx.advance(500);
    EXPECT_EQ(completed, (std::vector<std::string>{"other"}));

    // An animation's completion may remove its own object and start another animation.
    auto* popper = box();
    TransitionDef pop;
    pop.xScale = 2;
    pop.time = 100;
    pop.onComplete = [&] {
        popper->removeSelf();
        // The object already stands at x = 100, the target, but the animation still takes its 200
        // ms and completes, well within the 500 ms advanced below.
        animate(*other, "chained", 0);
    };
    eng().transitionTo(*popper, pop);
    fx.advance(500);
    EXPECT_EQ(completed, (std::vector<std::string>{"other", "chained"}));
}

}  // namespace
