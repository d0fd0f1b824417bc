// The scratch engine in the whole app, headless on the simulator (569 by 320 content units, an
// output of 1138 by 640 pixels), pack 1 on the game screen:
//   - one "moved" event through the whole dispatch (hit test over the 100 cells on the stage, the
//     picture's handler, a brush stamp into the cover, a spark burst on one move in three);
//   - the frame of a fast scratch: two moves a frame at 30 frames a second (60 a second), the
//     frame's steps (sparks), the dirty rectangle's upload and the draw of the whole screen;
//   - soaks of restarts and of next/previous (destroy, then the neighbouring pack), whose
//     counters are the display objects, textures, emitters, particle types, live particles and
//     loaded sounds before and after: they must not grow.
// One output's worth of memcpy is the yardstick a frame is read against.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game_app.hpp"
#include "bench_app.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "game/scenes/game_scene.hpp"
#include "headless_stage.hpp"

namespace {

constexpr int kOutputWidth = 1138, kOutputHeight = 640;

// The app at the game screen with pack 1, on a data folder of its own.
class ScratchApp {
  public:
    ScratchApp() : m_app("scratch-bench"), m_game(m_app.game()) {
        if (!m_game) return;
        m_game->engine().scenes().gotoScene(game::GameScene::kName);
        m_game->advance(100);
    }

    bool ok() const { return m_game && m_game->services().game.scratchEngine; }
    app::GameApp& app() { return *m_game; }
    engine::Engine& engine() { return m_game->engine(); }
    game::Manager& manager() { return m_game->services().game.scratchEngine->manager(); }
    void frame() { m_game->advance(engine().frameMs()); }

  private:
    BenchApp m_app;
    app::GameApp* m_game;
};

// A stroke inside one cell: two points 12 units apart, so every move stamps.
void BM_MovedEventThroughTheDispatch(benchmark::State& state) {
    ScratchApp s;
    if (!s.ok()) {
        state.SkipWithError("the app did not reach the game screen");
        return;
    }
    auto& touch = s.engine().touch();
    double t = s.engine().clock().nowMs();
    touch.dispatch(engine::TouchPhase::Began, {250, 150}, 1, t);
    int i = 0;
    for (auto _ : state) {
        touch.dispatch(engine::TouchPhase::Moved, {i % 2 ? 250.0 : 262.0, 150}, 1, t);
        ++i;
    }
    touch.dispatch(engine::TouchPhase::Ended, {250, 150}, 1, t);
    state.counters["hit_testable_cells"] = 0;
    for (auto* c : s.manager().cells()) state.counters["hit_testable_cells"] += c->isHitTestable ? 1 : 0;
    state.counters["stamps"] = s.manager().stampCount();
}
BENCHMARK(BM_MovedEventThroughTheDispatch)->Unit(benchmark::kMicrosecond);

// The finger circles the middle of the picture at 60 moves a second without ever completing it
// (it stays within 40 cells); each iteration is one frame: two moves, the frame and its draw.
void BM_FastScratchFrame(benchmark::State& state) {
    ScratchApp s;
    if (!s.ok()) {
        state.SkipWithError("the app did not reach the game screen");
        return;
    }
    auto& e = s.engine();
    if (e.platform().renderer().outputWidth() != kOutputWidth) {
        state.SkipWithError("not the simulator's output");
        return;
    }
    int step = 0;
    auto point = [&step] {
        const double a = step * 0.21;
        return engine::Point{284.5 + 120 * std::cos(a), 160 + 70 * std::sin(a * 1.3)};
    };
    auto p0 = point();
    e.inject(engine::TouchInput{engine::TouchPhase::Began, p0.x, p0.y, 1, true});
    auto frame = [&] {
        for (int k = 0; k < 2; ++k) {
            ++step;
            auto p = point();
            e.inject(engine::TouchInput{engine::TouchPhase::Moved, p.x, p.y, 1, true});
        }
        s.frame();
        e.draw();
    };
    for (int i = 0; i < 60; ++i) frame();
    for (auto _ : state) frame();
    state.counters["completed"] = s.manager().completed() ? 1 : 0;
    state.counters["stamps"] = s.manager().stampCount();
    state.counters["uploads"] = static_cast<double>(s.manager().cover()->uploadCount());
    state.counters["live_sparks"] = static_cast<double>(s.manager().particles().liveParticleCount());
}
BENCHMARK(BM_FastScratchFrame)->Unit(benchmark::kMillisecond);

struct Counts {
    double objects, textures, emitters, types, particles, sounds;
};

Counts countsOf(ScratchApp& s) {
    auto& kit = s.manager().particles();
    return {static_cast<double>(s.engine().display().liveCount()),
            static_cast<double>(s.engine().platform().renderer().liveTextureCount()),
            static_cast<double>(kit.emitterCount()),
            static_cast<double>(kit.typeCount()),
            static_cast<double>(kit.liveParticleCount()),
            static_cast<double>(s.manager().loadedSoundCount())};
}

void report(benchmark::State& state, const Counts& before, const Counts& after) {
    state.counters["objects_before"] = before.objects;
    state.counters["objects_after"] = after.objects;
    state.counters["textures_before"] = before.textures;
    state.counters["textures_after"] = after.textures;
    state.counters["emitters_before"] = before.emitters;
    state.counters["emitters_after"] = after.emitters;
    state.counters["types_before"] = before.types;
    state.counters["types_after"] = after.types;
    state.counters["particles_after"] = after.particles;
    state.counters["sounds_before"] = before.sounds;
    state.counters["sounds_after"] = after.sounds;
}

// A scratch, a completion's worth of cells and a restart, then a frame (the removed objects are
// freed at its fixed point) and a draw, 1,000 times.
void BM_SoakRestarts(benchmark::State& state) {
    ScratchApp s;
    if (!s.ok()) {
        state.SkipWithError("the app did not reach the game screen");
        return;
    }
    auto& e = s.engine();
    auto cycle = [&] {
        for (int i = 0; i < 75; ++i) {
            // The top row above the game screen's buttons, which cover its cells down to y 44.
            const double x = (i % 10 + 0.5) * 56.9, y = i < 10 ? 2 : (i / 10 + 0.5) * 32;
            e.inject(engine::TouchInput{engine::TouchPhase::Began, x, y, 1, true});
            e.inject(engine::TouchInput{engine::TouchPhase::Ended, x, y, 1, true});
        }
        s.frame();
        s.manager().restart();
        s.frame();
        e.draw();
    };
    // Enough builds for each of the three patterns of the solid-colour cover to have been drawn.
    for (int i = 0; i < 30; ++i) cycle();
    const Counts before = countsOf(s);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) cycle();
    report(state, before, countsOf(s));
}
BENCHMARK(BM_SoakRestarts)->Iterations(1)->Unit(benchmark::kMillisecond);

