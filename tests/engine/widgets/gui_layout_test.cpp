// The GUI kit's flow layout: lines centred in the box, breaks asked for and breaks forced by
// the width, items too wide for the box, items of different heights on one line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/widgets/gui_layout.hpp"

namespace {

using engine::FlowItem;

struct FlowCase {
    const char* what;
    std::vector<FlowItem> items;
    double boxWidth;
    // x, y, width of each item; the total height; the number of lines.
    std::vector<std::vector<double>> expected;
    double height;
    int lines;
};

TEST(GuiFlowLayoutTest, FillsLinesLeftToRightAndCentresEach) {
    const double s = 10;  // spacing
    const std::vector<FlowCase> cases = {
        {"three fit on one line, centred",
         {{40, 20}, {40, 20}, {40, 20}},
         200,
         {{30, 0, 40}, {80, 0, 40}, {130, 0, 40}},
         20,
         1},
        {"a line break starts a new line",
         {{40, 20}, {40, 20, true}, {40, 20}},
         200,
         {{80, 0, 40}, {55, 30, 40}, {105, 30, 40}},
         50,
         2},
        {"what does not fit goes to the next line",
         {{90, 20}, {90, 20}, {90, 20}},
         200,
         {{5, 0, 90}, {105, 0, 90}, {55, 30, 90}},
         50,
         2},
        {"an exact fit stays on the line", {{95, 20}, {95, 20}}, 200, {{0, 0, 95}, {105, 0, 95}}, 20, 1},
        {"an item wider than the box is cut to it",
         {{500, 20}, {40, 20}},
         200,
         {{0, 0, 200}, {80, 30, 40}},
         50,
         2},
        {"a break on the first item makes no empty line", {{40, 20, true}}, 200, {{80, 0, 40}}, 20, 1},
        {"items sit on the middle of a taller line",
         {{40, 40}, {40, 20}},
         200,
         {{55, 0, 40}, {105, 10, 40}},
         40,
         1},
        {"nothing to lay out", {}, 200, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = engine::flowLayout(c.items, c.boxWidth, s);
        ASSERT_EQ(out.rects.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_DOUBLE_EQ(out.rects[i].x, c.expected[i][0]) << "item " << i;
            EXPECT_DOUBLE_EQ(out.rects[i].y, c.expected[i][1]) << "item " << i;
            EXPECT_DOUBLE_EQ(out.rects[i].width, c.expected[i][2]) << "item " << i;
        }
        EXPECT_DOUBLE_EQ(out.height, c.height);
        EXPECT_EQ(out.lines, c.lines);
    }
}

// The gate's keypad: nine keys, lines broken before 4 and 7, make a 3 by 3 grid.
TEST(GuiFlowLayoutTest, NineKeysWithTwoBreaksMakeAGrid) {
    std::vector<FlowItem> keys;
    for (int n = 1; n <= 9; ++n) keys.push_back({44, 44, n == 4 || n == 7});
    const auto out = engine::flowLayout(keys, 260, 8);
    ASSERT_EQ(out.lines, 3);
    for (int n = 0; n < 9; ++n) {
        EXPECT_DOUBLE_EQ(out.rects[n].x, out.rects[n % 3].x) << "key " << n + 1 << " column";
        EXPECT_DOUBLE_EQ(out.rects[n].y, (n / 3) * 52.0) << "key " << n + 1 << " line";
    }
    EXPECT_DOUBLE_EQ(out.height, 3 * 44 + 2 * 8);
}

}  // namespace
