// One touch at a time on exclusive objects: the first finger holds and every other touch is
// ignored, all its phases, until it ends; objects that are not marked keep multi-touch.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/display/rect_object.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::TouchPhase;

// One touch event for the fixture. There is no y because the loop sends them all at 160, so x
// alone picks the object: 100 to 120 is meant for the key, 300 for "plain".
struct Step {
    TouchPhase phase;
    double x;
    int64_t id;
};

struct ExclusiveCase {
    // Goes into the failure trace, so a failing row is named by this text.
    const char* what;
    // Marks what it wants exclusive; may remove objects between steps through `between`.
    bool markGate;
    bool markPlain;
    std::vector<Step> steps;
    // The full expected log, one "name:phase:id" entry for each delivered touch. Order counts, and
    // an ignored touch must leave no entry.
    std::vector<std::string> heard;
    // Runs after the step of that index (-1: never).
    int removeGateAfter = -1;
};

// "gate" (a group holding the key "key") lies left, "plain" right; everyone consumes.
TEST(TouchExclusiveTest, FirstFingerHoldsAndOthersAreIgnoredUntilItEnds) {
    // In the row that removes the gate, step 0 puts finger 1 on the key and the gate then goes
    // away. Finger 2 at 300 is still ignored, the end of finger 1 has no listener left to log it,
    // and finger 3 reaches "plain". Hence the log holds only "key:began:1" and "plain:began:3".
    const std::vector<ExclusiveCase> cases = {
        {"a second finger on the gate is ignored, every phase of it",
         true,
         false,
         {{TouchPhase::Began, 100, 1},
          {TouchPhase::Began, 110, 2},
          {TouchPhase::Moved, 120, 2},
          {TouchPhase::Ended, 110, 2},
          {TouchPhase::Ended, 100, 1}},
         {"key:began:1", "key:ended:1"}},
        {"after the first finger is up, the next one is heard",
         true,
         false,
         {{TouchPhase::Began, 100, 1}, {TouchPhase::Ended, 100, 1}, {TouchPhase::Began, 100, 2}},
         {"key:began:1", "key:ended:1", "key:began:2"}},
        {"a finger beside a gate touch, elsewhere, is ignored too",
         true,
         false,
         {{TouchPhase::Began, 100, 1}, {TouchPhase::Began, 300, 2}, {TouchPhase::Ended, 300, 2}},
         {"key:began:1"}},
        {"a gate touch beside a finger already down elsewhere is ignored",
         true,
         false,
         {{TouchPhase::Began, 300, 1}, {TouchPhase::Began, 100, 2}, {TouchPhase::Ended, 100, 2}},
         {"plain:began:1"}},
        {"without a mark two fingers are both heard",
         false,
         false,
         {{TouchPhase::Began, 300, 1}, {TouchPhase::Began, 100, 2}, {TouchPhase::Ended, 100, 2}},
         {"plain:began:1", "key:began:2", "key:ended:2"}},
        {"a gate removed under its finger still holds until that finger is up",
         true,
         false,
         {{TouchPhase::Began, 100, 1},
          {TouchPhase::Began, 300, 2},
          {TouchPhase::Ended, 100, 1},
          {TouchPhase::Began, 300, 3}},
         {"key:began:1", "plain:began:3"},
         0},
        {"the mark on a leaf works as on a group",
         false,
         true,
         {{TouchPhase::Began, 300, 1}, {TouchPhase::Began, 100, 2}, {TouchPhase::Moved, 300, 1}},
         {"plain:began:1", "plain:moved:1"}},
    };
    // Several rows end with a finger still down, so each row gets its own engine; a shared one
    // would carry that hold into the next row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::NullEngineFixture fx;
        auto& display = fx.engine().display();
        std::vector<std::string> heard;
        auto listen = [&heard](engine::DisplayObject* obj) {
            obj->addTouchListener([&heard, obj](const engine::TouchEvent& e) {
                // The name is read when the event arrives, through the raw pointer, so this relies
                // on the listener running only while the object exists.
                heard.push_back(obj->name + ":" + engine::toString(e.phase) + ":" + std::to_string(e.id));
                return true;
            });
        };
        // The group gets no listener, so "gate" can't appear in the log. Its mark shows only
        // through what the key inside it hears.
        auto* gate = display.newGroup();
        gate->name = "gate";
        auto* key = display.newRect(gate, {.x = 100, .y = 160, .width = 80, .height = 80});
        key->name = "key";
        // Created without a parent group, so removing the gate leaves it on the display for later
        // steps.
        auto* plain = display.newRect(nullptr, {.x = 300, .y = 160, .width = 80, .height = 80});
        plain->name = "plain";
        listen(key);
        listen(plain);
        // Marks are set before the first step, so the hold is decided from the first finger on.
        if (c.markGate) fx.engine().touch().setExclusiveTouch(*gate);
        if (c.markPlain) fx.engine().touch().setExclusiveTouch(*plain);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            fx.touch(c.steps[i].phase, c.steps[i].x, 160, c.steps[i].id);
            // Removal follows the step's touch, so the finger is already down when the gate goes.
            // The cast keeps the comparison signed, and -1 then matches no index.
            if (static_cast<int>(i) == c.removeGateAfter) gate->removeSelf();
        }
        EXPECT_EQ(heard, c.heard);
    }
}

}  // namespace
