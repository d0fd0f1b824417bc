// The desktop window on SDL's dummy video driver (no display needed): resizing the window leaves
// the game's screen as it was and sends the game no resize, a click through the resized window
// lands on the screen pixel shown under it, and the window's screenshot is the screen's picture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "engine/platform/sdl/sdl_platform.hpp"
#include "support/engine_fixture.hpp"

namespace {

struct Dummy {
    Dummy() { SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy"); }
};

std::vector<engine::PlatformEvent> poll(engine::SdlPlatform& p) {
    std::vector<engine::PlatformEvent> out;
    p.pollEvents(out);
    return out;
}

void click(engine::SdlPlatform& p, int x, int y, Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(p.sdlWindow());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

TEST(SdlWindowPlatform, AResizedWindowKeepsTheScreenAndMapsClicksThroughTheFit) {
    Dummy dummy;
    engine::Log log;
    auto p = engine::SdlPlatform::create("window", 640, 360, log);
    ASSERT_TRUE(p) << SDL_GetError();
    ASSERT_EQ(p->renderer().outputWidth(), 640);
    ASSERT_EQ(p->renderer().outputHeight(), 360);
    (void)poll(*p);

    struct Case {
        int width, height;
        int clickX, clickY;       // in the window
        double screenX, screenY;  // where that is on the 640x360 screen
    };
    // 640x360 fills 1200x500 at 889x500 from x 155; 500x800 at 500x281 from y 259.
    const Case cases[] = {
        {1200, 500, 600, 250, 320, 180},
        {1200, 500, 155, 0, 0, 0},
        {500, 800, 250, 259 + 281, 320, 360},
        {900, 900, 0, 450, 0, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        SDL_SetWindowSize(p->sdlWindow(), c.width, c.height);
        int w = 0, h = 0;
        SDL_GetWindowSize(p->sdlWindow(), &w, &h);
        ASSERT_EQ(w, c.width) << "the dummy driver did not resize the window";
        for (const auto& e : poll(*p))
            EXPECT_FALSE(std::holds_alternative<engine::ResizeEvent>(e))
                << "the window's resize reached the game";
        EXPECT_EQ(p->renderer().outputWidth(), 640);
        EXPECT_EQ(p->renderer().outputHeight(), 360);

        click(*p, c.clickX, c.clickY, SDL_MOUSEBUTTONDOWN);
        click(*p, c.clickX, c.clickY, SDL_MOUSEBUTTONUP);
        auto events = poll(*p);
        ASSERT_EQ(events.size(), 2u);
        for (const auto& e : events) {
            const auto* t = std::get_if<engine::TouchInput>(&e);
            ASSERT_TRUE(t);
            EXPECT_NEAR(t->x, c.screenX, 1);
            EXPECT_NEAR(t->y, c.screenY, 1);
        }
    }
}

TEST(SdlWindowPlatform, TheWindowsScreenshotIsTheScreenAtAnyWindowSize) {
    Dummy dummy;
    testing_support::TempDir dir;
    engine::Log log;
    auto p = engine::SdlPlatform::create("window", 640, 360, log);
    ASSERT_TRUE(p) << SDL_GetError();
    SDL_SetWindowSize(p->sdlWindow(), 500, 800);
    (void)poll(*p);
    auto& r = p->renderer();
    // A frame drawn, then one asked for a screenshot: the frame after it writes it.
    const engine::Color red{1, 0, 0, 1};
    const engine::Vertex quad[4] = {{0, 0, red}, {320, 0, red}, {320, 360, red}, {0, 360, red}};
    for (int frame = 0; frame < 2; ++frame) {
        if (frame == 1) {
            ASSERT_TRUE(r.savePng(dir.path() / "shot.png"));
        }
        r.beginFrame({0, 0, 1, 1});
        r.drawQuad(0, quad, engine::BlendMode::Normal);
        r.endFrame();
    }
    SDL_Surface* s = IMG_Load((dir.path() / "shot.png").c_str());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 640);
    EXPECT_EQ(s->h, 360);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    auto at = [&](int x, int y) {
        return static_cast<const Uint32*>(rgba->pixels)[y * rgba->pitch / 4 + x] & 0xffffff;
    };
    EXPECT_EQ(at(10, 180), 0xff0000u) << "left half";
    EXPECT_EQ(at(630, 180), 0x0000ffu) << "right half";
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
}

}  // namespace
