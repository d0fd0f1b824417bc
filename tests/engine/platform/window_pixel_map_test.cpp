// The desktop window's positions in the device screen's pixels: mouse positions come in window
// points, finger positions normalised over the window, and the window shows the screen scaled
// to fit, centred, with bars; a position maps back through the same fit.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/sdl/sdl_platform.hpp"

namespace {

struct MapCase {
    const char* name;
    engine::WindowPixelMap map;          // window points, window pixels, screen pixels
    engine::Point mouse, mouseScreen;    // window points -> screen pixels
    engine::Point finger, fingerScreen;  // 0..1 over the window -> screen pixels
};

TEST(WindowPixelMap, MouseAndFingersLandOnTheScreenPixelShownUnderThem) {
    const MapCase cases[] = {
        {"window of the screen's size",
         {1000, 500, 1000, 500, 1000, 500},
         {600, 250},
         {600, 250},
         {1, 1},
         {1000, 500}},
        // 1000x500 in 1200x500: full height, bars of 100 left and right.
        {"wider window", {1200, 500, 1200, 500, 1000, 500}, {100, 0}, {0, 0}, {0.5, 0.5}, {500, 250}},
        {"wider window, far corner",
         {1200, 500, 1200, 500, 1000, 500},
         {1100, 500},
         {1000, 500},
         {0, 0},
         {-100, 0}},
        {"wider window, in a bar",
         {1200, 500, 1200, 500, 1000, 500},
         {50, 250},
         {-50, 250},
         {1, 0},
         {1100, 0}},
        // 1000x500 in 500x800: half size, 500x250, bars of 275 above and below.
        {"taller window", {500, 800, 500, 800, 1000, 500}, {250, 400}, {500, 250}, {0, 275.0 / 800}, {0, 0}},
        // 1000x500 in a square 900: 900x450 at y 225.
        {"square window", {900, 900, 900, 900, 1000, 500}, {450, 675}, {500, 500}, {0.5, 0.25}, {500, 0}},
        // A high-density display: 600x400 points are 1200x800 pixels, the screen shows 1200x600
        // at y 100.
        {"two pixels a point",
         {600, 400, 1200, 800, 1000, 500},
         {300, 250},
         {500, 400.0 / 1.2},
         {0.5, 0.125},
         {500, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Point m = c.map.fromWindow(c.mouse.x, c.mouse.y);
        EXPECT_NEAR(m.x, c.mouseScreen.x, 1e-9);
        EXPECT_NEAR(m.y, c.mouseScreen.y, 1e-9);
        engine::Point f = c.map.fromNormalised(c.finger.x, c.finger.y);
        EXPECT_NEAR(f.x, c.fingerScreen.x, 1e-9);
        EXPECT_NEAR(f.y, c.fingerScreen.y, 1e-9);
    }
}

TEST(WindowPixelMap, AnEmptyWindowMapsToSomewhereFinite) {
    // Some systems report a minimised window as empty.
    engine::WindowPixelMap map{0, 0, 0, 0, 1138, 640};
    engine::Point p = map.fromWindow(10, 20);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

struct FitCase {
    int screenW, screenH, outW, outH;
    engine::ScreenFit fit;
};

TEST(ScreenFit, TheScreenFillsOneSideAndIsCentredOnTheOther) {
    const FitCase cases[] = {
        {1138, 640, 1138, 640, {0, 0, 1138, 640}},
        {1138, 640, 1200, 500, {155, 0, 889, 500}},  // 1138*500/640 = 889.06
        {1138, 640, 500, 800, {0, 259, 500, 281}},   // 640*500/1138 = 281.2
        {1138, 640, 900, 900, {0, 197, 900, 506}},   // 640*900/1138 = 506.2
        {640, 1138, 1200, 500, {459, 0, 281, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.screenW << "x" << c.screenH << " in " << c.outW << "x" << c.outH);
        auto f = engine::ScreenFit::of(c.screenW, c.screenH, c.outW, c.outH);
        EXPECT_EQ(f.x, c.fit.x);
        EXPECT_EQ(f.y, c.fit.y);
        EXPECT_EQ(f.width, c.fit.width);
        EXPECT_EQ(f.height, c.fit.height);
    }
}

}  // namespace
