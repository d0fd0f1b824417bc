// The scroll view: the finger moves the content along the open directions, a release flings
// on and slows to a stop within the bounds, an item can hand a touch over in mid-gesture,
// scrollToPosition clamps and slides, the frame clips touches, and nothing it has pending
// outlives it.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/touch_dispatcher.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::Point;
using engine::ScrollView;
using engine::ScrollViewDef;
using engine::TouchPhase;
using testing_support::NullEngineFixture;

// A 300 by 200 frame at (50, 40) over a 1000 by 600 content of one rectangle.
struct ListFixture {
    // The default frame spans x 50 to 350 and y 40 to 240 on the screen. Over a 1000 by 600
    // content the position can run from 300 - 1000 = -700 to 0 across and from 200 - 600 = -400 to
    // 0 down, the bounds that the tests below expect.
    explicit ListFixture(ScrollViewDef def = {.left = 50, .top = 40, .width = 300, .height = 200}) {
        view = engine::newScrollView(nullptr, fx.engine(), def);
        auto* body = fx.engine().display().newRect(&view->content(), {.width = 1000, .height = 600});
        // With both anchors at 0 the rectangle covers content 0 to 1000 and 0 to 600. The items
        // added in later tests leave their anchors alone and are centred on their x and y instead.
        body->anchorX = body->anchorY = 0;
        fx.frame();
    }
    // A drag in steps of one frame each, then a release after restMs.
    void drag(Point from, Point to, int steps, double restMs = 0) {
        // The first move comes one frame after the touch begins and the last one lands on the end
        // point: from 300 to 270 in three steps the finger passes 290, 280 and 270.
        fx.touch(TouchPhase::Began, from.x, from.y);
        for (int i = 1; i <= steps; ++i) {
            fx.clock().advance(fx.engine().frameMs());
            fx.touch(TouchPhase::Moved, from.x + (to.x - from.x) * i / steps,
                     from.y + (to.y - from.y) * i / steps);
        }
        fx.clock().advance(restMs);
        fx.touch(TouchPhase::Ended, to.x, to.y);
    }
    NullEngineFixture fx;
    ScrollView* view = nullptr;
};

