// The desktop window's positions in renderer pixels: mouse positions come in window points,
// finger positions normalised over the window, and the engine letterboxes output pixels.
#include <gtest/gtest.h>

#include "engine/platform/sdl/sdl_platform.hpp"

namespace {

struct MapCase {
    const char* name;
    engine::WindowPixelMap map;
    engine::Point mouse, mousePixels;    // window points -> output pixels
    engine::Point finger, fingerPixels;  // 0..1 over the window -> output pixels
};

TEST(WindowPixelMap, MouseAndFingersBecomeOutputPixels) {
    const MapCase cases[] = {
        {"same size", {1200, 500, 1200, 500}, {600, 250}, {600, 250}, {0.5, 0.5}, {600, 250}},
        {"tall window", {800, 900, 800, 900}, {0, 899}, {0, 899}, {1, 1}, {800, 900}},
        // A high-density display: the window is measured in points, its renderer in pixels.
        {"two pixels a point", {600, 250, 1200, 500}, {300, 125}, {600, 250}, {0.25, 0.75}, {300, 375}},
        {"uneven ratios", {1000, 400, 1500, 1000}, {100, 100}, {150, 250}, {0.1, 0.5}, {150, 500}},
        // A window reported as empty (minimised on some systems) divides by nothing.
        {"empty window", {0, 0, 1138, 640}, {10, 20}, {11380, 12800}, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Point m = c.map.fromWindow(c.mouse.x, c.mouse.y);
        EXPECT_DOUBLE_EQ(m.x, c.mousePixels.x);
        EXPECT_DOUBLE_EQ(m.y, c.mousePixels.y);
        engine::Point f = c.map.fromNormalised(c.finger.x, c.finger.y);
        EXPECT_DOUBLE_EQ(f.x, c.fingerPixels.x);
        EXPECT_DOUBLE_EQ(f.y, c.fingerPixels.y);
    }
}

}  // namespace
