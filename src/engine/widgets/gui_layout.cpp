/*
 * Breaks a list of item sizes into centred lines in a single pass. Sizes are clamped and stored as
 * items arrive, but positions are written only when a line closes, because centring needs its full
 * width and height.
 */
#include "engine/widgets/gui_layout.hpp"

#include <algorithm>

namespace engine {

FlowResult flowLayout(const std::vector<FlowItem>& items, double contentWidth, double spacing) {
    FlowResult out;
    out.rects.resize(items.size());
    const double boxWidth = std::max(0.0, contentWidth);
    size_t lineStart = 0;
    double lineWidth = 0, lineHeight = 0, top = 0;
    // Centres the finished line [lineStart, end) and moves the top below it.
    auto closeLine = [&](size_t end) {
        if (end == lineStart) return;
        const double left = (boxWidth - lineWidth) / 2;
        double at = left;
        for (size_t i = lineStart; i < end; ++i) {
            Rect& r = out.rects[i];
            r.x = at;
            r.y = top + (lineHeight - r.height) / 2;
            at += r.width + spacing;
        }
        top += lineHeight + spacing;
        ++out.lines;
        lineStart = end;
        lineWidth = lineHeight = 0;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const double w = std::clamp(items[i].width, 0.0, boxWidth);
        const double h = std::max(0.0, items[i].height);
        const bool lineEmpty = i == lineStart;
        // With a box of 100 and spacing 8, widths 40, 40 and 30 give 88 for the first two; 88 + 8
        // + 30 = 126 no longer fits, so that line closes and starts at (100 - 88) / 2 = 6.
        if (!lineEmpty && (items[i].newLine || lineWidth + spacing + w > boxWidth)) closeLine(i);
        lineWidth += (i == lineStart ? 0 : spacing) + w;
        lineHeight = std::max(lineHeight, h);
        out.rects[i].width = w;
        out.rects[i].height = h;
    }
    closeLine(items.size());
    // Closing a line also adds the gap below it, so the last gap comes off: two lines of 20 leave
    // top at 56 and a height of 48.
    out.height = out.lines > 0 ? top - spacing : 0;
    return out;
}

}  // namespace engine