TEST(ScrollView, DragFollowsTheFingerAlongTheOpenDirectionsAndStaysInBounds) {
    // The content moves by the finger's offset and is then clamped. From (200, 150) to (-900,
    // -900) asks for (-1100, -1050) and gets (-700, -400); to (260, 190) asks for (60, 40) and
    // stays at (0, 0). A disabled direction keeps its 0.
    struct Case {
        const char* what;
        bool noX, noY;
        Point to;        // the finger from (200, 150)
        Point expected;  // content position at the last move
    } cases[] = {
        {"both", false, false, {150, 110}, {-50, -40}},
        {"sideways only", false, true, {150, 110}, {-50, 0}},
        {"up and down only", true, false, {150, 110}, {0, -40}},
        {"past the start", false, false, {260, 190}, {0, 0}},
        {"past the end", false, false, {-900, -900}, {-700, -400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListFixture l({.left = 50,
                       .top = 40,
                       .width = 300,
                       .height = 200,
                       .horizontalScrollDisabled = c.noX,
                       .verticalScrollDisabled = c.noY});
        l.fx.touch(TouchPhase::Began, 200, 150);
        l.fx.touch(TouchPhase::Moved, c.to.x, c.to.y);
        EXPECT_DOUBLE_EQ(l.view->contentPosition().x, c.expected.x);
        EXPECT_DOUBLE_EQ(l.view->contentPosition().y, c.expected.y);
        // A held drag counts as moving even in the case past the start, where the position has not
        // left 0.
        EXPECT_TRUE(l.view->isMoving());
        // Wherever the finger goes now, the view holds the touch.
        EXPECT_EQ(l.fx.engine().touch().focus(1), l.view);
        l.fx.touch(TouchPhase::Ended, c.to.x, c.to.y);
        EXPECT_EQ(l.fx.engine().touch().focus(1), nullptr);
        EXPECT_FALSE(l.view->isMoving()) << "all moves in one frame throw nothing";
    }
}

TEST(ScrollView, AReleaseFlingsOnSlowingDownAndStops) {
    ListFixture l;
    l.drag({300, 150}, {270, 150}, 3);  // 30 units in 100 ms
    double atRelease = l.view->contentPosition().x;
    ASSERT_DOUBLE_EQ(atRelease, -30);
    ASSERT_TRUE(l.view->isMoving());
    std::vector<double> steps;
    double last = atRelease;
    // The cap of 1000 steps turns a fling that never ends into a failed assertion instead of a
    // hung test. The content runs towards negative x, so last minus the new position gives each
    // step as a positive length.
    while (l.view->isMoving() && steps.size() < 1000) {
        l.fx.advance(l.fx.engine().frameMs());
        steps.push_back(last - l.view->contentPosition().x);
        last = l.view->contentPosition().x;
    }
    ASSERT_LT(steps.size(), 1000u) << "the fling never stops";
    ASSERT_GT(steps.size(), 10u);
    // The drag covered 30 units in three frames, so the first frame after the release must carry
    // the content 10 further. From then on each step has to be strictly shorter than the one
    // before.
    EXPECT_NEAR(steps[0], 10, 1e-6) << "it goes on at the finger's speed";
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_LT(steps[i], steps[i - 1]) << i;
    EXPECT_LT(last, atRelease - 200);
    EXPECT_EQ(l.view->contentPosition().y, 0);
    // Once isMoving turns false the position is final: another half second must not shift it.
    l.fx.advance(500);
    EXPECT_DOUBLE_EQ(l.view->contentPosition().x, last);
}

TEST(ScrollView, AFlingStopsAtTheBoundAndARestingFingerThrowsNothing) {
    ListFixture hard;
    // The release finds the content at -300 with 400 units left to the bound, less than three
    // frames at this speed, so the bound and not the slowing down ends this fling.
    hard.drag({300, 150}, {0, 150}, 2);  // 150 units a frame towards the end
    hard.fx.advance(2000);
    EXPECT_FALSE(hard.view->isMoving());
    EXPECT_DOUBLE_EQ(hard.view->contentPosition().x, -700);

    ListFixture rested;
    // One millisecond more than the speed window puts the last move too far back to count, so the
    // release has no speed and the content stays at 240 - 300 = -60.
    rested.drag({300, 150}, {240, 150}, 3, ScrollView::kSpeedWindowMs + 1);
    EXPECT_FALSE(rested.view->isMoving());
    EXPECT_DOUBLE_EQ(rested.view->contentPosition().x, -60);
}

TEST(ScrollView, ATouchOnTheContentStopsTheFling) {
    ListFixture l;
    l.drag({300, 150}, {240, 150}, 3);
    l.fx.advance(100);
    // No release follows this touch, so the finger is still down while the next 300 ms pass. A
    // fling that went on underneath would show as a change from the held position.
    l.fx.touch(TouchPhase::Began, 200, 150);
    double held = l.view->contentPosition().x;
    l.fx.advance(300);
    EXPECT_DOUBLE_EQ(l.view->contentPosition().x, held);
}

// An item that takes its touches and hands a drag of more than 10 units to the list.
TEST(ScrollView, AnItemHandsItsTouchOverInMidGesture) {
    ListFixture l;
    // Centred on content (100, 50), the item covers screen x 110 to 190 and y 50 to 130, which
    // puts the first touch at its middle.
    auto* item =
        l.fx.engine().display().newRect(&l.view->content(), {.x = 100, .y = 50, .width = 80, .height = 80});
    std::vector<TouchPhase> itemHeard;
    item->addTouchListener([&](const engine::TouchEvent& e) {
        itemHeard.push_back(e.phase);
        // The distance is taken from where the touch began: 145 is 5 away from 150 and stays with
        // the item, 135 is 15 away and goes to the list.
        if (e.phase == TouchPhase::Moved && std::abs(e.x - e.xStart) > 10) l.view->takeFocus(e);
        return true;
    });
    l.fx.touch(TouchPhase::Began, 150, 90);  // on the item: content (100, 50)
    l.fx.touch(TouchPhase::Moved, 145, 90);
    EXPECT_DOUBLE_EQ(l.view->contentPosition().x, 0) << "the item still has it";
    l.fx.touch(TouchPhase::Moved, 135, 90);  // 15 from the start: handed over here
    EXPECT_DOUBLE_EQ(l.view->contentPosition().x, 0) << "the hand-over point is the drag's start";
    // Measured from the hand-over at 135 this move gives 100 - 135 = -35. Measured from the first
    // touch at 150 it would give -50 and the content would jump.
    l.fx.touch(TouchPhase::Moved, 100, 95);
    EXPECT_DOUBLE_EQ(l.view->contentPosition().x, -35);
    l.fx.touch(TouchPhase::Ended, 100, 95);
    // The item's last event is the move in which it gave the touch away; the later move and the
    // release no longer reach it.
    EXPECT_EQ(itemHeard, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved}));
}

