// The scratch cover's costs on the headless software renderer, each beside a yardstick measured
// in the same run:
// - BM_BrushStamp: one erase stamp of the brush into a 569 by 320 cover at content scale 1 and
//   2 (64 and 128 pixels a side), against BM_BrushBytesCopy, a memcpy of the same rows of the
//   same buffer. Goal: a stamp within 4 times the copy.
// - BM_EffectBuild: each cover effect applied to the pack's 570 by 360 picture at scale 2
//   (1140 by 720 pixels), and the tint multiplied in, against BM_PictureCopy, one copy of those
//   pixels. Goals: under 30 ms each, under 5 ms for grayscale, invert and the tint.
// - BM_CoverBuild: the whole layer of a build, an image of the picture with the effect stamped
//   into a new cover.
// - BM_GameLayerBuild: the layer exactly as the game's build makes it on every start and
//   restart, for each of the seven effects of the list at content scale 1 and 2: a new cover
//   canvas in the cover holder, the effect's layer from FilterEffects (the pack's picture, or a
//   tinted pattern for "solidColor"), stamped into the cover and removed, and the last build's
//   cover removed and freed first, as a restart does. Against BM_CoverBytesCopy, one memcpy of
//   the cover's pixels at that scale. Goals at scale 2: under 30 ms each, under 5 ms for
//   blackAndWhite, invert and solidColor.
// - BM_CoverFrame: a frame of a fast scratch, one stamp then the cover uploaded and drawn at
//   the simulator's output (the cover alone: no picture below, no sparks), against
//   BM_ReferenceOutputCopy.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/canvas_object.hpp"
#include "engine/display/fill_effect.hpp"
#include "engine/display/image_object.hpp"
#include "engine/engine.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/persistence/user_data.hpp"
#include "game/effects/filter_effects.hpp"
#include "headless_stage.hpp"

namespace {

using engine::BlendMode;
using engine::FillEffect;
using Kind = engine::FillEffect::Kind;

const char* const kBrush = "Resource/Images/Extra/brush.png";
const char* const kPicture = "Resource/Scratch4/color.jpg";
constexpr double kCoverWidth = 569, kCoverHeight = 320;

// The cover of the simulator's content at `scale` output pixels per unit.
class Cover {
  public:
    explicit Cover(int scale, bool draw = false)
        : m_stage("cover-bench", static_cast<int>(kCoverWidth) * scale,
                  static_cast<int>(kCoverHeight) * scale, draw) {
        if (!m_stage.ok()) return;
        auto& tree = m_stage.engine().display();
        canvas = tree.newCanvas(nullptr, kCoverWidth, kCoverHeight);
        canvas->x = 240;
        canvas->y = 160;
        if (auto* layer = tree.newImage(nullptr, {.file = kPicture, .width = 570, .height = 360})) {
            canvas->stamp(*layer);
            layer->removeSelf();
        }
    }
    bool ok() const { return canvas && canvas->pixelAt(0, 0)[3] == 255; }
    bench_support::HeadlessStage& stage() { return m_stage; }
    // Where the i-th stamp of a stroke that wanders over the picture lands, in canvas space:
    // about 16 units apart, as a quick finger's moves at 60 a second are.
    static engine::Point strokePoint(int i) {
        double a = i * 0.07;
        return {230 * std::cos(a), 130 * std::sin(a * 1.3)};
    }

    engine::CanvasObject* canvas = nullptr;