// The game screen's arrows: destroy, then start the next (or previous) pack in the same view.
void BM_SoakNextPrevious(benchmark::State& state) {
    ScratchApp s;
    if (!s.ok()) {
        state.SkipWithError("the app did not reach the game screen");
        return;
    }
    auto& game = s.app().services().game;
    auto* view = s.engine().scenes().currentScene()->view();
    auto& e = s.engine();
    int step = 0;
    auto cycle = [&] {
        const int packs = static_cast<int>(game.content.packs.size());
        // Forward twice, back once: every pack comes round, in both directions.
        const int move = step++ % 3 == 2 ? -1 : 1;
        game.scratchId = (game.scratchId - 1 + move + packs) % packs + 1;
        s.manager().destroy();
        s.manager().initWithScratchPack(view, game.content.packs[static_cast<size_t>(game.scratchId - 1)]);
        e.inject(engine::TouchInput{engine::TouchPhase::Began, 200, 150, 1, true});
        e.inject(engine::TouchInput{engine::TouchPhase::Moved, 230, 160, 1, true});
        e.inject(engine::TouchInput{engine::TouchPhase::Ended, 230, 160, 1, true});
        s.frame();
        e.draw();
    };
    // Every pack once, so that each picture's texture has been made.
    for (int i = 0; i < 60; ++i) cycle();
    const Counts before = countsOf(s);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) cycle();
    report(state, before, countsOf(s));
}
BENCHMARK(BM_SoakNextPrevious)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReferenceOutputCopy(benchmark::State& state) {
    bench_support::copyOneOutput(state, kOutputWidth, kOutputHeight);
}
BENCHMARK(BM_ReferenceOutputCopy)->Unit(benchmark::kMillisecond);

}  // namespace
