// What a press of a button is, for every kind of button in the app: the engine's GUI kit, the UI
// kit's icon buttons, the template's buttons and the list items of the screens. A button keeps a
// PressState and passes each of its touch events through pressStep, which says what the event
// means for it; the button then plays its click and calls its handler. The rule holds no
// callbacks and owns nothing; it changes only the state it is given and the touch focus.
//
// The kinds differ only in their PressRule:
// - focus: the touch must begin on the button, which holds the touch focus until the touch ends
//   or is cancelled (a touch that began elsewhere is not the button's); with slideOff, a finger
//   that slides off gives the focus up and that touch can no longer press;
// - without focus: any touch that ends on the button presses it;
// - latch: the first press sets `pressed`, and a pressed button presses no more;
// - take: which events the button takes from the objects below it (without focus).
#pragma once

#include <cstdint>

#include "engine/input/events.hpp"

namespace engine {

class DisplayObject;
class TouchDispatcher;

struct PressRule {
    enum class Take { Every, Press, None };
    bool focus = true;
    bool slideOff = true;  // with focus: sliding off lets go of the touch
    bool latch = false;
    Take take = Take::Every;  // without focus
};

struct PressState {
    bool isFocus = false;  // holds a touch that began on it
    bool pressed = false;  // latched by a press
};

struct PressStep {
    bool taken = false;     // the listener's answer: the event is the button's
    bool began = false;     // a touch began on it and it holds the focus now
    bool released = false;  // the touch it held ended, was cancelled or slid off
    bool pressed = false;   // a press: the button's handler runs
};

// onIt: whether the event's position is on the button (used only with focus and slideOff).
PressStep pressStep(const TouchEvent& event, PressState& state, const PressRule& rule, bool onIt,
                    TouchDispatcher& touch, DisplayObject& button);
// The same for a rule without focus, which needs neither the dispatcher nor the button.
PressStep pressStep(const TouchEvent& event, PressState& state, const PressRule& rule);

}  // namespace engine
