// The one press rule every button kind goes through: each row is a rule and a touch's phases
// (with whether the finger is on the button), and what the rule makes of each phase.
#include "engine/input/press_rule.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/display/rect_object.hpp"
#include "engine/input/events.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::PressRule;
using engine::TouchPhase;

// Whether the finger is on the button is part of the row, so {Began} means on it and {Moved,
// false} means slid off. The button's place on the stage plays no part.
struct Phase {
    TouchPhase phase;
    bool onIt = true;
};

struct PressCase {
    const char* what;
    PressRule rule;
    std::vector<Phase> touch;
    // Per phase: "b" began, "r" released, "p" pressed, "t" taken, "-" nothing.
    std::vector<std::string> steps;
    bool focusAtEnd = false;
};

// The letters come in a fixed order, whatever happened first, so a press under focus always reads
// "rpt": released, pressed and taken in one step.
std::string text(const engine::PressStep& s) {
    std::string out;
    if (s.began) out += 'b';
    if (s.released) out += 'r';
    if (s.pressed) out += 'p';
    if (s.taken) out += 't';
    return out.empty() ? "-" : out;
}

TEST(PressRuleTest, EachRuleSaysWhatEveryPhaseMeans) {
    using enum TouchPhase;
    // The default rule: it takes the focus, lets go on sliding off and can press again. The rules
    // below name only the fields in which they differ from it.
    const PressRule focus{};
    const PressRule latched{.latch = true};
    const PressRule held{.slideOff = false};
    const PressRule anyEnd{.focus = false};
    const PressRule endOnly{.focus = false, .take = PressRule::Take::Press};
    const PressRule passThrough{.focus = false, .take = PressRule::Take::None};
    const std::vector<PressCase> cases = {
        {"focus: a touch that ends on the button presses it",
         focus,
         {{Began}, {Moved}, {Ended}},
         {"bt", "t", "rpt"}},
        {"focus: sliding off lets go; coming back does not press",
         focus,
         {{Began}, {Moved, false}, {Moved}, {Ended}},
         {"bt", "rt", "-", "-"}},
        {"focus: an end off the button still presses when it never slid",
         focus,
         {{Began}, {Ended, false}},
         {"bt", "rpt"}},
        {"focus: a cancel lets go without a press", focus, {{Began}, {Cancelled}}, {"bt", "rt"}},
        {"focus: a touch that began elsewhere is not the button's", focus, {{Moved}, {Ended}}, {"-", "-"}},
        {"focus: the focus is held until the end", focus, {{Began}, {Moved}}, {"bt", "t"}, true},
        {"latch: a second touch presses no more",
         latched,
         {{Began}, {Ended}, {Began}, {Ended}},
         {"bt", "rpt", "bt", "rt"}},
        {"held: sliding off keeps the touch until it ends",
         held,
         {{Began}, {Moved, false}, {Ended, false}},
         {"bt", "t", "rpt"}},
        {"held: a cancel releases", held, {{Began}, {Cancelled}}, {"bt", "rt"}},
        {"no focus: any end presses and every phase is taken",
         anyEnd,
         {{Moved}, {Ended}, {Ended}},
         {"t", "pt", "pt"}},
        {"no focus, latched: once",
         PressRule{.focus = false, .latch = true},
         {{Ended}, {Ended}},
         {"pt", "t"}},
        {"no focus: only the press is taken", endOnly, {{Began}, {Moved}, {Ended}}, {"-", "-", "pt"}},
        {"no focus: nothing is taken", passThrough, {{Began}, {Ended}, {Cancelled}}, {"-", "p", "-"}},
    };
    for (const PressCase& c : cases) {
        // A new engine and state for each row, so that no focus or latch is carried over from the
        // row before.
        testing_support::NullEngineFixture fx;
        engine::RectObject* button = fx.engine().display().newRect(nullptr, {.width = 10, .height = 10});
        // Kept across the phases of a row, because a step depends on the earlier ones. With the
        // latch, the second touch still begins ("bt") but its end gives "rt" without the "p", as
        // the first press is remembered here.
        engine::PressState state;
        std::vector<std::string> got;
        for (const Phase& p : c.touch) {
            const engine::TouchEvent e{.phase = p.phase, .id = 7, .target = button};
            // The event is made by hand and goes straight to the rule, not through the
            // dispatcher's delivery. Any focus gone at the end of a row was therefore given back
            // by the rule itself.
            got.push_back(text(engine::pressStep(e, state, c.rule, p.onIt, fx.engine().touch(), *button)));
        }
        EXPECT_EQ(got, c.steps) << c.what;
        EXPECT_EQ(state.isFocus, c.focusAtEnd) << c.what;
        // The button's own flag and the dispatcher's record for touch 7 must agree; either one
        // left behind would keep the touch held or lost.
        EXPECT_EQ(fx.engine().touch().focus(7) == button, c.focusAtEnd) << c.what;
    }
}

}  // namespace