TEST(ScrollView, ScrollToPositionIsClampedAndMovesAtOnceOrOverTime) {
    struct Case {
        Point asked, expected;
    } cases[] = {
        {{-120, -30}, {-120, -30}},
        {{50, 20}, {0, 0}},
        {{-5000, -5000}, {-700, -400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.x << ", " << c.asked.y);
        ListFixture now;
        now.view->scrollToPosition(c.asked.x, c.asked.y);
        EXPECT_DOUBLE_EQ(now.view->contentPosition().x, c.expected.x);
        EXPECT_DOUBLE_EQ(now.view->contentPosition().y, c.expected.y);
        EXPECT_FALSE(now.view->isMoving());

        // The timed call counts as moving even when the clamped target is where the content
        // already stands, as with (50, 20).
        ListFixture slide;
        slide.view->scrollToPosition(c.asked.x, c.asked.y, 1500);
        EXPECT_TRUE(slide.view->isMoving());
        slide.fx.advance(750);
        Point half = slide.view->contentPosition();
        // Halfway in time the content must lie strictly between start and target, whatever the
        // easing. A target of 0 has nothing in between, so it is left out.
        if (c.expected.x != 0) {
            EXPECT_GT(std::abs(half.x), 0);
            EXPECT_LT(std::abs(half.x), std::abs(c.expected.x));
        }
        // 750 + 800 ms goes 50 ms past the end of the slide, so the target must be reached
        // exactly.
        slide.fx.advance(800);
        EXPECT_DOUBLE_EQ(slide.view->contentPosition().x, c.expected.x);
        EXPECT_DOUBLE_EQ(slide.view->contentPosition().y, c.expected.y);
        EXPECT_FALSE(slide.view->isMoving());
    }
}

TEST(ScrollView, PaddingAfterTheContentWidensTheBounds) {
    // The paddings lengthen the way but not the content: 300 - 1000 - 40 = -740 and 200 - 600 - 15
    // = -415, while contentSize still reports 1000.
    ListFixture l(
        {.left = 0, .top = 0, .width = 300, .height = 200, .bottomPadding = 15, .rightPadding = 40});
    l.view->scrollToPosition(-5000, -5000);
    EXPECT_DOUBLE_EQ(l.view->contentPosition().x, -740);
    EXPECT_DOUBLE_EQ(l.view->contentPosition().y, -415);
    EXPECT_DOUBLE_EQ(l.view->contentSize().width, 1000);
}

TEST(ScrollView, ItemsAreTouchedOnlyInsideTheFrame) {
    ListFixture l;
    // Content x 320..400 lies right of the 300 wide frame until the list is scrolled.
    auto* item =
        l.fx.engine().display().newRect(&l.view->content(), {.x = 360, .y = 50, .width = 80, .height = 80});
    int heard = 0;
    item->addTouchListener([&](const engine::TouchEvent&) {
        ++heard;
        return true;
    });
    // Screen x 410 is the item's middle but lies beyond the frame's right edge at 350. After the
    // scroll by -100 the same middle is at 310, inside the frame.
    l.fx.touch(TouchPhase::Began, 50 + 360, 40 + 50);
    l.fx.touch(TouchPhase::Ended, 50 + 360, 40 + 50);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(l.view->contentPosition().x, 0) << "outside its frame the view is not touched either";
    l.view->scrollToPosition(-100, 0);
    l.fx.touch(TouchPhase::Began, 50 + 260, 40 + 50);
    EXPECT_EQ(heard, 1);
}

TEST(ScrollView, WhatItHasPendingEndsWhenItLeavesTheTree) {
    for (bool slide : {false, true}) {
        SCOPED_TRACE(slide ? "slide" : "fling");
        ListFixture l;
        if (slide)
            l.view->scrollToPosition(-500, 0, 1500);
        else
            l.drag({300, 150}, {240, 150}, 3);
        l.fx.advance(100);
        // The motion must still be under way at this point, or the empty lists checked below would
        // prove nothing about removal.
        ASSERT_TRUE(l.view->isMoving());
        l.view->removeSelf();
        l.fx.advance(100);
        // Both the frame steps and the transitions are checked for a fling and for a slide, so a
        // leftover of either kind shows. The questions go to the engine, not to the view that was
        // removed.
        EXPECT_TRUE(l.fx.engine().frameSteps().empty());
        EXPECT_EQ(l.fx.engine().transitions().activeCount(), 0u);
    }
}

TEST(ScrollView, TheBackgroundAndTheScrollBarShowOnlyWhenAskedFor) {
    ListFixture hidden;
    ListFixture shown(
        {.left = 0, .top = 0, .width = 300, .height = 200, .hideBackground = false, .hideScrollBar = false});
    // Finds a direct child by name and gives null when there is none, which lets the test tell a
    // part that is absent from one that is only invisible.
    auto named = [](ScrollView& v, const char* name) -> engine::DisplayObject* {
        for (size_t i = 0; i < v.numChildren(); ++i)
            if (v.child(i)->name == name) return v.child(i);
        return nullptr;
    };
    ASSERT_TRUE(named(*hidden.view, "background"));
    // The two hidden parts differ: the background exists and is invisible, while the scroll bar is
    // not among the children at all.
    EXPECT_FALSE(named(*hidden.view, "background")->isVisible);
    EXPECT_EQ(named(*hidden.view, "scrollBar"), nullptr);
    EXPECT_TRUE(named(*shown.view, "background")->isVisible);
    ASSERT_TRUE(named(*shown.view, "scrollBar"));
    shown.view->scrollToPosition(0, -400);
    auto* bar = named(*shown.view, "scrollBar");
    EXPECT_TRUE(bar->isVisible);
    EXPECT_DOUBLE_EQ(bar->y + bar->height, 200) << "at the end the bar reaches the frame's bottom";
}

}  // namespace
