// A long play's memory, in the whole app headless on the simulator at content scale 2 (an
// output of 1138 by 640), on the game screen: the next arrow pressed 100 times, each press
// followed by a frame and its draw, which go through every picture five times. Reported:
//   - peak_5_mb, peak_100_mb: the process's peak resident memory after 5 presses and after 100,
//     and growth_mb between them (the goal: within 20 MB);
//   - first_visit_ms: the median press, frame and draw onto a picture not shown before, and
//     warm_ms the same between two pictures shown a moment ago (the goal: within 2x);
//   - image_cache_mb: what the image cache holds at the end.
// Alone in its program, so that the peak is this play's. One output's worth of memcpy is the
// yardstick the times are read against.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_app.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "foundation/persistence/state.hpp"
#include "game/scenes/game_scene.hpp"
#include "headless_stage.hpp"

namespace {

// The process's peak resident memory (VmHWM) in megabytes.
double peakMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_MemorySoakNextPresses(benchmark::State& state) {
    BenchApp app("memory-soak");
    app::GameApp* game = app.game();
    if (!game) {
        state.SkipWithError("the app did not start");
        return;
    }
    auto& e = game->engine();
    game->advance(100);
    game->ctx().state->set("sound", false, false);
    game->services().game.scratchId = 1;
    e.scenes().gotoScene(game::GameScene::kName);
    game->advance(100);
    auto* scene = dynamic_cast<game::GameScene*>(e.scenes().currentScene());
    if (!scene) {
        state.SkipWithError("the app did not reach the game screen");
        return;
    }
    using Button = game::GameScene::Button;
    auto press = [&](Button arrow) {
        const auto start = std::chrono::steady_clock::now();
        auto* group = scene->button(arrow);
        group->alpha = 1;  // the arrows take touches once they show
        e.touch().dispatch(engine::TouchPhase::Ended, {group->x, group->y}, 1, e.clock().nowMs());
        app.frame();
        e.draw();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    const int packs = static_cast<int>(game->services().game.content.packs.size());
    double peak5 = 0, peak100 = 0;
    std::vector<double> first, warm;
    for (auto _ : state) {
        for (int i = 1; i <= 100; ++i) {
            const double ms = press(Button::Next);
            if (i < packs) first.push_back(ms);
            if (i == 5) peak5 = peakMb();
        }
        peak100 = peakMb();
        for (int i = 0; i < 20; ++i) warm.push_back(press(i % 2 ? Button::Next : Button::Previous));
    }
    state.counters["peak_5_mb"] = peak5;
    state.counters["peak_100_mb"] = peak100;
    state.counters["growth_mb"] = peak100 - peak5;
    state.counters["first_visit_ms"] = median(first);
    state.counters["warm_ms"] = median(warm);
    state.counters["image_cache_mb"] = static_cast<double>(e.display().images().bytes()) / (1 << 20);
    state.counters["packs"] = packs;
}
BENCHMARK(BM_MemorySoakNextPresses)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReferenceOutputCopy(benchmark::State& state) {
    bench_support::copyOneOutput(state, 1138, 640);
}
BENCHMARK(BM_ReferenceOutputCopy)->Unit(benchmark::kMillisecond);

}  // namespace
