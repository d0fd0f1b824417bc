// The image cache under its byte budget, on the headless renderer: a new file pushes out the
// least recently drawn textures, never itself; what was pushed out is loaded again when it is
// drawn, through the same Ref; a release still lets go of everything not kept.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include "engine/display/image_cache.hpp"
#include "engine/platform/sdl/sdl_render_backend.hpp"
#include "support/engine_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// A side by side picture of one colour: side x side x 4 bytes as a texture.
fs::path writePicture(const fs::path& dir, const std::string& name, int side, uint8_t red) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    EXPECT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, red, 10, 20, 255));
    const fs::path file = dir / name;
    EXPECT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
    SDL_FreeSurface(s);
    return file;
}

class ImageCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        backend = engine::SdlRenderBackend::createSoftware(64, 64, m_log);
        ASSERT_TRUE(backend);
        for (int i = 0; i < 4; ++i)
            files.push_back(writePicture(m_dir.path(), "p" + std::to_string(i) + ".png", 100,
                                         static_cast<uint8_t>(50 * i)));
    }
    engine::Log m_log;
    testing_support::TempDir m_dir;
    std::unique_ptr<engine::SdlRenderBackend> backend;
    std::vector<fs::path> files;
};

constexpr size_t kPicture = 100 * 100 * 4;

TEST_F(ImageCacheTest, TheLeastRecentlyDrawnGoFirstAndComeBackWhenDrawn) {
    engine::ImageCache cache(backend.get(), 2 * kPicture + kPicture / 2);
    const size_t before = backend->liveTextureCount();
    auto a = cache.acquire(files[0]), b = cache.acquire(files[1]);
    ASSERT_TRUE(a && b);
    ASSERT_NE(cache.texture(*a), nullptr);  // a drawn after b: b is the older
    auto c = cache.acquire(files[2]);
    ASSERT_TRUE(c);
    EXPECT_EQ(backend->liveTextureCount(), before + 2);
    EXPECT_LE(cache.bytes(), 2 * kPicture + kPicture / 2);
    EXPECT_EQ(cache.loadCount(), 3u);
    EXPECT_EQ(cache.size(), 3u) << "the Refs all stay good";

    // b is loaded again when drawn, through the same Ref, with its own pixels' size.
    const engine::Texture* tb = cache.texture(*b);
    ASSERT_NE(tb, nullptr);
    EXPECT_TRUE(*tb);
    EXPECT_EQ(tb->width(), 100);
    EXPECT_EQ(cache.loadCount(), 4u);
    // Drawn again while held, nothing loads.
    (void)cache.texture(*a);
    (void)cache.texture(*c);
    EXPECT_EQ(cache.loadCount(), 4u);

    // A new file when all are recent: the least recently drawn (b, then a) go.
    (void)cache.texture(*c);
    auto d = cache.acquire(files[3]);
    ASSERT_TRUE(d);
    EXPECT_LE(cache.bytes(), 2 * kPicture + kPicture / 2);
    EXPECT_EQ(backend->liveTextureCount(), before + 2);
    EXPECT_EQ(cache.loadCount(), 5u);
    (void)cache.texture(*c);
    (void)cache.texture(*d);
    EXPECT_EQ(cache.loadCount(), 5u) << "c and d were the ones kept";

    cache.release();
    EXPECT_EQ(backend->liveTextureCount(), before);
    EXPECT_EQ(cache.bytes(), 0u);
}

TEST_F(ImageCacheTest, ANewFileStaysEvenAloneOverTheBudget) {
    engine::ImageCache cache(backend.get(), kPicture / 2);
    auto a = cache.acquire(files[0]);
    ASSERT_TRUE(a);
    auto b = cache.acquire(files[1]);
    ASSERT_TRUE(b);
    EXPECT_EQ(cache.bytes(), kPicture) << "only the newest is held";
    const engine::Texture* tb = cache.texture(*b);
    ASSERT_NE(tb, nullptr);
    EXPECT_TRUE(*tb);
    EXPECT_EQ(cache.loadCount(), 2u);
    // A file that went away while its texture was let go: no texture, no crash, logged once.
    fs::remove(files[0]);
    EXPECT_EQ(cache.texture(*a), nullptr);
    EXPECT_EQ(cache.texture(*a), nullptr);
}

}  // namespace
