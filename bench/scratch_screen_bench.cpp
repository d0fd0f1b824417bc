// The scratch screen's frame on the headless software renderer at the simulator's output
// (1138 by 640): the 570 by 360 picture, a cover canvas over the whole output at its pixel
// size with a 128 by 128 rectangle of it changed and uploaded each frame, five buttons and
// twenty sparks. The goal is under 2 ms a frame. A plain copy of one output's worth of pixels
// runs in the same program as the yardstick the frame is read against.
//
// The cover is a display kind of the benchmark's own, made without touching the engine: it
// owns a CPU bitmap in the output's pixel order and streaming textures of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/display/draw_context.hpp"
#include "engine/display/image_object.hpp"
#include "engine/engine.hpp"
#include "engine/platform/headless/headless_platform.hpp"
#include "engine/storage/storage.hpp"
#include "headless_stage.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kOutputWidth = 1138, kOutputHeight = 640;
constexpr int kDirty = 128;

// The cover in tiles of 128 pixels, each a streaming texture: a tile still opaque is copied
// without blending, a tile scratched clean is skipped, and only the tiles a stroke reaches are
// uploaded and looked at again. This is how a cover is cheap on a software renderer.
class CoverCanvas : public engine::DisplayObject {
  public:
    static constexpr int kTile = 128;

    CoverCanvas(engine::DisplayTree& tree, engine::RenderBackend& backend, int pixelWidth, int pixelHeight)
        : DisplayObject(tree), m_backend(backend), m_pixels(pixelWidth, pixelHeight, backend.outputLayout()) {
        for (int iy = 0; iy < pixelHeight; ++iy) {
            uint8_t* row = m_pixels.row(iy);
            for (int ix = 0; ix < pixelWidth; ++ix) {
                uint8_t px[4] = {150, 160, 170, 255};
                std::memcpy(row + 4 * ix, px, 4);
            }
        }
        m_columns = (pixelWidth + kTile - 1) / kTile;
        m_rows = (pixelHeight + kTile - 1) / kTile;
        for (int ty = 0; ty < m_rows; ++ty)
            for (int tx = 0; tx < m_columns; ++tx) {
                Tile t;
                t.area = {tx * kTile, ty * kTile, std::min(kTile, pixelWidth - tx * kTile),
                          std::min(kTile, pixelHeight - ty * kTile)};
                t.texture =
                    backend.createStreamingTexture(t.area.width, t.area.height, backend.outputLayout());
                m_tiles.push_back(std::move(t));
            }
        for (auto& t : m_tiles) upload(t, t.area);
    }

    // A brush stroke: a disc scratched clear, its 128 by 128 box uploaded. The strokes wander
    // over the middle of the picture, as a player's do half-way through.
    void stroke(int step) {
        double a = step * 0.37;
        int cx = 560 + static_cast<int>(220 * std::cos(a)),
            cy = 330 + static_cast<int>(130 * std::sin(a * 1.3));
        engine::IntRect box{cx - kDirty / 2, cy - kDirty / 2, kDirty, kDirty};
        for (int iy = box.y; iy < box.y + box.height; ++iy) {
            uint8_t* px = m_pixels.row(iy);
            for (int ix = box.x; ix < box.x + box.width; ++ix) {
                int dx = ix - cx, dy = iy - cy;
                if (dx * dx + dy * dy < 40 * 40) px[4 * ix + 3] = 0;
            }
        }
        for (auto& t : m_tiles) {
            int x0 = std::max(box.x, t.area.x), y0 = std::max(box.y, t.area.y);
            int x1 = std::min(box.x + box.width, t.area.x + t.area.width);
            int y1 = std::min(box.y + box.height, t.area.y + t.area.height);
            if (x1 > x0 && y1 > y0) upload(t, {x0, y0, x1 - x0, y1 - y0});
        }
    }

    std::string_view kindName() const override { return "coverCanvas"; }
    void draw(engine::DrawContext& dc, const engine::Affine& world, double opacity) override {
        double units = width / m_pixels.width();
        for (auto& t : m_tiles) {
            if (t.clear) continue;
            engine::Rect box{t.area.x * units, t.area.y * units, t.area.width * units, t.area.height * units};
            dc.textureBox(world, box, t.texture,
                          {0, 0, static_cast<double>(t.area.width), static_cast<double>(t.area.height)},
                          engine::withAlpha(fill, opacity), engine::BlendMode::Normal);
        }
    }

  private:
    struct Tile {
        engine::IntRect area;  // canvas pixels
        engine::Texture texture;
        bool clear = false;
    };

    // Uploads part of a tile and looks at the tile's alpha again.
    void upload(Tile& t, engine::IntRect part) {
        m_backend.updateTexture(t.texture, {part.x - t.area.x, part.y - t.area.y, part.width, part.height},
                                m_pixels.row(part.y) + 4 * part.x, m_pixels.pitch());
        bool opaque = true, clear = true;
        for (int iy = t.area.y; iy < t.area.y + t.area.height; ++iy) {
            const uint8_t* px = m_pixels.row(iy) + 4 * t.area.x;
            for (int ix = 0; ix < t.area.width; ++ix) {
                opaque = opaque && px[4 * ix + 3] == 255;
                clear = clear && px[4 * ix + 3] == 0;
            }
        }
        t.clear = clear;
        m_backend.setTextureOpaque(t.texture, opaque);
    }

    engine::RenderBackend& m_backend;
    engine::Bitmap m_pixels;
    std::vector<Tile> m_tiles;
    int m_columns = 0, m_rows = 0;
};

// How the sparks move: turning through the same angles again and again (as a spinning spark
// does), or also growing, so that no size and angle comes twice (every turned draw is new).
enum class SparkMotion { Turning, Growing };