  private:
    bench_support::HeadlessStage m_stage;
};

void BM_BrushStamp(benchmark::State& state) {
    Cover cover(static_cast<int>(state.range(0)));
    if (!cover.ok()) return state.SkipWithError("no renderer, or the picture is missing");
    int i = 0;
    for (auto _ : state) {
        engine::Point p = Cover::strokePoint(i++);
        // Scratched clear again and again would be the same work: the pixels do not matter.
        benchmark::DoNotOptimize(
            cover.canvas->stampImage(kBrush, engine::BaseDir::Resource, p.x, p.y, BlendMode::Erase));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BrushStamp)->Arg(1)->Arg(2);

// The same rows a stamp touches, copied with memcpy from a buffer of the cover's size into
// another: a stamp reads and writes them too.
void BM_BrushBytesCopy(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0)), side = 64 * scale;
    const int w = static_cast<int>(kCoverWidth) * scale, h = static_cast<int>(kCoverHeight) * scale;
    std::vector<uint8_t> from(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0x80), to(from.size());
    int i = 0;
    for (auto _ : state) {
        engine::Point p = Cover::strokePoint(i++);
        int left = std::clamp(static_cast<int>((p.x + kCoverWidth / 2) * scale) - side / 2, 0, w - side);
        int top = std::clamp(static_cast<int>((p.y + kCoverHeight / 2) * scale) - side / 2, 0, h - side);
        for (int y = top; y < top + side; ++y) {
            size_t at = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(left)) * 4;
            std::memcpy(to.data() + at, from.data() + at, static_cast<size_t>(side) * 4);
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BrushBytesCopy)->Arg(1)->Arg(2);

struct NamedEffect {
    const char* name;
    std::optional<FillEffect> effect;  // none: the tint of a coloured pattern
};
const NamedEffect kEffects[] = {
    {"grayscale", FillEffect{.kind = Kind::Grayscale}},
    {"invert", FillEffect{.kind = Kind::Invert}},
    {"tint", std::nullopt},
    {"sepia", FillEffect{.kind = Kind::Sepia, .intensity = 1}},
    {"swirl", FillEffect{.kind = Kind::Swirl, .intensity = 0.4}},
    {"bulge", FillEffect{.kind = Kind::Bulge, .intensity = 1.7}},
    {"crystallize", FillEffect{.kind = Kind::Crystallize, .numTiles = 32}},
    {"opTile", FillEffect{.kind = Kind::OpTile, .numPixels = 20, .angle = 0, .scale = 5}},
    {"frostedGlass", FillEffect{.kind = Kind::FrostedGlass}},
    {"linearWipe", FillEffect{.kind = Kind::LinearWipe, .smoothness = 0.2, .progress = 0.5}},
};

// The picture at scale 2, decoded once.
std::optional<engine::Bitmap> picture(bench_support::HeadlessStage& stage) {
    auto& tree = stage.engine().display();
    auto file = tree.resolveImage(tree.storage()->pathFor(kPicture, engine::BaseDir::Resource));
    if (file.empty()) return std::nullopt;
    return stage.platform().renderer().decodeImage(file);
}

void BM_EffectBuild(benchmark::State& state) {
    const NamedEffect& e = kEffects[state.range(0)];
    state.SetLabel(e.name);
    Cover cover(2);
    auto src = cover.stage().ok() ? picture(cover.stage()) : std::nullopt;
    if (!src || src->width() != 1140) return state.SkipWithError("the picture's sharp version is missing");
    for (auto _ : state) {
        engine::Bitmap out = e.effect ? engine::applyFillEffect(*src, *e.effect, 2) : src->copy();
        if (!e.effect) engine::multiplyTint(out, {0.3f, 0.6f, 0.9f, 1});
        benchmark::DoNotOptimize(out.pixels());
    }
}
BENCHMARK(BM_EffectBuild)->DenseRange(0, std::size(kEffects) - 1)->Unit(benchmark::kMillisecond);

void BM_PictureCopy(benchmark::State& state) {
    Cover cover(2);
    auto src = cover.stage().ok() ? picture(cover.stage()) : std::nullopt;
    if (!src) return state.SkipWithError("the picture is missing");
    for (auto _ : state) {
        engine::Bitmap out = src->copy();
        benchmark::DoNotOptimize(out.pixels());
    }
}
BENCHMARK(BM_PictureCopy)->Unit(benchmark::kMillisecond);

// The whole layer of a build: an image of the picture with the effect, stamped into a fresh
// cover (the picture decoded once and kept by the tree, as the game's builds find it).
void BM_CoverBuild(benchmark::State& state) {
    const NamedEffect& e = kEffects[state.range(0)];
    state.SetLabel(e.name);
    Cover cover(2);
    if (!cover.ok()) return state.SkipWithError("no renderer, or the picture is missing");
    auto& tree = cover.stage().engine().display();
    for (auto _ : state) {
        auto* canvas = tree.newCanvas(nullptr, kCoverWidth, kCoverHeight);
        auto* layer = tree.newImage(nullptr, {.file = kPicture, .width = 570, .height = 360});
        if (e.effect)
            layer->fillEffect = e.effect;
        else
            layer->fill = {0.3f, 0.6f, 0.9f, 1};
        canvas->stamp(*layer);
        layer->removeSelf();
        canvas->removeSelf();
        tree.collectGarbage();
    }
}
BENCHMARK(BM_CoverBuild)->DenseRange(0, std::size(kEffects) - 1)->Unit(benchmark::kMillisecond);

// The seven covers of the list, in the list's order.
const char* const kGameEffects[] = {"solidColor", "blackAndWhite", "swirl", "opTile",
                                    "bulge",      "crystallize",   "invert"};

// Arguments: the effect (its place in kGameEffects) and the content scale.
void BM_GameLayerBuild(benchmark::State& state) {
    const char* name = kGameEffects[state.range(0)];
    const int scale = static_cast<int>(state.range(1));
    state.SetLabel(std::string(name) + " x" + std::to_string(scale));
    Cover cover(scale);
    if (!cover.ok()) return state.SkipWithError("no renderer, or the picture is missing");
    auto& engine = cover.stage().engine();
    auto& tree = engine.display();
    // The module's own parts; nothing here is saved.
    engine::Log log;
    log.setHook([](engine::LogLevel, std::string_view, std::string_view) {});
    engine::Storage storage(engine::StorageDirs::forDataDir(SCRATCH_RESOURCE_DIR, "/nonexistent"), log);
    foundation::Logger logger([](const std::string&) {});
    engine::Rng rng(7);
    foundation::UserData userData(storage, logger, rng);
    game::FilterEffects effects(true, "google", userData, tree, rng);
    const game::ContentImage desc{"color.jpg", 570, 360};
    const std::string path = kPicture;
    auto* holder = tree.newGroup(nullptr);
    engine::CanvasObject* last = nullptr;
    auto build = [&] {
        if (last) last->removeSelf();
        tree.collectGarbage();
        last = tree.newCanvas(holder, kCoverWidth, kCoverHeight);
        last->x = kCoverWidth / 2;
        last->y = kCoverHeight / 2;
        game::FilterEffects::Layer layer = effects.build(name, holder, desc, path);
        if (!layer.layer) return false;
        (void)last->stamp(*layer.layer, BlendMode::Normal);
        layer.layer->removeSelf();
        return true;
    };
    if (!build()) return state.SkipWithError("the layer did not build");
    const size_t objects = tree.liveCount();
    for (auto _ : state) build();
    last->removeSelf();
    tree.collectGarbage();
    state.counters["objects_growth"] =
        static_cast<double>(tree.liveCount()) - static_cast<double>(objects - 1);
    state.counters["textures"] = static_cast<double>(cover.stage().platform().renderer().liveTextureCount());
}
BENCHMARK(BM_GameLayerBuild)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kGameEffects) - 1, 1), {1, 2}})
    ->Unit(benchmark::kMillisecond);

