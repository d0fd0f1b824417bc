// One engine frame over a busy screen: 1,000 display objects in nested groups (rectangles,
// images from the resource folder when it has any, a few texts), a tenth of them animating,
// a few touches dispatched, and the whole tree drawn by the headless software renderer at the
// simulator's output, 1138 by 640. Pictures are the small ones of the resource folder (icons,
// buttons) drawn at their own size, as the game draws them. The time per iteration is the
// time per frame.
//
// The same screen standing still (BM_IdleFrame, nothing animating) is a frame whose draw is left
// out as unchanged: the walk that finds nothing changed is its cost.
//
// The same frame without drawing (BM_EngineWork) is the engine's own work; its counter
// ns_per_object divides it by the objects in the tree. BM_DetachSiblings removes many
// siblings of one group at once, as a particle burst ends.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/display/image_object.hpp"
#include "engine/display/rect_object.hpp"
#include "engine/display/text_object.hpp"
#include "engine/engine.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "engine/platform/headless/headless_platform.hpp"
#include "engine/storage/storage.hpp"
#include "headless_stage.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kObjects = 1000;
// Each top group holds its sub-groups, a few leaves of its own and one text.
constexpr int kTopGroups = 10, kSubGroups = 5;
constexpr int kLeavesPerSubGroup = 18, kLeavesPerTopGroup = 3;
static_assert(kTopGroups * (1 + kSubGroups + kLeavesPerTopGroup + kSubGroups * kLeavesPerSubGroup + 1) ==
              kObjects);

// Pictures of at most this size either way, in content units, are icons and buttons.
constexpr double kSmallPicture = 64;