class ScratchScreen {
  public:
    // The screen in layers, bottom up: 1 the picture, 2 the cover, 3 the buttons, 4 the sparks.
    explicit ScratchScreen(int layers = 4, SparkMotion motion = SparkMotion::Turning)
        : m_layers(layers), m_motion(motion), m_stage("scratch-bench", kOutputWidth, kOutputHeight, true) {
        if (m_stage.ok()) build();
    }

    bool ok() const {
        return m_stage.ok() && (m_cover || m_layers < 2) && (m_sparks.size() == 20 || m_layers < 4);
    }
    engine::SdlRenderBackend& backend() { return m_stage.platform().sdlRenderer(); }

    void frame() {
        if (m_cover) m_cover->stroke(m_step);
        for (int i = 0; i < static_cast<int>(m_sparks.size()); ++i) {
            engine::DisplayObject* s = m_sparks[static_cast<size_t>(i)];
            s->x = 60 + (m_step * 7 + i * 23) % 360;
            s->y = 40 + (m_step * 5 + i * 17) % 240;
            if (m_motion == SparkMotion::Turning) {
                s->rotation = (m_step * 9 + i * 31) % 360;
            } else {
                s->rotation = (m_step + i * 31) % 360;
                // 24 to 72 pixels; a spark and the one of the same image meet again in 8652 frames.
                s->xScale = s->yScale = 0.5 + static_cast<double>((m_step + i * 35) % 49) / 48;
            }
        }
        ++m_step;
        m_stage.frame();
    }

  private:
    void build() {
        auto& tree = m_stage.engine().display();
        auto* view = tree.newGroup(&tree.sceneLayer());
        tree.newImage(view, {.file = "Resource/Scratch1/color.jpg", .x = 240, .y = 160});
        if (m_layers < 2) return;
        // The cover spans the whole output, one texture pixel per output pixel.
        double units = 1 / tree.contentScale();
        auto cover =
            std::make_unique<CoverCanvas>(tree, m_stage.platform().renderer(), kOutputWidth, kOutputHeight);
        cover->width = kOutputWidth * units;
        cover->height = kOutputHeight * units;
        cover->x = 240;
        cover->y = 160;
        m_cover = static_cast<CoverCanvas*>(view->insert(std::move(cover)));
        if (m_layers < 3) return;
        const char* buttons[] = {"arrow_left", "arrow_right", "home", "restart", "arrow_left"};
        for (int i = 0; i < 5; ++i)
            tree.newImage(view, {.file = std::string("Resource/Images/Buttons/") + buttons[i] + ".png",
                                 .x = 30.0 + 50 * i,
                                 .y = 290});
        if (m_layers < 4) return;
        // Twelve of the reward images (there is no reward4); no two sparks at the same angle.
        const int rewards[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        for (int i = 0; i < 20; ++i) {
            auto* spark = tree.newImage(
                view, {.file = "Resource/Images/Particles/reward" + std::to_string(rewards[i % 12]) + ".png",
                       .width = 24,
                       .height = 24});
            if (!spark) return;
            spark->blend = engine::BlendMode::Add;
            m_sparks.push_back(spark);
        }
    }

    int m_layers;
    SparkMotion m_motion;
    bench_support::HeadlessStage m_stage;
    CoverCanvas* m_cover = nullptr;
    std::vector<engine::ImageObject*> m_sparks;
    int m_step = 0;
};

// A frame of the screen, after enough frames for the sparks to have turned through all their
// angles (they repeat every 40 frames), so that every turned copy has been made.
void runFrames(benchmark::State& state, ScratchScreen& screen) {
    if (!screen.ok()) {
        state.SkipWithError("no software renderer, or an image of the screen is missing");
        return;
    }
    for (int i = 0; i < 100; ++i) screen.frame();
    for (auto _ : state) screen.frame();
    state.counters["turned_copies"] = static_cast<double>(screen.backend().rotationCopyCount());
    state.counters["turned_copy_kb"] = static_cast<double>(screen.backend().rotationCacheBytes()) / 1024;
}

void BM_ScratchScreenFrame(benchmark::State& state) {
    ScratchScreen screen(static_cast<int>(state.range(0)));
    runFrames(state, screen);
}
// The argument is the layers drawn (see ScratchScreen): 4 is the whole screen, the others
// show where its time goes.
BENCHMARK(BM_ScratchScreenFrame)->Arg(4)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The whole screen with the turned copies off: every spark turned by SDL at every draw. The
// argument is the sparks' motion: 0 turning, 1 growing too.
void BM_ScratchScreenFrameUncached(benchmark::State& state) {
    ScratchScreen screen(4, state.range(0) ? SparkMotion::Growing : SparkMotion::Turning);
    if (screen.ok()) screen.backend().setRotationCacheBudget(0);
    runFrames(state, screen);
}
BENCHMARK(BM_ScratchScreenFrameUncached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Sparks that never draw at the same size and angle twice: the cache cannot help, and the frame
// should cost what the uncached one (argument 1 above) does.
void BM_ScratchScreenFrameSparksGrowing(benchmark::State& state) {
    ScratchScreen screen(4, SparkMotion::Growing);
    runFrames(state, screen);
}
BENCHMARK(BM_ScratchScreenFrameSparksGrowing)->Unit(benchmark::kMillisecond);

// The yardstick, at this output.
void BM_ReferenceOutputCopy(benchmark::State& state) {
    bench_support::copyOneOutput(state, kOutputWidth, kOutputHeight);
}
BENCHMARK(BM_ReferenceOutputCopy)->Unit(benchmark::kMillisecond);

}  // namespace
