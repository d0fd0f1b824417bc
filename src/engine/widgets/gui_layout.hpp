// The GUI kit's automatic flow layout: items go left to right in lines as wide as the content
// box; an item starts a new line when it asks to (a line break) or when it no longer fits the
// line it would join. Each line is centred across the box and its items on the line's middle;
// lines are `spacing` apart, as are the items of a line. An item wider than the box is made as
// wide as the box. A pure function, so the rule is tested without a display.
#pragma once

#include <vector>

#include "engine/core/geometry.hpp"

namespace engine {

struct FlowItem {
    double width = 0, height = 0;
    bool newLine = false;
};

struct FlowResult {
    std::vector<Rect> rects;  // one per item, top-left in the content box
    double height = 0;        // of all lines together
    int lines = 0;
};

FlowResult flowLayout(const std::vector<FlowItem>& items, double contentWidth, double spacing);

}  // namespace engine
