// ListenerList: who hears a walk when a listener changes the list during it, and how a
// Subscription ends its listener (and leaves a list that went first alone).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/listener_list.hpp"

namespace {

using Fn = std::function<void()>;
using Names = std::vector<std::string>;

TEST(ListenerList, ChangesDuringAWalk) {
    struct Case {
        const char* what;
        Names thisWalk, nextWalk;
    };
    // Listeners a, b, c in that order; b does the change during the first walk.
    const std::vector<Case> cases = {
        {"removes itself", {"a", "b", "c"}, {"a", "c"}},
        {"removes a later one", {"a", "b"}, {"a", "b"}},
        {"removes an earlier one", {"a", "b", "c"}, {"b", "c"}},
        {"adds one", {"a", "b", "c"}, {"a", "b", "c", "d"}},
        {"drops its own subscription", {"a", "b", "c"}, {"a", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::ListenerList<Fn> list;
        Names heard;
        std::map<std::string, engine::Subscription> subs;
        bool changed = false;
        std::string what = c.what;
        auto change = [&] {
            if (changed) return;
            changed = true;
            if (what == "removes itself") subs["b"].reset();
            if (what == "removes a later one") subs["c"].reset();
            if (what == "removes an earlier one") subs["a"].reset();
            if (what == "adds one") subs["d"] = list.add([&] { heard.push_back("d"); });
            if (what == "drops its own subscription") engine::Subscription gone = std::move(subs["b"]);
        };
        subs["a"] = list.add([&] { heard.push_back("a"); });
        subs["b"] = list.add([&] {
            heard.push_back("b");
            change();
        });
        subs["c"] = list.add([&] { heard.push_back("c"); });
        auto walk = [&] {
            heard.clear();
            list.walk([](Fn& fn) {
                fn();
                return false;
            });
            return heard;
        };
        EXPECT_EQ(walk(), c.thisWalk);
        EXPECT_EQ(walk(), c.nextWalk);
    }
}

TEST(ListenerList, ASubscriptionRemovesOnceAndOutlivesItsListSafely) {
    auto list = std::make_unique<engine::ListenerList<Fn>>();
    int calls = 0;
    engine::Subscription sub = list->add([&] { ++calls; });
    engine::Subscription moved = std::move(sub);
    EXPECT_FALSE(sub.active());
    sub.reset();  // an empty one does nothing
    EXPECT_TRUE(moved.active());
    EXPECT_FALSE(list->empty());
    moved = list->add([&] { calls += 10; });  // assigning ends the listener it held
    list->walk([](Fn& fn) {
        fn();
        return false;
    });
    EXPECT_EQ(calls, 10);
    list.reset();
    EXPECT_FALSE(moved.active());
    moved.reset();  // the list is gone: touches nothing (ASan would tell)
}

}  // namespace
