// The scratch screen's frame on the headless software renderer at the simulator's output
// (1138 by 640): the 570 by 360 picture, a cover canvas over the whole output at its pixel
// size with a 128 by 128 rectangle of it changed and uploaded each frame, five buttons and
// twenty sparks. The goal is under 2 ms a frame. A plain copy of one output's worth of pixels
// runs in the same program as the yardstick the frame is read against.
//
// The cover is a display kind of the benchmark's own, made without touching the engine: it
// owns a CPU bitmap in the output's pixel order and a streaming texture of it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/display/draw_context.hpp"
#include "engine/engine.hpp"
#include "engine/platform/headless/headless_platform.hpp"
#include "engine/storage/storage.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kOutputWidth = 1138, kOutputHeight = 640;
constexpr int kDirty = 128;

class CoverCanvas : public engine::DisplayObject {
  public:
    CoverCanvas(engine::DisplayTree& tree, engine::RenderBackend& backend, int pixelWidth, int pixelHeight)
        : DisplayObject(tree), m_backend(backend), m_pixels(pixelWidth, pixelHeight, backend.outputLayout()) {
        // An opaque grey cover with a scratched hole, as after the first strokes.
        for (int y = 0; y < pixelHeight; ++y) {
            uint8_t* row = m_pixels.row(y);
            for (int x = 0; x < pixelWidth; ++x) {
                bool hole = (x - 400) * (x - 400) + (y - 300) * (y - 300) < 90 * 90;
                uint8_t px[4] = {150, 160, 170, static_cast<uint8_t>(hole ? 0 : 255)};
                std::memcpy(row + 4 * x, px, 4);
            }
        }
        m_texture = backend.createStreamingTexture(pixelWidth, pixelHeight, backend.outputLayout());
        backend.updateTexture(m_texture, {0, 0, pixelWidth, pixelHeight}, m_pixels.pixels(), m_pixels.pitch());
    }

    // A brush stroke's worth of change: one dirty rectangle, uploaded alone.
    void stroke(int step) {
        int x0 = (step * 53) % (m_pixels.width() - kDirty), y0 = (step * 31) % (m_pixels.height() - kDirty);
        for (int y = y0; y < y0 + kDirty; ++y) {
            uint8_t* px = m_pixels.row(y) + 4 * x0;
            for (int x = 0; x < kDirty; ++x) px[4 * x + 3] = static_cast<uint8_t>(px[4 * x + 3] * 7 / 8);
        }
        m_backend.updateTexture(m_texture, {x0, y0, kDirty, kDirty}, m_pixels.row(y0) + 4 * x0, m_pixels.pitch());
    }

    std::string_view kindName() const override { return "coverCanvas"; }
    void draw(engine::DrawContext& dc, const engine::Affine& world, double alpha) override {
        dc.textureBox(world, localBounds(), m_texture,
                      {0, 0, static_cast<double>(m_texture.width()), static_cast<double>(m_texture.height())},
                      engine::withAlpha(fill, alpha), engine::BlendMode::Normal);
    }

  private:
    engine::RenderBackend& m_backend;
    engine::Bitmap m_pixels;
    engine::Texture m_texture;
};

class ScratchScreen {
  public:
    ScratchScreen()
        : m_dataDir(fs::temp_directory_path() / ("scratch-bench-" + std::to_string(std::random_device{}()))) {
        m_log.setHook([](engine::LogLevel, std::string_view, std::string_view) {});
        m_storage = std::make_unique<engine::Storage>(
            engine::StorageDirs::forDataDir(SCRATCH_RESOURCE_DIR, m_dataDir), m_log);
        m_storage->ensureDirs();
        m_platform = engine::HeadlessPlatform::create(kOutputWidth, kOutputHeight, m_log);
        if (!m_platform) return;
        m_engine = std::make_unique<engine::Engine>(
            m_clock, *m_platform, *m_storage, m_log,
            engine::EngineConfig{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = true});
        build();
    }
    ~ScratchScreen() {
        m_engine.reset();
        m_platform.reset();
        std::error_code ec;
        fs::remove_all(m_dataDir, ec);
    }

    bool ok() const { return m_engine && m_cover; }

    void frame() {
        m_cover->stroke(m_step);
        for (size_t i = 0; i < m_sparks.size(); ++i) {
            engine::DisplayObject* s = m_sparks[i];
            s->x = 60 + (m_step * 7 + i * 23) % 360;
            s->y = 40 + (m_step * 5 + i * 17) % 240;
            s->rotation = (m_step * 9 + i * 30) % 360;
        }
        ++m_step;
        m_clock.advance(m_engine->frameMs());
        m_engine->frame();
    }

  private:
    void build() {
        auto& tree = m_engine->display();
        auto* view = tree.newGroup(&tree.sceneLayer());
        tree.newImage(view, {.file = "Resource/Scratch1/color.jpg", .x = 240, .y = 160});
        // The cover spans the whole output, one texture pixel per output pixel.
        double units = 1 / tree.contentScale();
        auto cover = std::make_unique<CoverCanvas>(tree, m_platform->renderer(), kOutputWidth, kOutputHeight);
        cover->width = kOutputWidth * units;
        cover->height = kOutputHeight * units;
        cover->x = 240;
        cover->y = 160;
        m_cover = static_cast<CoverCanvas*>(view->insert(std::move(cover)));
        const char* buttons[] = {"arrow_left", "arrow_right", "home", "restart", "arrow_left"};
        for (int i = 0; i < 5; ++i)
            tree.newImage(view, {.file = std::string("Resource/Images/Buttons/") + buttons[i] + ".png",
                                 .x = 30.0 + 50 * i,
                                 .y = 290});
        for (int i = 0; i < 20; ++i) {
            auto* spark = tree.newImage(view, {.file = "Resource/Images/Particles/reward" + std::to_string(1 + i % 12) +
                                                       ".png",
                                               .width = 24,
                                               .height = 24});
            if (!spark) continue;
            spark->blend = engine::BlendMode::Add;
            m_sparks.push_back(spark);
        }
    }

    fs::path m_dataDir;
    engine::ManualClock m_clock;
    engine::Log m_log;
    std::unique_ptr<engine::Storage> m_storage;
    std::unique_ptr<engine::HeadlessPlatform> m_platform;
    std::unique_ptr<engine::Engine> m_engine;
    CoverCanvas* m_cover = nullptr;
    std::vector<engine::ImageObject*> m_sparks;
    int m_step = 0;
};

void BM_ScratchScreenFrame(benchmark::State& state) {
    ScratchScreen screen;
    if (!screen.ok()) {
        state.SkipWithError("no software renderer or no scratch picture");
        return;
    }
    for (int i = 0; i < 10; ++i) screen.frame();
    for (auto _ : state) screen.frame();
}
BENCHMARK(BM_ScratchScreenFrame)->Unit(benchmark::kMillisecond);

// The yardstick: one output's worth of pixels copied, the least a frame that covers the
// screen can cost.
void BM_ReferenceOutputCopy(benchmark::State& state) {
    std::vector<uint32_t> from(kOutputWidth * kOutputHeight, 0x80808080u), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReferenceOutputCopy)->Unit(benchmark::kMillisecond);

}  // namespace
