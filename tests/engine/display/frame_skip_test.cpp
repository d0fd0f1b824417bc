// A frame in which nothing drawn changed is neither drawn nor presented, while timers still run
// on time; any change to what is drawn (a property, an animation's step, a canvas's pixels, a
// new texture, the output's size) draws the next frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/display/canvas_object.hpp"
#include "engine/display/rect_object.hpp"
#include "engine/scene/scope.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::BaseDir;
using engine::BlendMode;

struct Scene {
    engine::RectObject* rect = nullptr;
    engine::CanvasObject* canvas = nullptr;
};

struct ChangeCase {
    const char* name;
    std::function<void(engine::Engine&, Scene&)> change;
};

TEST(FrameSkip, OnlyAFrameThatChangedIsDrawn) {
    const ChangeCase cases[] = {
        {"moved", [](engine::Engine&, Scene& s) { s.rect->x += 1; }},
        {"recoloured",
         [](engine::Engine&, Scene& s) {
             s.rect->fill = {0, 1, 0, 1};
         }},
        {"faded", [](engine::Engine&, Scene& s) { s.rect->alpha = 0.5; }},
        {"hidden", [](engine::Engine&, Scene& s) { s.rect->isVisible = false; }},
        {"turned", [](engine::Engine&, Scene& s) { s.rect->rotation = 10; }},
        {"added", [](engine::Engine& e, Scene&) { e.display().newRect(nullptr, {.width = 5, .height = 5}); }},
        {"removed", [](engine::Engine&, Scene& s) { s.rect->removeSelf(); }},
        {"canvas pixels",
         [](engine::Engine&, Scene& s) {
             ASSERT_TRUE(s.canvas->stampImage("Resource/Images/Extra/brush.png", BaseDir::Resource, 0, 0,
                                              BlendMode::Normal));
         }},
        {"output resized",
         [](engine::Engine& e, Scene&) {
             e.inject(engine::ResizeEvent{500, 300});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::EngineFixture fx(
            {.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = true});
        auto& e = fx.engine();
        Scene s;
        s.rect = e.display().newRect(nullptr,
                                     {.x = 100, .y = 100, .width = 50, .height = 40, .fill = {1, 0, 0, 1}});
        s.canvas = e.display().newCanvas(nullptr, 100, 100);
        fx.frame();
        EXPECT_EQ(e.drawnFrameCount(), 1) << "the first frame is drawn";
        for (int i = 0; i < 5; ++i) fx.frame();
        EXPECT_EQ(e.drawnFrameCount(), 1) << "frames that show the same were drawn";
        EXPECT_EQ(e.skippedFrameCount(), 5);

        c.change(e, s);
        fx.frame();
        EXPECT_EQ(e.drawnFrameCount(), 2) << "the change was not drawn";
        fx.frame();
        fx.frame();
        EXPECT_EQ(e.drawnFrameCount(), 2) << "the frames after the change drew again";
    }
}

TEST(FrameSkip, TimersRunAndAnimationsDrawWhileTheRestStandsStill) {
    testing_support::EngineFixture fx({.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = true});
    auto& e = fx.engine();
    auto* rect = e.display().newRect(nullptr, {.width = 50, .height = 40});
    engine::Scope scope(e);
    std::vector<double> fired;
    scope.performWithDelay(200, [&] { fired.push_back(fx.clock().nowMs()); });
    fx.advance(400);
    ASSERT_EQ(fired.size(), 1u) << "a timer did not run while nothing was drawn";
    EXPECT_NEAR(fired[0], 200, e.frameMs());
    EXPECT_EQ(e.drawnFrameCount(), 1);

    // Each step of a moving object is a new picture, and once it stops the frames stop too.
    const int before = e.drawnFrameCount();
    e.transitionTo(*rect, {.time = 300, .x = 200});
    fx.advance(300);
    const int moving = e.drawnFrameCount() - before;
    EXPECT_GE(moving, 8) << "an animation of 9 frames was drawn " << moving << " times";
    fx.advance(300);
    EXPECT_LE(e.drawnFrameCount() - before, moving + 1) << "frames after the animation ended were drawn";
}

}  // namespace
