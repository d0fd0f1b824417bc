// The picture chooser in the whole app, headless on the simulator (569 by 320 content units, an
// output of 1138 by 640 pixels):
//   - its build with warm caches: the thumbnails, background and sound were loaded by an earlier
//     build, and each iteration enters the chooser, lets the scene manager create it at the
//     fixed point, leaves it for an empty scene of the bench's own and removes it. The goal is
//     under 30 ms a build;
//   - the frame of a drag: a finger moving sideways on the list at 60 moves a second (two a frame
//     at 30 frames a second), through the dispatch, the list's scroll, the frame and the draw of
//     the whole screen.
// The display objects and textures are counted before and after; a count that grows fails the
// benchmark. One output's worth of memcpy is the yardstick the figures are read against.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

#include "app/game_app.hpp"
#include "bench_app.hpp"
#include "game/scenes/level_scene.hpp"
#include "headless_stage.hpp"

namespace {

constexpr int kOutputWidth = 1138, kOutputHeight = 640;
constexpr const char* kEmptyScene = "Bench.Empty";

// Somewhere to leave the chooser for, which costs nothing to enter or remove.
class EmptyScene final : public engine::Scene {};

// The app on the chooser, on a data folder of its own.
class ChooserApp {
  public:
    ChooserApp() : m_app("chooser-bench"), m_game(m_app.game()) {
        if (!m_game) return;
        engine().scenes().registerScene(kEmptyScene, [] { return std::make_unique<EmptyScene>(); });
        engine().scenes().gotoScene(game::LevelScene::kName);
        m_game->advance(100);
    }
    ChooserApp(const ChooserApp&) = delete;
    ChooserApp& operator=(const ChooserApp&) = delete;

    bool ok() const { return m_game && scene() && scene()->list(); }
    engine::Engine& engine() const { return m_game->engine(); }
    game::LevelScene* scene() const {
        return dynamic_cast<game::LevelScene*>(engine().scenes().currentScene());
    }
    void frame() { m_game->advance(engine().frameMs()); }

  private:
    BenchApp m_app;
    app::GameApp* m_game;
};

struct Counts {
    double objects, textures;
};

Counts countsOf(ChooserApp& s) {
    return {static_cast<double>(s.engine().display().liveCount()),
            static_cast<double>(s.engine().platform().renderer().liveTextureCount())};
}

// Reports the counts, and fails the benchmark when one grew.
void checkCounts(benchmark::State& state, const Counts& before, const Counts& after) {
    state.counters["objects_before"] = before.objects;
    state.counters["objects_after"] = after.objects;
    state.counters["textures_before"] = before.textures;
    state.counters["textures_after"] = after.textures;
    if (after.objects > before.objects || after.textures > before.textures)
        state.SkipWithError("display objects or textures grew over the iterations");
}

// Enter, create, leave, remove; with withDraw, also the first frame and its draw, where the
// thumbnails' textures are made. The create alone is timed too, into buildMs, and the objects
// the built chooser holds are counted into builtObjects.
void buildCycle(ChooserApp& s, bool withDraw, double& buildMs, double& builtObjects) {
    auto& scenes = s.engine().scenes();
    scenes.gotoScene(game::LevelScene::kName);
    const auto t0 = std::chrono::steady_clock::now();
    scenes.applyPending();
    buildMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    builtObjects = static_cast<double>(s.engine().display().liveCount());
    if (withDraw) {
        s.frame();
        s.engine().draw();
    }
    scenes.gotoScene(kEmptyScene);
    scenes.applyPending();
    scenes.removeScene(game::LevelScene::kName);
    scenes.applyPending();
}

void BM_ChooserBuildWarm(benchmark::State& state) {
    ChooserApp s;
    if (!s.ok()) {
        state.SkipWithError("the app did not reach the chooser");
        return;
    }
    const bool withDraw = state.range(0) != 0;
    auto& scenes = s.engine().scenes();
    double buildMs = 0, builtObjects = 0;
    // The first builds fill the caches; a frame after each frees what the removal dropped.
    for (int i = 0; i < 5; ++i) {
        buildCycle(s, withDraw, buildMs, builtObjects);
        s.frame();
    }
    if (scenes.isLoaded(game::LevelScene::kName)) {
        state.SkipWithError("the chooser was not removed");
        return;
    }
    const Counts before = countsOf(s);
    buildMs = 0;
    int64_t builds = 0;
    for (auto _ : state) {
        buildCycle(s, withDraw, buildMs, builtObjects);
        ++builds;
    }
    s.frame();
    state.counters["build_ms"] = builds ? buildMs / static_cast<double>(builds) : 0;
    state.counters["objects_built"] = builtObjects;
    checkCounts(state, before, countsOf(s));
}
// The argument: 0 the build alone, 1 with the first frame and its draw.
BENCHMARK(BM_ChooserBuildWarm)->ArgName("draw")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The finger goes down on a thumbnail near the right edge and sweeps 400 units to the left and
// back every two seconds, never lifting: past 10 units the list takes the touch and follows the
// finger, showing the columns beyond the screen and coming back to the first. Each iteration is one frame:
// two moves, the frame and its draw.
void BM_ChooserDragFrame(benchmark::State& state) {
    ChooserApp s;
    if (!s.ok()) {
        state.SkipWithError("the app did not reach the chooser");
        return;
    }
    auto& e = s.engine();
    if (e.platform().renderer().outputWidth() != kOutputWidth) {
        state.SkipWithError("not the simulator's output");
        return;
    }
    int step = 0;
    auto point = [&step] {
        const double a = step * 2 * std::numbers::pi / 120;
        return engine::Point{484 - 200 * (1 - std::cos(a)), 160};
    };
    auto p0 = point();
    e.inject(engine::TouchInput{engine::TouchPhase::Began, p0.x, p0.y, 1, true});
    auto* list = s.scene()->list();
    double minX = list->contentPosition().x, maxX = minX;
    auto frame = [&] {
        for (int k = 0; k < 2; ++k) {
            ++step;
            auto p = point();
            e.inject(engine::TouchInput{engine::TouchPhase::Moved, p.x, p.y, 1, true});
        }
        s.frame();
        e.draw();
    };
    // Past the restore of the list's position, a whole sweep: every thumbnail has been drawn.
    for (int i = 0; i < 120; ++i) frame();
    const Counts before = countsOf(s);
    for (auto _ : state) {
        frame();
        const double x = list->contentPosition().x;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    e.inject(engine::TouchInput{engine::TouchPhase::Ended, point().x, 160, 1, true});
    // How far the list travelled while timed: zero would mean the drag never reached it.
    state.counters["list_travel"] = maxX - minX;
    checkCounts(state, before, countsOf(s));
    if (s.scene() == nullptr) state.SkipWithError("the drag left the chooser");
}
BENCHMARK(BM_ChooserDragFrame)->Unit(benchmark::kMillisecond);

void BM_ReferenceOutputCopy(benchmark::State& state) {
    bench_support::copyOneOutput(state, kOutputWidth, kOutputHeight);
}
BENCHMARK(BM_ReferenceOutputCopy)->Unit(benchmark::kMillisecond);

}  // namespace
