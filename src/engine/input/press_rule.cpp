/*
 * Turns a button's touch event into a PressStep. The overload with a dispatcher runs the focus
 * protocol and passes rules without focus to the short one; in both, latchedPress decides whether
 * a press still counts.
 */
#include "engine/input/press_rule.hpp"

#include "engine/input/touch_dispatcher.hpp"

namespace engine {

namespace {

bool latchedPress(PressState& state, const PressRule& rule) {
    if (state.pressed) return false;
    if (rule.latch) state.pressed = true;
    return true;
}

}  // namespace

PressStep pressStep(const TouchEvent& event, PressState& state, const PressRule& rule) {
    PressStep step;
    const bool ended = event.phase == TouchPhase::Ended;
    step.pressed = ended && latchedPress(state, rule);
    step.taken = rule.take == PressRule::Take::Every || (rule.take == PressRule::Take::Press && ended);
    return step;
}

PressStep pressStep(const TouchEvent& event, PressState& state, const PressRule& rule, bool onIt,
                    TouchDispatcher& touch, DisplayObject& button) {
    if (!rule.focus) return pressStep(event, state, rule);
    PressStep step;
    if (event.phase == TouchPhase::Began) {
        touch.setFocus(&button, event.id);
        state.isFocus = true;
        step.began = step.taken = true;
        return step;
    }
    // Not ours: the objects below get it (a popup's overlay takes it there).
    if (!state.isFocus) return step;
    step.taken = true;
    const bool end = event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled;
    // With slideOff, a Moved event off the button is still taken and reports released, but the
    // Ended that follows finds isFocus false and is left to the objects below.
    if (end || (rule.slideOff && event.phase == TouchPhase::Moved && !onIt)) {
        touch.setFocus(nullptr, event.id);
        state.isFocus = false;
        step.released = true;
        // The phase is tested first, so a cancelled or slid-off touch does not set the latch.
        step.pressed = event.phase == TouchPhase::Ended && latchedPress(state, rule);
    }
    return step;
}

}  // namespace engine