// Image files (relative to the resource folder) to sprinkle over the screen; maybe none.
std::vector<std::string> resourceImages(const fs::path& root, size_t most) {
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; it != end && found.size() < most;
         it.increment(ec)) {
        if (ec) break;
        auto ext = it->path().extension().string();
        if (it->is_regular_file(ec) && (ext == ".png" || ext == ".jpg") &&
            it->path().stem().string().find("@2x") == std::string::npos)
            found.push_back(fs::relative(it->path(), root, ec).string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

class BusyScreen {
  public:
    explicit BusyScreen(bool draw = true, bool animated = true)
        : m_stage("frame-bench", 1138, 640, draw), m_animated(animated) {
        if (m_stage.ok()) build();
    }

    bool ok() const { return m_stage.ok(); }
    // Not counting the stage and the scene layer.
    size_t objects() { return m_stage.engine().display().liveCount() - 2; }
    size_t images() const { return m_images; }
    engine::Engine& engine() { return m_stage.engine(); }

    // A few fingers at work, then one frame.
    void frame() {
        for (int finger = 0; finger < 3; ++finger) {
            engine::TouchPhase phase = m_step % 6 == 0   ? engine::TouchPhase::Began
                                       : m_step % 6 == 5 ? engine::TouchPhase::Ended
                                                         : engine::TouchPhase::Moved;
            double x = 40 + (m_step * 37 + finger * 150) % 400, y = 30 + (m_step * 23 + finger * 90) % 260;
            m_stage.engine().inject(engine::TouchInput{phase, x, y, finger + 1, true});
        }
        ++m_step;
        m_stage.frame();
    }

  private:
    void build() {
        auto& tree = m_stage.engine().display();
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> unit(0, 1);
        auto files = smallImages(resourceImages(SCRATCH_RESOURCE_DIR, 400), 20);
        int leaf = 0;
        auto addLeaf = [&](engine::Group* parent) {
            ++leaf;
            engine::DisplayObject* obj = nullptr;
            if (!files.empty() && leaf % 4 == 0) {
                auto* img = tree.newImage(parent, {.file = files[leaf % files.size()]});
                if (img) ++m_images;
                obj = img;
            }
            if (!obj)
                obj = tree.newRect(parent,
                                   {.width = 6 + 24 * unit(rng),
                                    .height = 6 + 24 * unit(rng),
                                    .cornerRadius = leaf % 10 == 0 ? 4.0 : 0.0,
                                    .fill = {static_cast<float>(unit(rng)), static_cast<float>(unit(rng)),
                                             static_cast<float>(unit(rng)), 1}});
            obj->x = 10 + 70 * unit(rng);
            obj->y = 10 + 50 * unit(rng);
            obj->rotation = leaf % 7 == 0 ? 30 * unit(rng) : 0;
            if (leaf % 5 == 0)
                obj->addTouchListener(
                    [consume = leaf % 10 == 0](const engine::TouchEvent&) { return consume; });
            if (leaf % 9 == 0 && m_animated) animate(*obj, leaf);
        };
        for (int t = 0; t < kTopGroups; ++t) {
            auto* top = tree.newGroup();
            top->x = (t % 5) * 96;
            top->y = (t / 5) * 160;
            for (int s = 0; s < kSubGroups; ++s) {
                auto* sub = tree.newGroup(top);
                sub->x = 10 * s;
                sub->y = 20 * s;
                if (s == 2) sub->xScale = sub->yScale = 0.8;
                for (int k = 0; k < kLeavesPerSubGroup; ++k) addLeaf(sub);
            }
            for (int k = 0; k < kLeavesPerTopGroup; ++k) addLeaf(top);
            auto* text = tree.newText(
                top, {.text = "Score " + std::to_string(t * 100), .x = 40, .y = 140, .fontSize = 14});
            text->addTouchListener([](const engine::TouchEvent&) { return true; });
        }
    }

    std::vector<std::string> smallImages(const std::vector<std::string>& files, size_t most) {
        std::vector<std::string> out;
        auto& r = m_stage.platform().renderer();
        for (auto& f : files) {
            auto size = r.imageSize(fs::path(SCRATCH_RESOURCE_DIR) / f);
            if (size && size->width <= kSmallPicture && size->height <= kSmallPicture) out.push_back(f);
            if (out.size() == most) break;
        }
        return out;
    }

    // Back and forth for ever: each leg starts the next one when it completes.
    void animate(engine::DisplayObject& obj, int seed) {
        engine::TransitionDef def;
        def.time = 400 + (seed * 53) % 600;
        def.easing = seed % 2 ? engine::easing::inOutQuad : engine::easing::linear;
        def.x = obj.x > 40 ? obj.x - 30 : obj.x + 30;
        def.alpha = obj.alpha > 0.7 ? 0.5 : 1.0;
        def.rotation = obj.rotation + 45;
        engine::ObjectId h = obj.handle();
        def.onComplete = [this, h, seed] {
            if (auto* o = m_stage.engine().display().find(h)) animate(*o, seed + 1);
        };
        m_stage.engine().transitionTo(obj, std::move(def));
    }

    bench_support::HeadlessStage m_stage;
    bool m_animated;
    size_t m_images = 0;
    int m_step = 0;
};

void BM_Frame(benchmark::State& state) {
    BusyScreen screen;
    if (!screen.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    for (int i = 0; i < 30; ++i) screen.frame();  // warm the caches: text textures, fonts
    for (auto _ : state) screen.frame();
    state.counters["objects"] = static_cast<double>(screen.objects());
    state.counters["images"] = static_cast<double>(screen.images());
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

void BM_IdleFrame(benchmark::State& state) {
    BusyScreen screen(true, false);
    if (!screen.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    for (int i = 0; i < 30; ++i) screen.frame();
    const int drawn = screen.engine().drawnFrameCount();
    for (auto _ : state) screen.frame();
    if (screen.engine().drawnFrameCount() != drawn)
        state.SkipWithError("a frame of a still screen was drawn");
    state.counters["objects"] = static_cast<double>(screen.objects());
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_EngineWork(benchmark::State& state) {
    BusyScreen screen(false);
    if (!screen.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    for (int i = 0; i < 30; ++i) screen.frame();
    for (auto _ : state) screen.frame();
    state.counters["objects"] = static_cast<double>(screen.objects());
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(screen.objects()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineWork)->Unit(benchmark::kMicrosecond);

// One finger's hit list over the busy screen, per object in the tree.
void BM_HitList(benchmark::State& state) {
    BusyScreen screen(false);
    if (!screen.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        engine::Point p{40.0 + (i * 37) % 400, 30.0 + (i * 23) % 260};
        benchmark::DoNotOptimize(screen.engine().touch().hitList(p));
        ++i;
    }
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(screen.objects()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HitList)->Unit(benchmark::kMicrosecond);

// range(0) siblings in one group, then every other one removed in one go and the rest walked.
void BM_DetachSiblings(benchmark::State& state) {
    engine::Log log;
    engine::DisplayTree tree(log, nullptr, nullptr);
    const auto n = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* burst = tree.newGroup();
        std::vector<engine::DisplayObject*> sparks;
        for (size_t i = 0; i < n; ++i) sparks.push_back(tree.newRect(burst, {.width = 2, .height = 2}));
        state.ResumeTiming();
        for (size_t i = 0; i < n; i += 2) sparks[i]->removeSelf();
        benchmark::DoNotOptimize(burst->numChildren());
        state.PauseTiming();
        burst->removeSelf();
        tree.collectGarbage();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DetachSiblings)->RangeMultiplier(4)->Range(256, 16384)->Complexity();

// The yardstick, at this output.
void BM_ReferenceOutputCopy(benchmark::State& state) {
    bench_support::copyOneOutput(state, 1138, 640);
}
BENCHMARK(BM_ReferenceOutputCopy)->Unit(benchmark::kMillisecond);

}  // namespace
