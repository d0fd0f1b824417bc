// The headless output (pixman) against SDL's software renderer drawing the same calls with
// its textures smoothed: unscaled draws give the same pixels within a rounding unit or two;
// scaled and turned ones are filtered as SDL filters them, within filter rounding; a frame that
// mixes pixman with SDL's own draws keeps their order, on the surface and on a target of
// another size. And a scaled or turned picture's edges take values between their two sides,
// which nearest sampling never gives.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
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
using engine::IntRect;

constexpr int kOutputSize = 160;

// Three bands across, each shaded so that a pixel taken from its neighbour shows: opaque,
// half transparent and clear; the top rows are another colour, so a row off shows too.
engine::Bitmap regions(int w, int h) {
    engine::Bitmap b(w, h, engine::PixelLayout::Rgba);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.row(y) + 4 * x;
            const int band = 3 * x / w;
            p[0] = static_cast<uint8_t>(y < 3 ? 250 : 40 + 200 * x / w);
            p[1] = static_cast<uint8_t>(y < 3 ? 240 : 30 + 7 * (x % 8) + 13 * (y % 9));
            p[2] = static_cast<uint8_t>(200 - 150 * y / h);
            p[3] = static_cast<uint8_t>(band == 0 ? 255 : band == 1 ? 128 : 0);
        }
    return b;
}

// An opaque picture whose pixels all differ from their neighbours.
engine::Bitmap picture(int w, int h) {
    engine::Bitmap b(w, h, engine::PixelLayout::Rgba);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.row(y) + 4 * x;
            p[0] = static_cast<uint8_t>(x * 37 % 256), p[1] = static_cast<uint8_t>(y * 53 % 256);
            p[2] = static_cast<uint8_t>((x + y) * 11 % 256), p[3] = 255;
        }
    return b;
}

// One textured quad: a w by h box centred on (cx, cy), turned clockwise by degrees, showing
// the texture between (u0, v0) and (u1, v1).
struct Draw {
    const engine::Texture* texture;
    double cx, cy, w, h, degrees = 0;
    Color colour = {1, 1, 1, 1};
    BlendMode blend = BlendMode::Normal;
    std::optional<IntRect> clip = std::nullopt;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

void drawOne(engine::RenderBackend& backend, const Draw& d) {
    const double a = d.degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const double corner[4][2] = {
        {-d.w / 2, -d.h / 2}, {d.w / 2, -d.h / 2}, {d.w / 2, d.h / 2}, {-d.w / 2, d.h / 2}};
    const float uv[4][2] = {{d.u0, d.v0}, {d.u1, d.v0}, {d.u1, d.v1}, {d.u0, d.v1}};
    engine::Vertex q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = {static_cast<float>(d.cx + c * corner[i][0] - s * corner[i][1]),
                static_cast<float>(d.cy + s * corner[i][0] + c * corner[i][1]), d.colour, uv[i][0], uv[i][1]};
    if (d.clip) backend.setClip(d.clip);
    backend.drawQuad(d.texture ? d.texture->id() : 0, q, d.blend);
    if (d.clip) backend.setClip(std::nullopt);
}

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// The largest difference of one colour channel between two frames of the same size.
int largestDifference(const Frame& a, const Frame& b) {
    int most = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (i % 4 != 3) most = std::max(most, std::abs(a.rgba[i] - b.rgba[i]));
    return most;
}

// The mean difference of a colour channel between two frames of the same size.
double meanDifference(const Frame& a, const Frame& b) {
    long sum = 0, n = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (i % 4 != 3) sum += std::abs(a.rgba[i] - b.rgba[i]), ++n;
    return n ? static_cast<double>(sum) / static_cast<double>(n) : 0;
}

class HeadlessOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_log.setHook([this](engine::LogLevel level, std::string_view, std::string_view message) {
            if (level <= engine::LogLevel::Warning) warnings.emplace_back(message);
        });
        backend = engine::SdlRenderBackend::createSoftware(kOutputSize, kOutputSize, m_log);
        ASSERT_TRUE(backend);
        // SDL's turned draws are what pixman is held to, not the copies kept of them.
        backend->setRotationCacheBudget(0);
    }

    // One frame, by pixman or all by SDL, on a ground of two colours (the second an SDL
    // fill, so every frame mixes the two), read back.
    Frame frame(const std::vector<Draw>& draws, bool pixman) {
        backend->setOwnPixelLoops(pixman);
        backend->beginFrame({0.2f, 0.3f, 0.4f, 1});
        drawOne(*backend, {nullptr, 40, 80, 80, 160, 0, {0.9f, 0.8f, 0.1f, 1}});
        for (const Draw& d : draws) drawOne(*backend, d);
        backend->endFrame();
        return read();
    }

    Frame read() {
        Frame f;
        const fs::path file = m_dir.path() / ("frame" + std::to_string(m_frames++) + ".png");
        if (!backend->savePng(file)) return f;
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (!loaded) return f;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!rgba) return f;
        f.width = rgba->w, f.height = rgba->h;
        for (int y = 0; y < rgba->h; ++y) {
            auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
            f.rgba.insert(f.rgba.end(), row, row + rgba->w * 4);
        }
        SDL_FreeSurface(rgba);
        return f;
    }

    std::unique_ptr<engine::SdlRenderBackend> backend;
    std::vector<std::string> warnings;

  private:
    engine::Log m_log;
    testing_support::TempDir m_dir;
    int m_frames = 0;
};

