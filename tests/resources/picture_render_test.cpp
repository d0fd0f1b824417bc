// Every pack's picture through the engine as the game shows it: the "@2x" file chosen at the
// device's content scale, placed at the picture's content size, with real pixels on screen.
// With SCRATCH_SHOT_DIR set, the frames are kept there as <folder>.png for looking at.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

#include "engine/display/image_object.hpp"
#include "game/content/scratch_config.hpp"
#include "support/engine_fixture.hpp"

namespace {

SDL_Color pixelAt(SDL_Surface* s, int x, int y) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    auto* p = static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
    SDL_Color c{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(rgba);
    return c;
}

TEST(PictureRender, EveryPackPictureDrawsAtItsContentSize) {
    // The simulator's landscape content area; the headless output is twice its size.
    testing_support::EngineFixture fx({.contentWidth = 569, .contentHeight = 320, .drawEveryFrame = false});
    auto& engine = fx.engine();
    const char* keep = std::getenv("SCRATCH_SHOT_DIR");
    std::filesystem::path dir = keep ? std::filesystem::path(keep) : fx.dataDir() / "shots";
    std::filesystem::create_directories(dir);
    const auto& image = game::ScratchConfig::colorImage;
    for (const auto& pack : game::ScratchConfig::packs()) {
        SCOPED_TRACE(pack.folder);
        auto* img = engine.display().newImage(nullptr, {.file = "Resource/" + pack.folder + "/" + image.name,
                                                        .width = double(image.width),
                                                        .height = double(image.height),
                                                        .x = 284.5,
                                                        .y = 160});
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->resolvedFile.filename(), "color@2x.jpg");
        EXPECT_DOUBLE_EQ(img->naturalWidth, image.width);
        EXPECT_DOUBLE_EQ(img->naturalHeight, image.height);

        auto shot = dir / (pack.folder + ".png");
        engine.draw();
        ASSERT_TRUE(engine.platform().renderer().savePng(shot));
        SDL_Surface* s = IMG_Load(shot.string().c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, 1138);
        // The picture is a little larger than the content area and covers the whole screen.
        for (auto [x, y] : {std::pair{s->w / 2, s->h / 2}, {2, 2}, {s->w - 3, s->h - 3}}) {
            SDL_Color c = pixelAt(s, x, y);
            EXPECT_GT(int(c.r) + c.g + c.b, 60) << x << "," << y;
        }
        SDL_FreeSurface(s);
        img->removeSelf();
        engine.display().collectGarbage();
    }
}

}  // namespace
