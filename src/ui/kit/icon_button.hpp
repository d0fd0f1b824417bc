// An icon button of the UI kit: a group whose origin is the button's centre, holding (lowest
// first) a drop shadow, a background, a star shadow and the icon, each stretched to the size
// the button was made with. Ui::createIconButton makes it and gives it its press rule; the
// parent group owns it like any display object, and the layer pointers live as long as it.
#pragma once

#include <functional>

#include "engine/display/display_object.hpp"
#include "engine/display/image_object.hpp"

namespace ui {

using PressHandler = std::function<void(const engine::TouchEvent&)>;

class IconButton : public engine::Group {
  public:
    explicit IconButton(engine::DisplayTree& tree) : Group(tree) {}

    // The button itself, for callers that hold it as a plain group.
    engine::Group* const group = this;
    // Each null when the button has no such layer (or its picture did not load).
    engine::ImageObject* bgShadow = nullptr;
    engine::ImageObject* bg = nullptr;
    engine::ImageObject* starShadow = nullptr;
    engine::ImageObject* fg = nullptr;
    PressHandler callback;
    // Set by a latching press; nothing clears it, so such a button fires once in its life.
    bool pressed = false;
    // While the button holds the touch focus.
    bool isFocus = false;
    bool silent = false;
    bool latch = true;
};

}  // namespace ui
