// Image sheets: frames cut from one file, one texture however many frames show, each frame image
// at its trimmed size and showing only its own part of the file; bad sheets refused with one line.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include "engine/display/display_tree.hpp"
#include "engine/display/image_object.hpp"
#include "engine/display/image_sheet.hpp"
#include "support/engine_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Rect;

// A PNG of w x h pixels: the left half red, the right half blue.
void writeHalves(const fs::path& file, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_Rect left{0, 0, w / 2, h}, right{w / 2, 0, w - w / 2, h};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
    SDL_FreeSurface(s);
}

class ImageSheetTest : public ::testing::Test {
  protected:
    ImageSheetTest() {
        fs::create_directories(m_res.path() / "sheets");
        writeHalves(m_res.path() / "sheets/halves.png", 40, 20);
        writeHalves(m_res.path() / "sheets/halves@2x.png", 80, 40);
        fs::create_directories(m_res.path() / "sheets");
        std::ofstream(m_res.path() / "sheets/garbage.png") << "not a picture";
        m_fx = std::make_unique<testing_support::EngineFixture>(
            engine::EngineConfig{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false},
            m_res.path());
    }
    engine::DisplayTree& tree() { return m_fx->engine().display(); }
    size_t warnings() const {
        size_t n = 0;
        for (const auto& l : m_fx->logLines()) n += l.level <= engine::LogLevel::Warning;
        return n;
    }
    // The colour drawn at a content point, read back from a screenshot (two pixels per unit).
    SDL_Color colourAt(double x, double y) {
        m_fx->engine().draw();
        fs::path shot = m_fx->dataDir() / "shot.png";
        EXPECT_TRUE(m_fx->engine().platform().renderer().savePng(shot));
        SDL_Surface* loaded = IMG_Load(shot.string().c_str());
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        auto* p = static_cast<const Uint8*>(s->pixels) + static_cast<int>(y * 2) * s->pitch +
                  static_cast<int>(x * 2) * 4;
        SDL_Color c{p[0], p[1], p[2], p[3]};
        SDL_FreeSurface(s);
        return c;
    }

    // Frame 1 the red half, frames 2 and 3 the same blue square (layouts share rectangles).
    const std::vector<Rect> kFrames{{0, 0, 20, 20}, {20, 5, 12, 10}, {20, 5, 12, 10}};

  private:
    testing_support::TempDir m_res;
    std::unique_ptr<testing_support::EngineFixture> m_fx;
};

TEST_F(ImageSheetTest, FramesShareOneTextureAndShowTheirOwnPartAtTheirTrimmedSize) {
    auto sheet = tree().newImageSheet({.file = "sheets/halves.png", .frames = kFrames});
    ASSERT_TRUE(sheet);
    // The sharp file is drawn (two pixels per unit here), but sizes stay in the base file's units.
    EXPECT_EQ(sheet->resolvedFile().filename(), "halves@2x.png");
    EXPECT_DOUBLE_EQ(sheet->contentWidth(), 40);
    EXPECT_DOUBLE_EQ(sheet->contentHeight(), 20);
    EXPECT_EQ(sheet->frameCount(), 3u);

    size_t before = tree().images().size();
    std::vector<engine::ImageObject*> images;
    for (int n = 1; n <= 3; ++n) images.push_back(tree().newImage(nullptr, *sheet, n));
    auto again = tree().newImageSheet({.file = "sheets/halves.png", .frames = kFrames});
    ASSERT_TRUE(again);
    images.push_back(tree().newImage(nullptr, *again, 1));
    EXPECT_EQ(tree().images().size(), before);  // the sheet's texture, loaded once
    for (auto* img : images) {
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->texture(), images[0]->texture());
    }
    EXPECT_EQ(images[1]->width, 12);
    EXPECT_EQ(images[1]->height, 10);
    EXPECT_EQ(images[1]->naturalWidth, 40);
    ASSERT_TRUE(images[2]->source);
    EXPECT_EQ(images[2]->source->x, 20);
    EXPECT_EQ(images[2]->source->y, 5);

    // Drawn, each shows only its own part of the sheet.
    images[0]->x = 100, images[0]->y = 100;
    images[1]->x = 200, images[1]->y = 100;
    images[1]->xScale = images[1]->yScale = 3;  // 36 x 30 around (200, 100)
    for (size_t i = 2; i < images.size(); ++i) images[i]->isVisible = false;
    SDL_Color red = colourAt(100 + 9, 100 - 9), blue = colourAt(200 - 17, 100 + 14),
              off = colourAt(200 + 19, 100);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.b, 0);
    EXPECT_EQ(blue.r, 0);
    EXPECT_EQ(blue.b, 255);
    EXPECT_EQ(off.b, 0);  // past the scaled frame: nothing drawn
}

TEST_F(ImageSheetTest, GivenContentSizeWinsAndAReleasedTextureIsLoadedAgain) {
    // A layout may state the size; the frames are then in its units (here half the file's).
    auto sheet = tree().newImageSheet(
        {.file = "sheets/halves.png", .frames = {{10, 0, 10, 10}}, .contentWidth = 20, .contentHeight = 10});
    ASSERT_TRUE(sheet);
    auto* img = tree().newImage(nullptr, *sheet, 1);
    ASSERT_NE(img, nullptr);
    img->x = 100, img->y = 100;
    EXPECT_EQ(colourAt(100, 100).b, 255);  // the right half of the file

    img->removeSelf();
    tree().releaseImageCache();
    EXPECT_EQ(tree().images().size(), 0u);
    auto* back = tree().newImage(nullptr, *sheet, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->texture(), nullptr);
    EXPECT_EQ(tree().images().size(), 1u);
}

TEST_F(ImageSheetTest, BadSheetsAndFrameNumbersAreRefusedWithOneLine) {
    struct Case {
        const char* what;
        engine::ImageSheetDef def;
    };
    const Case cases[] = {
        {"missing file", {.file = "sheets/none.png", .frames = kFrames}},
        {"file that does not decode", {.file = "sheets/garbage.png", .frames = kFrames}},
        {"no frames", {.file = "sheets/halves.png"}},
        {"frame past the right edge", {.file = "sheets/halves.png", .frames = {{30, 0, 11, 5}}}},
        {"frame past the bottom", {.file = "sheets/halves.png", .frames = {{0, 10, 5, 11}}}},
        {"frame left of the sheet", {.file = "sheets/halves.png", .frames = {{-1, 0, 5, 5}}}},
        {"empty frame", {.file = "sheets/halves.png", .frames = {{0, 0, 0, 5}}}},
        {"frame past a stated size",
         {.file = "sheets/halves.png", .frames = {{0, 0, 21, 5}}, .contentWidth = 20, .contentHeight = 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t before = warnings();
        EXPECT_FALSE(tree().newImageSheet(c.def));
        EXPECT_EQ(warnings(), before + 1);
    }

    auto sheet = tree().newImageSheet({.file = "sheets/halves.png", .frames = kFrames});
    ASSERT_TRUE(sheet);
    for (int n : {0, -1, 4}) {
        SCOPED_TRACE(n);
        size_t before = warnings();
        EXPECT_EQ(tree().newImage(nullptr, *sheet, n), nullptr);
        EXPECT_EQ(warnings(), before + 1);
    }
}

}  // namespace