// Upright, stretched or not, placed on or off the pixel grid, faded, tinted, added, cut by the
// output's edges or a clip: at its size, the pixels SDL draws within three units (SDL rounds
// down at each of its steps, pixman rounds once); stretched, filtered as SDL filters it, within
// a fraction of a unit on the mean.
TEST_F(HeadlessOutputTest, UprightDrawsGiveSdlsPixels) {
    engine::Texture bands = backend->createTexture(regions(60, 40));
    engine::Texture opaque = backend->createTexture(picture(64, 48));
    ASSERT_TRUE(bands && opaque);
    struct Case {
        const char* what;
        Draw draw;
        bool stretched = false;
    };
    const Case cases[] = {
        {"at its size, on whole pixels", {&bands, 50, 40, 60, 40}},
        {"at its size, off the pixel grid", {&bands, 50.4, 40.7, 60, 40}},
        {"enlarged", {&bands, 70, 60, 95, 67}, true},
        {"shrunk", {&bands, 70, 60, 37, 23}, true},
        {"a part of it",
         {&bands, 70, 60, 50, 50, 0, {1, 1, 1, 1}, BlendMode::Normal, {}, 0.25f, 0.1f, 0.75f, 0.9f},
         true},
        {"faded", {&bands, 50, 40, 60, 40, 0, {1, 1, 1, 0.45f}}},
        {"tinted and faded", {&bands, 50, 40, 60, 40, 0, {1, 0.5f, 0.8f, 0.7f}}},
        {"tinted, faded and enlarged", {&bands, 70, 60, 80, 50, 0, {1, 0.5f, 0.8f, 0.7f}}, true},
        {"added", {&bands, 50, 40, 60, 40, 0, {1, 1, 1, 0.6f}, BlendMode::Add}},
        {"opaque, copied", {&opaque, 50, 40, 64, 48}},
        {"opaque, enlarged", {&opaque, 80, 80, 150, 110}, true},
        {"opaque, faded", {&opaque, 80, 80, 64, 48, 0, {1, 1, 1, 0.5f}}},
        {"past the output's edges", {&bands, 10, 150, 95, 67}, true},
        {"inside a clip",
         {&bands, 70, 60, 60, 40, 0, {1, 1, 1, 0.8f}, BlendMode::Normal, IntRect{30, 30, 50, 40}}},
        {"stretched inside a clip",
         {&bands, 70, 60, 95, 67, 0, {1, 1, 1, 1}, BlendMode::Normal, IntRect{30, 30, 50, 40}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame sdl = frame({c.draw}, false), own = frame({c.draw}, true);
        ASSERT_FALSE(sdl.rgba.empty());
        ASSERT_EQ(sdl.rgba.size(), own.rgba.size());
        if (c.stretched)
            EXPECT_LT(meanDifference(sdl, own), 0.5);
        else
            EXPECT_LE(largestDifference(sdl, own), 3);
    }
    EXPECT_TRUE(warnings.empty());
}

// Turned and stretched (the reward picture's zoom and tilt, a spark's spin), faded, tinted
// and added: filtered as SDL filters it. SDL smooths twice (its stretch, then its turn), so it
// is a little softer: a few units on the mean over a picture whose every pixel differs from
// its neighbours, where a picture a pixel off would be tens.
TEST_F(HeadlessOutputTest, TurnedDrawsAreFilteredAsSdlFiltersThem) {
    engine::Texture bands = backend->createTexture(regions(60, 40));
    engine::Texture opaque = backend->createTexture(picture(120, 90));
    ASSERT_TRUE(bands && opaque);
    struct Case {
        const char* what;
        Draw draw;
    };
    const Case cases[] = {
        {"picture zoomed, tilted a little", {&opaque, 80, 80, 138, 103.5, 3}},
        {"picture zoomed, tilted back", {&opaque, 80.3, 79.6, 131, 98, -4.6}},
        {"past the output's edges", {&opaque, 80, 80, 190, 150, 5}},
        {"bands at a whole degree", {&bands, 80, 80, 69, 46, 30}},
        {"bands between degrees", {&bands, 80.5, 80.2, 69, 46, 135.4}},
        {"bands shrunk, upside down", {&bands, 80, 80, 33, 21, 181}},
        {"faded and tinted", {&bands, 80, 80, 90, 60, 260.4, {1, 0.6f, 0.9f, 0.55f}}},
        {"added", {&bands, 80, 80, 69, 46, -77, {1, 1, 1, 0.8f}, BlendMode::Add}},
        {"inside a clip",
         {&opaque, 80, 80, 138, 103.5, 4, {1, 1, 1, 1}, BlendMode::Normal, IntRect{40, 50, 70, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame sdl = frame({c.draw}, false), own = frame({c.draw}, true);
        ASSERT_FALSE(sdl.rgba.empty());
        ASSERT_EQ(sdl.rgba.size(), own.rgba.size());
        EXPECT_LT(meanDifference(sdl, own), 5);
        // Moved by a pixel and a half, the same draw is further off: the figure tells placement apart.
        Draw moved = c.draw;
        moved.cx += 1.5;
        moved.cy -= 1.5;
        EXPECT_GT(meanDifference(sdl, frame({moved}, true)), 1.5 * meanDifference(sdl, own));
    }
    EXPECT_TRUE(warnings.empty());
}

// A picture of a black half and a white half, as the reward shows it (zoomed and tilted) and
// as a chooser thumbnail (shrunk), drawn by pixman and by SDL (a window's software renderer
// draws the same way): across the black-white edge there are pixels in between, as bilinear
// filtering gives and nearest sampling never does.
TEST_F(HeadlessOutputTest, ScaledAndTurnedPicturesHaveSmoothEdges) {
    engine::Bitmap halves(120, 90, engine::PixelLayout::Rgba);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            uint8_t* p = halves.row(y) + 4 * x;
            p[0] = p[1] = p[2] = x < 60 ? 0 : 255;
            p[3] = 255;
        }
    engine::Texture picture = backend->createTexture(halves);
    ASSERT_TRUE(picture);
    struct Case {
        const char* what;
        Draw draw;
    };
    const Case cases[] = {
        {"the reward's zoom and tilt", {&picture, 80, 80, 138, 103.5, 3}},
        {"a thumbnail", {&picture, 80, 80, 45, 34}},
        {"a thumbnail a hair larger", {&picture, 80, 80, 135, 101}},
    };
    for (bool pixman : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (pixman ? ", pixman" : ", SDL"));
            const Frame f = frame({c.draw}, pixman);
            ASSERT_FALSE(f.rgba.empty());
            // Along the middle row, from well inside the black half to well inside the white.
            int between = 0;
            const int y = 80, x0 = 80 - static_cast<int>(c.draw.w / 4),
                      x1 = 80 + static_cast<int>(c.draw.w / 4);
            EXPECT_LT(f.at(x0, y)[0], 10);
            EXPECT_GT(f.at(x1, y)[0], 245);
            for (int x = x0; x <= x1; ++x) {
                const uint8_t* p = f.at(x, y);
                between += p[0] > 20 && p[0] < 235;
            }
            EXPECT_GE(between, 1);
        }
    }
    EXPECT_TRUE(warnings.empty());
}

// Headless, a texture's pixels are held once, by the output: SDL gets a copy only for a draw
// it does itself (here a sheared quad), and a new upload lets that copy go.
TEST_F(HeadlessOutputTest, TexturePixelsAreHeldOnce) {
    const size_t before = backend->texturePixelBytes();
    engine::Texture picture = backend->createTexture(regions(60, 40));
    engine::Texture canvas = backend->createStreamingTexture(32, 16, engine::PixelLayout::Bgra);
    ASSERT_TRUE(picture && canvas);
    EXPECT_EQ(backend->texturePixelBytes() - before, 60u * 40 * 4 + 32u * 16 * 4);
    EXPECT_EQ(backend->sdlCopyCount(), 0u);
    (void)frame({{&picture, 80, 80, 90, 60, 20}, {&canvas, 40, 40, 32, 16}}, true);
    EXPECT_EQ(backend->sdlCopyCount(), 0u) << "pixman drew them from its own pixels";

    const engine::Vertex sheared[4] = {{10, 10, {1, 1, 1, 1}, 0, 0},
                                       {50, 10, {1, 1, 1, 1}, 1, 0},
                                       {70, 30, {1, 1, 1, 1}, 1, 1},
                                       {30, 30, {1, 1, 1, 1}, 0, 1}};
    backend->beginFrame({0, 0, 0, 1});
    backend->drawQuad(canvas.id(), sheared, BlendMode::Normal);
    backend->endFrame();
    EXPECT_EQ(backend->sdlCopyCount(), 1u);
    std::vector<uint8_t> red(32 * 16 * 4, 0);
    for (size_t i = 2; i < red.size(); i += 4) red[i] = red[i + 1] = 255;
    backend->updateTexture(canvas, {0, 0, 32, 16}, red.data(), 32 * 4);
    EXPECT_EQ(backend->sdlCopyCount(), 0u);
    // Drawn by SDL again, the copy shows the new pixels.
    backend->beginFrame({0, 0, 0, 1});
    backend->drawQuad(canvas.id(), sheared, BlendMode::Normal);
    backend->endFrame();
    const Frame f = read();
    ASSERT_FALSE(f.rgba.empty());
    EXPECT_GT(f.at(40, 20)[0], 200);
    EXPECT_LT(f.at(40, 20)[1], 50);
    picture.reset();
    canvas.reset();
    EXPECT_EQ(backend->texturePixelBytes(), before);
    EXPECT_TRUE(warnings.empty());
}

// pixman and SDL take turns within a frame (SDL fills and triangles between textures), on
// the surface and on a target of another size, frame after frame, the clearing left out or not:
// what each draws lands in the order drawn, and what pixman drew survives into the frame
// read back.
TEST_F(HeadlessOutputTest, FramesMixingPixmanAndSdlKeepTheirOrder) {
    engine::Texture bands = backend->createTexture(regions(60, 40));
    engine::Texture opaque = backend->createTexture(picture(64, 48));
    ASSERT_TRUE(bands && opaque);
    auto mixed = [&](bool ownLoops, int step) {
        backend->setOwnPixelLoops(ownLoops);
        backend->beginFrame({0.1f, 0.1f, 0.1f, 1});
        // A picture over the whole output stands in for the clearing; one over a part does not.
        drawOne(*backend, {&opaque, 80, 80, step ? 240.0 : 150.0, 200});
        drawOne(*backend, {&opaque, 40.0 + step, 40, 64, 48});
        drawOne(*backend, {nullptr, 50, 50, 30, 30, 0, {0.1f, 0.9f, 0.2f, 0.5f}});
        drawOne(*backend, {&bands, 60, 60.0 - step, 60, 40, 0, {1, 1, 1, 0.7f}});
        const engine::Vertex tri[3] = {{60, 20, {0.9f, 0.1f, 0.1f, 1}},
                                       {110, 20, {0.9f, 0.1f, 0.1f, 1}},
                                       {60, 70, {0.9f, 0.1f, 0.1f, 1}}};
        const int indices[3] = {0, 1, 2};
        backend->drawTriangles(0, tri, 3, indices, 3, BlendMode::Normal);
        drawOne(*backend, {&bands, 90, 70, 60, 40});
        backend->endFrame();
        return read();
    };
    for (const auto& [width, height] :
         {std::pair{kOutputSize, kOutputSize}, {120, 90}, {kOutputSize, kOutputSize}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        backend->resizeOutput(width, height);
        for (int step : {0, 7}) {
            const Frame sdl = mixed(false, step), own = mixed(true, step);
            ASSERT_EQ(sdl.width, width);
            ASSERT_EQ(own.width, width);
            EXPECT_LE(largestDifference(sdl, own), 3) << "frame " << step;
        }
    }
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
