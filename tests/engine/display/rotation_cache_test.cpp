// The software renderer's turned copies: a turned image drawn from its copy looks as SDL's own
// turned draw does, and copies go with their texture, with its old pixels, and past the budget.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include "engine/platform/sdl/sdl_render_backend.hpp"
#include "support/engine_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::BlendMode;
using engine::Color;

constexpr int kOutput = 160;

// A sprite that shows which way it is turned: a soft-edged disc, shaded across, with a dark
// notch at its top right.
engine::Bitmap sprite(int size) {
    engine::Bitmap b(size, size, engine::PixelLayout::Rgba);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0,
                   r = std::hypot(dx, dy) / (size / 2.0);
            double alpha = std::clamp((1.0 - r) * 6, 0.0, 1.0);
            bool notch = x > size * 3 / 5 && y < size * 2 / 5;
            uint8_t* p = b.row(y) + 4 * x;
            p[0] = static_cast<uint8_t>(notch ? 20 : 255 * x / size);
            p[1] = static_cast<uint8_t>(notch ? 20 : 255 * y / size);
            p[2] = static_cast<uint8_t>(notch ? 20 : 200);
            p[3] = static_cast<uint8_t>(alpha * 255);
        }
    return b;
}

// The corners of a w by h image centred on (cx, cy), turned clockwise by degrees.
void turnedQuad(engine::Vertex out[4], double cx, double cy, double w, double h, double degrees,
                Color color) {
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const double corner[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        out[i] = {static_cast<float>(cx + c * corner[i][0] - s * corner[i][1]),
                  static_cast<float>(cy + s * corner[i][0] + c * corner[i][1]), color, uv[i][0], uv[i][1]};
}

// A frame read back as RGBA bytes.
std::vector<uint8_t> pixelsOf(engine::SdlRenderBackend& backend, const fs::path& file) {
    std::vector<uint8_t> out;
    if (!backend.savePng(file)) return out;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return out;
    for (int y = 0; y < rgba->h; ++y) {
        auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        out.insert(out.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return out;
}

// The share of the pixels of one 80 by 80 cell of frame a (over the image's own area) that
// frame b has nowhere within a pixel of them: nearest sampling may give a pixel its
// neighbour's colour, but nothing moves further and no colour is one the other has not.
double unmatched(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int cellX, int cellY,
                 double imagePixels) {
    long missing = 0;
    for (int y = cellY + 1; y < cellY + 79; ++y)
        for (int x = cellX + 1; x < cellX + 79; ++x) {
            const size_t i = static_cast<size_t>((y * kOutput + x) * 4);
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const size_t j = static_cast<size_t>(((y + dy) * kOutput + x + dx) * 4);
                    int sum = 0;
                    for (size_t k = 0; k < 3; ++k) sum += std::abs(a[i + k] - b[j + k]);
                    found = sum <= 24;
                }
            missing += !found;
        }
    return static_cast<double>(missing) / imagePixels;
}

class RotationCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_log.setHook([this](engine::LogLevel level, std::string_view, std::string_view message) {
            if (level <= engine::LogLevel::Warning) warnings.emplace_back(message);
        });
        backend = engine::SdlRenderBackend::createSoftware(kOutput, kOutput, m_log);
        ASSERT_TRUE(backend);
        // The copies serve a software renderer that turns textures through SDL (a window's);
        // headless, our own loops turn them without copies.
        backend->setOwnPixelLoops(false);
    }

    // One frame of the image at each angle, on a coloured ground, read back.
    std::vector<uint8_t> frame(const engine::Texture& tex, const std::vector<double>& angles, double size,
                               BlendMode blend, Color color = {1, 1, 1, 1}) {
        backend->beginFrame({0.2f, 0.3f, 0.4f, 1});
        for (size_t i = 0; i < angles.size(); ++i) {
            engine::Vertex q[4];
            turnedQuad(q, 40.3 + 80 * static_cast<double>(i % 2), 40.6 + 80 * static_cast<double>(i / 2 % 2),
                       size, size, angles[i], color);
            backend->drawQuad(tex.id(), q, blend);
        }
        backend->endFrame();
        return pixelsOf(*backend, m_dir.path() / ("frame" + std::to_string(m_frames++) + ".png"));
    }

    std::unique_ptr<engine::SdlRenderBackend> backend;
    std::vector<std::string> warnings;

  private:
    engine::Log m_log;
    testing_support::TempDir m_dir;
    int m_frames = 0;
};

