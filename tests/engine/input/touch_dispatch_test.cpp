// Touch delivery: topmost first, down until consumed, then the runtime listeners; what is
// skipped (invisible, transparent) and what is not (hit-testable); slide-on, focus, and
// listeners that change the tree while a touch is being delivered.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/display/rect_object.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "engine/scene/scene_manager.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::DisplayObject;
using engine::Group;
using engine::RectDef;
using engine::TouchEvent;

class TouchDispatchTest : public ::testing::Test {
  protected:
    // Records "name:phase" for every touch the object hears; consumes when told to.
    void listen(DisplayObject* obj, bool consume = false) {
        obj->addTouchListener([this, obj, consume](const TouchEvent& e) {
            // The target is the object whose listener is running, also when a group hears a touch
            // that landed on its child.
            EXPECT_EQ(e.target, obj);
            heard.push_back(obj->name + ":" + engine::toString(e.phase));
            return consume;
        });
    }
    // x and y are the centre of the box, not its corner: a 50 wide rect at 100 covers 75 to 125.
    // The positions in the tests below rely on this. Without a parent the rect belongs to no
    // group.
    engine::RectObject* rect(const std::string& name, double x, double y, double w, double h,
                             Group* parent = nullptr) {
        auto* r = display().newRect(parent, RectDef{.x = x, .y = y, .width = w, .height = h});
        r->name = name;
        return r;
    }
    // Runtime listeners come last and have no object, hence the null target. This one returns
    // false and only records, so its entry shows that no object consumed the touch.
    void listenRuntime() {
        eng().touch().runtimeTouch().addForLife([this](const TouchEvent& e) {
            EXPECT_EQ(e.target, nullptr);
            heard.push_back("runtime:" + engine::toString(e.phase));
            return false;
        });
    }
    engine::Engine& eng() { return fx.engine(); }
    engine::DisplayTree& display() { return fx.engine().display(); }

    // Declared before the fixture so that it outlives the engine, whose listeners write to it.
    std::vector<std::string> heard;
    testing_support::NullEngineFixture fx;
};

struct HitCase {
    const char* what;
    // Runs once the tree and its listeners are complete, just before the touch, and changes only
    // what the case is about.
    std::function<void(DisplayObject& top, Group& topGroup)> setup;
    bool topConsumes;
    std::vector<std::string> expected;
};