// The cover's pixels at the argument's scale, copied once with memcpy.
void BM_CoverBytesCopy(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const size_t bytes =
        static_cast<size_t>(kCoverWidth) * scale * static_cast<size_t>(kCoverHeight) * scale * 4;
    std::vector<uint8_t> from(bytes, 0x80), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CoverBytesCopy)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A frame of a fast scratch at the simulator's output: one stamp, then the frame drawn with
// the changed part of the cover uploaded. Argument 0 draws the cover untouched (no stamps, so
// it is opaque and copied unblended); 1 scratches, a stamp a frame along a wandering stroke.
void BM_CoverFrame(benchmark::State& state) {
    Cover cover(2, true);
    if (!cover.ok()) return state.SkipWithError("no renderer, or the picture is missing");
    const bool scratching = state.range(0) != 0;
    int i = 0;
    for (auto _ : state) {
        engine::Point p = Cover::strokePoint(i++);
        if (scratching)
            cover.canvas->stampImage(kBrush, engine::BaseDir::Resource, p.x, p.y, BlendMode::Erase);
        cover.stage().frame();
    }
}
BENCHMARK(BM_CoverFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReferenceOutputCopy(benchmark::State& state) {
    bench_support::copyOneOutput(state, 1138, 640);
}
BENCHMARK(BM_ReferenceOutputCopy)->Unit(benchmark::kMillisecond);

}  // namespace