// Drawn from copies (kept from the second frame on), turned images look as SDL's own turned
// draw does: on a whole degree and between, normal and added, shaded and faded.
TEST_F(RotationCacheTest, CopiesLookLikeSdlsOwnTurnedDraw) {
    struct Case {
        const char* what;
        std::vector<double> angles;
        double size;
        BlendMode blend;
        Color color;
    };
    const Case cases[] = {
        {"whole degrees", {30, -135, 90, 260}, 48, BlendMode::Normal, {1, 1, 1, 1}},
        {"between degrees", {47.3, 200.6, -0.4, 359.45}, 48, BlendMode::Normal, {1, 1, 1, 1}},
        {"added, shaded and faded", {12, 77.7, 160, 300.2}, 40, BlendMode::Add, {1, 0.5f, 0.8f, 0.6f}},
        {"stretched from a larger texture", {33, 145, 222, 318}, 28, BlendMode::Normal, {1, 1, 1, 1}},
    };
    engine::Texture tex = backend->createTexture(sprite(64));
    ASSERT_TRUE(tex);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend->setRotationCacheBudget(0);
        const std::vector<uint8_t> direct = frame(tex, c.angles, c.size, c.blend, c.color);
        backend->setRotationCacheBudget(engine::SdlRotationCache::kDefaultBudget);
        frame(tex, c.angles, c.size, c.blend, c.color);  // first sight: drawn directly
        const std::vector<uint8_t> copied = frame(tex, c.angles, c.size, c.blend, c.color);
        EXPECT_EQ(backend->rotationCopyCount(), c.angles.size()) << "every image drawn from its copy";
        ASSERT_EQ(direct.size(), copied.size());
        ASSERT_FALSE(direct.empty());
        // SDL's rotation rounds its own way, so a pixel may take its neighbour's colour; the
        // copy is placed on the true centre, where SDL's may be a pixel off.
        for (size_t i = 0; i < c.angles.size(); ++i) {
            SCOPED_TRACE("angle " + std::to_string(c.angles[i]));
            const int x = 80 * static_cast<int>(i % 2), y = 80 * static_cast<int>(i / 2 % 2);
            EXPECT_LT(unmatched(direct, copied, x, y, c.size * c.size), 0.02) << "SDL's pixels, in the copy";
            EXPECT_LT(unmatched(copied, direct, x, y, c.size * c.size), 0.02)
                << "the copy's pixels, in SDL's";
        }
    }
    EXPECT_TRUE(warnings.empty());
}

// A texture's copies go when it is released, and when its pixels change (the next turned
// draw shows the new ones); what the others hold stays. Copies are not owned textures.
TEST_F(RotationCacheTest, CopiesGoWithTheirTextureAndItsOldPixels) {
    engine::Texture a = backend->createTexture(sprite(32));
    engine::Texture b = backend->createTexture(sprite(48));
    engine::Texture canvas = backend->createStreamingTexture(32, 32, engine::PixelLayout::Rgba);
    std::vector<uint8_t> red(32 * 32 * 4), blue(32 * 32 * 4);
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255, red[i + 3] = 255;
        blue[i + 2] = 255, blue[i + 3] = 255;
    }
    backend->updateTexture(canvas, {0, 0, 32, 32}, red.data(), 32 * 4);
    const size_t live = backend->liveTextureCount();
    for (int i = 0; i < 2; ++i) {
        frame(a, {30, 60}, 32, BlendMode::Normal);
        frame(b, {30}, 32, BlendMode::Normal);
        frame(canvas, {45}, 32, BlendMode::Normal);
    }
    ASSERT_EQ(backend->rotationCopyCount(), 4u);
    EXPECT_EQ(backend->liveTextureCount(), live);
    const size_t held = backend->rotationCacheBytes();

    a.reset();
    EXPECT_EQ(backend->rotationCopyCount(), 2u);
    EXPECT_LT(backend->rotationCacheBytes(), held);
    EXPECT_EQ(backend->liveTextureCount(), live - 1);

    backend->updateTexture(canvas, {0, 0, 32, 32}, blue.data(), 32 * 4);
    EXPECT_EQ(backend->rotationCopyCount(), 1u) << "the canvas's copy showed its old pixels";
    frame(canvas, {45}, 32, BlendMode::Normal);
    std::vector<uint8_t> shot = frame(canvas, {45}, 32, BlendMode::Normal);
    EXPECT_EQ(backend->rotationCopyCount(), 2u);
    ASSERT_FALSE(shot.empty());
    const size_t centre = (40 * kOutput + 40) * 4;
    EXPECT_EQ(shot[centre], 0);
    EXPECT_EQ(shot[centre + 2], 255);

    b.reset();
    canvas.reset();
    EXPECT_EQ(backend->rotationCopyCount(), 0u);
    EXPECT_EQ(backend->rotationCacheBytes(), 0u);
}

// The copies never hold more than the budget: the least recently drawn go first, and a
// budget of nothing frees them all.
TEST_F(RotationCacheTest, CopiesStayWithinTheBudget) {
    engine::Texture tex = backend->createTexture(sprite(48));
    const size_t budget = 48 * 1024;
    backend->setRotationCacheBudget(budget);
    for (int angle = 1; angle <= 40; ++angle)
        for (int i = 0; i < 2; ++i) frame(tex, {static_cast<double>(angle) * 7}, 48, BlendMode::Normal);
    EXPECT_GT(backend->rotationCopyCount(), 2u);
    EXPECT_LT(backend->rotationCopyCount(), 40u);
    EXPECT_LE(backend->rotationCacheBytes(), budget);
    const size_t before = backend->rotationCopyCount();
    frame(tex, {280}, 48, BlendMode::Normal);  // the last angle drawn: still kept
    EXPECT_EQ(backend->rotationCopyCount(), before);

    backend->setRotationCacheBudget(0);
    EXPECT_EQ(backend->rotationCopyCount(), 0u);
    EXPECT_EQ(backend->rotationCacheBytes(), 0u);
}

}  // namespace
