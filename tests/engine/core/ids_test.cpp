// Typed ids: each kind finds only its own, and a stale id finds nothing once its slot is
// reused, for display objects, timers and animations alike.
#include <type_traits>

#include <gtest/gtest.h>

#include "engine/display/rect_object.hpp"
#include "support/engine_fixture.hpp"

namespace {

template <class Id>
concept FindableInTree = requires(engine::DisplayTree& t, Id id) {
    t.find(id);
};
template <class Id>
concept CancellableTimer = requires(engine::Timers& t, Id id) {
    t.cancel(id);
};

static_assert(FindableInTree<engine::ObjectId>);
static_assert(!FindableInTree<engine::TimerId>);
static_assert(!FindableInTree<engine::TweenId>);
static_assert(!CancellableTimer<engine::TweenId>);
static_assert(!CancellableTimer<engine::ObjectId>);

TEST(Ids, AStaleIdFindsNothingAfterItsSlotIsReused) {
    testing_support::NullEngineFixture fx;
    auto& e = fx.engine();
    engine::Scope scope(e);

    auto* first = e.display().newRect(nullptr, {.width = 1, .height = 1});
    engine::ObjectId oldObject = first->handle();
    first->removeSelf();
    fx.frame();
    auto* second = e.display().newRect(nullptr, {.width = 1, .height = 1});
    EXPECT_EQ(second->handle().index, oldObject.index);  // the slot is reused...
    EXPECT_EQ(e.display().find(oldObject), nullptr);     // ...but the old id is stale
    EXPECT_EQ(e.display().find(second->handle()), second);

    engine::TimerId oldTimer = scope.performWithDelay(100, [] {});
    EXPECT_TRUE(e.timers().cancel(oldTimer));
    engine::TimerId newTimer = scope.performWithDelay(100, [] {});
    EXPECT_EQ(newTimer.index, oldTimer.index);
    EXPECT_NE(newTimer.generation, oldTimer.generation);
    EXPECT_FALSE(e.timers().isPending(oldTimer));
    EXPECT_FALSE(e.timers().cancel(oldTimer));
    EXPECT_TRUE(e.timers().isPending(newTimer));

    engine::TweenId oldTween = e.transitionTo(*second, {.time = 100, .x = 5});
    e.transitions().cancel(oldTween);
    fx.frame();  // the cancelled one is let go
    engine::TweenId newTween = e.transitionTo(*second, {.time = 100, .x = 5});
    EXPECT_EQ(newTween.index, oldTween.index);
    EXPECT_FALSE(e.transitions().isActive(oldTween));
    e.transitions().cancel(oldTween);  // must not reach the new one
    EXPECT_TRUE(e.transitions().isActive(newTween));
}

}  // namespace