// "top" (40 x 40, in a group) lies over the finger, above "bottom" (200 x 200); neither
// consumes unless told to, and the runtime listener hears what nobody took.
TEST(TouchHitTest, DeliversTopmostFirstAndSkipsWhatCannotBeHit) {
    // Before any setup, the group's origin is at (200, 160) and top's centre at (40, 0) in it, so
    // top covers 220 to 260 across and 140 to 180 down. The finger lands on its centre, (240,
    // 160), which bottom covers too.
    const std::vector<HitCase> cases = {
        {"top consumes", [](DisplayObject&, Group&) {}, true, {"top:began"}},
        {"top passes it on",
         [](DisplayObject&, Group&) {},
         false,
         {"top:began", "bottom:began", "runtime:began"}},
        {"top invisible",
         [](DisplayObject& t, Group&) { t.isVisible = false; },
         true,
         {"bottom:began", "runtime:began"}},
        {"top transparent",
         [](DisplayObject& t, Group&) { t.alpha = 0; },
         true,
         {"bottom:began", "runtime:began"}},
        {"top invisible, hit-testable",
         [](DisplayObject& t, Group&) {
             t.isVisible = false;
             // The flag makes up for being invisible: the same object without it is skipped in the
             // case above.
             t.isHitTestable = true;
         },
         true,
         {"top:began"}},
        {"top transparent, hit-testable",
         [](DisplayObject& t, Group&) {
             t.alpha = 0;
             // As with the invisible one, an alpha of 0 no longer keeps the touch away once the
             // flag is set.
             t.isHitTestable = true;
         },
         true,
         {"top:began"}},
        {"top's group invisible",
         [](DisplayObject&, Group& g) { g.isVisible = false; },
         true,
         {"bottom:began", "runtime:began"}},
        {"top's group transparent",
         [](DisplayObject&, Group& g) { g.alpha = 0; },
         true,
         {"bottom:began", "runtime:began"}},
        {"top moved away with its group",
         [](DisplayObject&, Group& g) { g.x = 300; },
         true,
         {"bottom:began", "runtime:began"}},
        {"top scaled to nothing",
         [](DisplayObject& t, Group&) { t.xScale = 0; },
         true,
         {"bottom:began", "runtime:began"}},
        {"top scaled up around its centre",
         [](DisplayObject& t, Group&) {
             // The centre is now at 280, so the 40 wide box spans 260 to 300. Three times as wide
             // it spans 220 to 340 and takes in the finger at 240.
             t.x = 80;  // its box now ends 20 short of the finger
             t.xScale = 3;
         },
         true,
         {"top:began"}},
        // A thin bar beside the finger, turned a quarter round its centre, covers it.
        {"top rotated onto the finger",
         [](DisplayObject& t, Group&) {
             // Centred on (240, 200), the bar lies 195 to 205 down and misses the finger at 160.
             // Turned, it is 10 wide and 120 tall, 235 to 245 across and 140 to 260 down, and
             // covers it.
             t.width = 120;
             t.height = 10;
             t.y = 40;
             t.rotation = 90;
         },
         true,
         {"top:began"}},
        {"top rotated off the finger",
         [](DisplayObject& t, Group&) {
             // The reverse: centred on (200, 160), the flat bar reaches 260 and would cover the
             // finger at 240. Turned, it spans only 195 to 205 across. A test that ignored the
             // rotation would hit it.
             t.width = 120;
             t.height = 10;
             t.x = 0;
             t.rotation = 90;
         },
         true,
         {"bottom:began", "runtime:began"}},
        // The finger is at (40, 0) in the group's space.
        {"top's group clips the finger out",
         [](DisplayObject&, Group& g) {
             // The clip is x, y, width and height in the group's own space: 0 to 30 across, so 40
             // is outside, although top itself is under the finger.
             g.clip = engine::Rect{0, -50, 30, 100};
         },
         true,
         {"bottom:began", "runtime:began"}},
        {"top's group clips round the finger",
         [](DisplayObject&, Group& g) {
             // 30 to 50 across and -10 to 10 down, which holds (40, 0).
             g.clip = engine::Rect{30, -10, 20, 20};
         },
         true,
         {"top:began"}},
        // Turned a quarter, the group has the finger at (0, -40) in its space, and top there.
        {"top's group, turned, clips the finger out",
         [](DisplayObject& t, Group& g) {
             g.rotation = 90;
             // A quarter turn takes (0, -40) to (40, 0), so top is back under the finger and the
             // clip alone decides the case.
             t.x = 0, t.y = -40;
             // This is the clip that let the finger through in the unturned group. The finger is
             // now at (0, -40) there, outside it, so the clip must turn with its group.
             g.clip = engine::Rect{30, -10, 20, 20};
         },
         true,
         {"bottom:began", "runtime:began"}},
        {"top's group, turned, clips round the finger",
         [](DisplayObject& t, Group& g) {
             g.rotation = 90;
             t.x = 0, t.y = -40;
             // -10 to 10 across and -50 to -30 down: round the finger only when it is taken into
             // the turned space.
             g.clip = engine::Rect{-10, -50, 20, 20};
         },
         true,
         {"top:began"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::NullEngineFixture fx;
        auto& tree = fx.engine().display();
        std::vector<std::string> got;
        auto record = [&got](DisplayObject* o, bool consume) {
            o->addTouchListener([&got, o, consume](const TouchEvent& e) {
                EXPECT_EQ(e.target, o);
                got.push_back(o->name + ":" + engine::toString(e.phase));
                return consume;
            });
        };
        auto* bottom = tree.newRect(nullptr, {.x = 240, .y = 160, .width = 200, .height = 200});
        bottom->name = "bottom";
        // Made after bottom, and so drawn and hit above it.
        auto* group = tree.newGroup();
        group->x = 200;
        group->y = 160;
        auto* top = tree.newRect(group, {.x = 40, .y = 0, .width = 40, .height = 40});
        top->name = "top";
        record(bottom, false);
        record(top, c.topConsumes);
        fx.engine().touch().runtimeTouch().addForLife([&got](const TouchEvent& e) {
            EXPECT_EQ(e.target, nullptr);
            got.push_back("runtime:" + engine::toString(e.phase));
            return false;
        });
        c.setup(*top, *group);
        fx.touch(engine::TouchPhase::Began, 240, 160);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(TouchDispatchTest, UnconsumedTouchesReachTheRuntimeListenersWithContentCoordinates) {
    auto* a = rect("a", 100, 100, 50, 50);
    listen(a);
    std::vector<TouchEvent> runtime;
    eng().touch().runtimeTouch().addForLife([&](const TouchEvent& e) {
        runtime.push_back(e);
        return false;
    });
    // (90, 110) is inside a's box, 75 to 125 each way. The two later points are outside it, so a
    // hears only the first phase while the runtime listener hears all three.
    fx.touch(engine::TouchPhase::Began, 90, 110, 7);
    fx.touch(engine::TouchPhase::Moved, 300, 20, 7);
    fx.touch(engine::TouchPhase::Ended, 310, 25, 7);
    EXPECT_EQ(heard, (std::vector<std::string>{"a:began"}));
    ASSERT_EQ(runtime.size(), 3u);
    EXPECT_EQ(runtime[0].phase, engine::TouchPhase::Began);
    EXPECT_EQ(runtime[2].phase, engine::TouchPhase::Ended);
    EXPECT_DOUBLE_EQ(runtime[2].x, 310);
    EXPECT_DOUBLE_EQ(runtime[2].y, 25);
    // The start stays where the touch began, through every later phase, and x and y follow the
    // finger.
    EXPECT_DOUBLE_EQ(runtime[2].xStart, 90);
    EXPECT_DOUBLE_EQ(runtime[2].yStart, 110);
    EXPECT_EQ(runtime[2].id, 7);
}

TEST_F(TouchDispatchTest, GroupHearsAfterTheChildHitAndOnlyThroughItsChildren) {
    auto* group = display().newGroup();
    group->name = "group";
    group->x = 100;
    group->y = 100;
    // In content coordinates left covers 90 to 110 across and right 150 to 170, which leaves a gap
    // at 130 inside the group's bounds.
    auto* left = rect("left", 0, 0, 20, 20, group);
    auto* right = rect("right", 60, 0, 20, 20, group);
    listen(group);
    listen(left);
    listen(right);
    listenRuntime();
    fx.touch(engine::TouchPhase::Began, 100, 100);
    fx.touch(engine::TouchPhase::Began, 130, 100, 2);  // inside the group's box, on neither child
    fx.touch(engine::TouchPhase::Began, 160, 100, 3);
    // The two runtime entries in a row are the end of the first touch and the whole of the second:
    // a group has no area of its own to hit, and it hears a touch only after a child that did not
    // consume it.
    EXPECT_EQ(heard, (std::vector<std::string>{"left:began", "group:began", "runtime:began", "runtime:began",
                                               "right:began", "group:began", "runtime:began"}));
}

TEST_F(TouchDispatchTest, TouchEndingNearItsStartAlsoTaps) {
    struct TapCase {
        double endX;
        bool taps;
    };
    // Reaches from 190 to 290, so each end below is still on the button and only the distance from
    // the start can decide: 9 taps and 12 does not.
    auto* button = rect("button", 240, 160, 100, 100);
    std::vector<std::string> taps;
    button->addTapListener([&](const engine::TapEvent& e) {
        EXPECT_EQ(e.target, button);
        taps.push_back("button");
        // Consumes the tap, which is why no "runtime" follows "button" below. The end at 252 gives
        // neither of them, so a touch that moved too far is no tap for the runtime listeners
        // either.
        return true;
    });
    eng().touch().runtimeTap().addForLife([&](const engine::TapEvent&) {
        taps.push_back("runtime");
        return false;
    });
    for (TapCase c : {TapCase{240, true}, TapCase{249, true}, TapCase{252, false}}) {
        SCOPED_TRACE(c.endX);
        taps.clear();
        fx.touch(engine::TouchPhase::Began, 240, 160);
        fx.touch(engine::TouchPhase::Ended, c.endX, 160);
        EXPECT_EQ(taps, c.taps ? std::vector<std::string>{"button"} : std::vector<std::string>{});
    }
    taps.clear();
    // Away from the button, a tap goes to the runtime listeners, as an unconsumed touch does.
    fx.touch(engine::TouchPhase::Began, 10, 10);
    fx.touch(engine::TouchPhase::Ended, 10, 10);
    EXPECT_EQ(taps, (std::vector<std::string>{"runtime"}));
}

TEST_F(TouchDispatchTest, FingerSlidingOntoAnObjectSendsMovedNeverBegan) {
    auto* left = rect("left", 100, 160, 80, 80);
    auto* right = rect("right", 300, 160, 80, 80);
    listen(left);
    listen(right);
    // Without a focus each phase goes by the finger's position. Left spans 60 to 140 and right 260
    // to 340, so 200 is on neither, 290 and 310 are on right, and left is not told that its touch
    // moved off or ended.
    fx.touch(engine::TouchPhase::Began, 100, 160);
    fx.touch(engine::TouchPhase::Moved, 200, 160);
    fx.touch(engine::TouchPhase::Moved, 290, 160);
    fx.touch(engine::TouchPhase::Moved, 310, 160);
    fx.touch(engine::TouchPhase::Ended, 310, 160);
    EXPECT_EQ(heard, (std::vector<std::string>{"left:began", "right:moved", "right:moved", "right:ended"}));
}

TEST_F(TouchDispatchTest, FocusedObjectGetsEveryLaterPhaseWherever) {
    auto* left = rect("left", 100, 160, 80, 80);
    auto* right = rect("right", 300, 160, 80, 80);
    // Would consume the touch and record it if the focus let it through, so its absence from the
    // list is what is checked.
    listen(right, true);
    std::vector<double> seenX;
    left->addTouchListener([&](const TouchEvent& e) {
        // Taken from inside the delivery of the first phase and for this touch's id only; the
        // phases after it come here without a hit test.
        if (e.phase == engine::TouchPhase::Began) eng().touch().setFocus(left, e.id);
        heard.push_back("left:" + engine::toString(e.phase));
        seenX.push_back(e.x);
        return true;
    });
    listenRuntime();

    fx.touch(engine::TouchPhase::Began, 100, 160, 3);
    EXPECT_EQ(eng().touch().focus(3), left);
    fx.touch(engine::TouchPhase::Moved, 300, 160, 3);  // over "right"
    fx.touch(engine::TouchPhase::Moved, 470, 10, 3);   // over nothing
    fx.touch(engine::TouchPhase::Ended, 300, 160, 3);
    EXPECT_EQ(heard, (std::vector<std::string>{"left:began", "left:moved", "left:moved", "left:ended"}));
    // The focused object gets the finger's real position, even at 470, far outside its box of 60
    // to 140.
    EXPECT_EQ(seenX, (std::vector<double>{100, 300, 470, 300}));
    // Focus ends with its touch.
    EXPECT_EQ(eng().touch().focus(3), nullptr);
    heard.clear();
    // The same id again, to show that nothing of the ended touch's focus is left and position
    // decides.
    fx.touch(engine::TouchPhase::Began, 300, 160, 3);
    EXPECT_EQ(heard, (std::vector<std::string>{"right:began"}));
}

TEST_F(TouchDispatchTest, FocusOnlyHoldsItsOwnTouchAndEndsWhenReleasedOrRemoved) {
    auto* left = rect("left", 100, 160, 80, 80);
    auto* right = rect("right", 300, 160, 80, 80);
    listen(left, true);
    listen(right, true);
    fx.touch(engine::TouchPhase::Began, 100, 160, 1);
    fx.touch(engine::TouchPhase::Began, 300, 160, 2);
    // Set between touches here, not from a listener: the focus takes effect from the next phase
    // on.
    eng().touch().setFocus(left, 1);
    fx.touch(engine::TouchPhase::Moved, 300, 160, 1);  // held by "left"
    fx.touch(engine::TouchPhase::Moved, 100, 160, 2);  // touch 2 is free: slides onto "left"
    // A null object gives up the focus of touch 1 while the finger is still down.
    eng().touch().setFocus(nullptr, 1);
    fx.touch(engine::TouchPhase::Moved, 301, 160, 1);  // released: goes by position again
    eng().touch().setFocus(right, 1);
    // Removing the object ends its focus at once; the check below comes before any further frame.
    right->removeSelf();
    EXPECT_EQ(eng().touch().focus(1), nullptr);
    // The finger is over left by now, so left hears the end by position.
    fx.touch(engine::TouchPhase::Ended, 100, 160, 1);  // the removed focus gets nothing
    EXPECT_EQ(heard, (std::vector<std::string>{"left:began", "right:began", "left:moved", "left:moved",
                                               "right:moved", "left:ended"}));
}

struct RemovalCase {
    const char* what;
    std::string remover;  // whose first listener does it
    std::string removes;  // an object's name, or "listener" for the remover's own listener
    // Who hears the start of the first and of the second touch, in order of delivery.
    std::vector<std::string> first, second;
};

// "top" over a group holding "middle" over "bottom"; nobody consumes. One listener changes
// the tree while the first touch is delivered; a second touch shows what is left.
TEST(TouchRemovalTest, ListenerChangingTheTreeDuringDispatch) {
    // What counts is whether the removed object's turn had come. Top removed by bottom has already
    // been served and stays in the first list, while middle removed by top never hears the touch.
    // Removing the group takes both of its children out of the same delivery.
    const std::vector<RemovalCase> cases = {
        {"removes itself", "top", "top", {"top", "middle", "bottom"}, {"middle", "bottom"}},
        {"removes the object below", "top", "middle", {"top", "bottom"}, {"top", "bottom"}},
        {"removes its sibling below", "middle", "bottom", {"top", "middle"}, {"top", "middle"}},
        {"removes an object above, already served",
         "bottom",
         "top",
         {"top", "middle", "bottom"},
         {"middle", "bottom"}},
        {"removes the group below", "top", "group", {"top"}, {"top"}},
        {"removes its own listener", "top", "listener", {"top", "middle", "bottom"}, {"middle", "bottom"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::NullEngineFixture fx;
        auto& tree = fx.engine().display();
        std::vector<std::string> got;
        std::map<std::string, DisplayObject*> byName;
        std::map<std::string, engine::Subscription> firstListener;
        auto* top = tree.newRect(nullptr, {.x = 240, .y = 160, .width = 50, .height = 50});
        auto* group = tree.newGroup();
        tree.stage().insert(*top);  // back on top of the group
        auto* middle = tree.newRect(group, {.x = 240, .y = 160, .width = 60, .height = 60});
        auto* bottom = tree.newRect(group, {.x = 240, .y = 160, .width = 70, .height = 70});
        // Made after middle and so above it until it is sent to the back of the group.
        bottom->toBack();
        byName = {{"top", top}, {"middle", middle}, {"bottom", bottom}, {"group", group}};
        for (auto& [name, o] : byName) o->name = name;
        // Taken before the touch, because the handle can be looked up after the object is freed
        // and the pointer cannot be used then. It stays empty in the listener case, where no
        // object goes.
        engine::ObjectId removedHandle =
            c.removes == "listener" ? engine::ObjectId{} : byName[c.removes]->handle();

        for (auto* o : {top, middle, bottom}) {
            // Added through the listener list to get a subscription that can be dropped later; the
            // second listener below stays for the object's life.
            firstListener[o->name] = o->touchListeners().add([&, o](const TouchEvent& e) {
                // Only starts are recorded, but the removal below is tried on every phase. Once
                // the object is gone the lookup finds nothing and the step does no more.
                if (e.phase == engine::TouchPhase::Began) got.push_back(o->name);
                if (o->name == c.remover) {
                    // Drops the subscription of the very listener that is running, which must
                    // still be able to finish and read its captures afterwards.
                    if (c.removes == "listener")
                        firstListener[o->name].reset();
                    else if (auto* victim = tree.find(removedHandle))
                        victim->removeSelf();
                }
                // Whatever was removed stays readable until the frame's fixed point.
                EXPECT_FALSE(o->name.empty());
                return false;
            });
            // A later listener of an object just removed hears nothing more.
            o->addTouchListener([&got, o](const TouchEvent&) {
                // Such an entry is in none of the expected lists, so a single late call fails the
                // comparison.
                if (o->isRemoved()) got.push_back(o->name + " after removal");
                return false;
            });
        }
        size_t liveBefore = tree.liveCount();
        fx.touch(engine::TouchPhase::Began, 240, 160);
        EXPECT_EQ(got, c.first);
        if (removedHandle) {
            // The touch helper has run the frame to its end by now, so the object is freed and its
            // handle finds nothing.
            EXPECT_EQ(tree.find(removedHandle), nullptr);
            EXPECT_LT(tree.liveCount(), liveBefore);  // freed by the end of the frame
        }
        // Ends the first touch before the list is cleared, so the next start is a touch of its
        // own.
        fx.touch(engine::TouchPhase::Ended, 240, 160);
        got.clear();
        fx.touch(engine::TouchPhase::Began, 240, 160);
        EXPECT_EQ(got, c.second);
    }
}

TEST_F(TouchDispatchTest, ObjectsWithoutAParentLieAboveEveryScene) {
    struct Plain : engine::Scene {
        void create(const nlohmann::json&) override {
            // Put in the scene's view, unlike the overlay, which has no parent. It covers 190 to
            // 290 and so lies under the whole of the overlay.
            auto* r = view()->tree().newRect(view(), {.x = 240, .y = 160, .width = 100, .height = 100});
            r->name = "in scene";
            r->addTouchListener([this](const TouchEvent& e) {
                log->push_back("in scene:" + engine::toString(e.phase));
                return true;
            });
        }
        std::vector<std::string>* log = nullptr;
    };
    eng().scenes().registerScene("plain", [this] {
        auto s = std::make_unique<Plain>();
        // Handed over by the factory, before the scene builds its object, whose listener writes
        // through this pointer.
        s->log = &heard;
        return s;
    });
    // Made before the scene exists, still on top of it.
    auto* overlay = rect("overlay", 240, 160, 20, 20);
    listen(overlay, true);
    eng().scenes().gotoScene("plain");
    // A frame is run first so that the scene's object exists when the touches come.
    fx.frame();
    fx.touch(engine::TouchPhase::Began, 240, 160);
    // 280 is past the overlay's edge at 250 but still on the scene's rect, which proves that the
    // rect is there and was only covered at 240.
    fx.touch(engine::TouchPhase::Began, 280, 160, 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"overlay:began", "in scene:began"}));
}

}  // namespace
