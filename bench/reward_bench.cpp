// The game screen at its busiest and its arrows, in the whole app headless on the simulator
// (569 by 320 content units), at content scale 1 (an output of 569 by 320) and 2 (1138 by 640):
//   - the busiest frame (variant 0): a completed picture with its cover fading, its title fading in and its
//     zoom running, 15 rising reward particles and 150 burst particles; each iteration is one
//     frame (the particles' step, the animations) and the draw of the whole screen. Every 20
//     frames, outside the timing, the picture is restarted and completed again and the particles
//     are thrown anew, so every timed frame has the full load. Variants 1 to 3 hold the cover
//     still, hold the picture still or leave the particles out, to show what each part costs;
//   - next and previous as one operation: the arrow's release through the touch dispatch (destroy,
//     then the neighbouring pack's picture, cover, grid and emitters, the buttons raised), and the
//     same followed by the next frame and draw, which uploads the new cover.
// One output's worth of memcpy at each scale is the yardstick the frames are read against.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game_app.hpp"
#include "bench_app.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "foundation/persistence/state.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scratch/scratch_completion.hpp"
#include "headless_stage.hpp"

namespace {

constexpr double kW = 569, kH = 320;
constexpr int kFramesPerLoad = 20;

// The app on the game screen with a pack, at a content scale, on a data folder of its own.
class GameScreenApp {
  public:
    GameScreenApp(int scale, int scratchId) : m_app("reward-bench"), m_game(m_app.game()) {
        if (!m_game) return;
        auto& e = m_game->engine();
        if (scale == 1) e.inject(engine::ResizeEvent{static_cast<int>(kW), static_cast<int>(kH)});
        m_game->advance(100);
        // The rewards start at once, without waiting for a voice.
        m_game->ctx().state->set("sound", false, false);
        m_game->services().game.scratchId = scratchId;
        e.scenes().gotoScene(game::GameScene::kName);
        m_game->advance(100);
    }

    bool ok() const { return m_game && m_game->services().game.scratchEngine && scene(); }
    app::GameApp& app() { return *m_game; }
    engine::Engine& engine() { return m_game->engine(); }
    game::Manager& manager() { return m_game->services().game.scratchEngine->manager(); }
    game::GameScene* scene() const {
        return dynamic_cast<game::GameScene*>(m_game->engine().scenes().currentScene());
    }
    void frame() { m_game->advance(engine().frameMs()); }
    // 75 distinct cells, away from the buttons.
    void complete() {
        for (int i = 0; i < 75; ++i) {
            const double x = (i % 10 + 0.5) * kW / 10, y = (1 + i / 10 + 0.5) * kH / 10;
            engine().inject(engine::TouchInput{engine::TouchPhase::Began, x, y, 1, true});
            engine().inject(engine::TouchInput{engine::TouchPhase::Ended, x, y, 1, true});
        }
        frame();
    }

  private:
    BenchApp m_app;
    app::GameApp* m_game;
};

// Two emitters of the bench's own throw the full load into the view at once: 15 of the rising
// type from the bottom edge and 150 of the burst type from the middle.
void throwLoad(GameScreenApp& s) {
    auto& kit = s.manager().particles();
    auto* view = s.manager().view();
    const std::string rising = "reward3.png", burst = s.manager().subParticleName;
    if (!kit.hasEmitter("benchRising")) {
        (void)kit.createEmitter("benchRising", view, {.x = kW / 2, .y = kH});
        (void)kit.createEmitter("benchBurst", view, {.x = kW / 2, .y = kH / 2});
    }
    // A window of one frame at these rates emits the whole count in the first update.
    (void)kit.attachParticleType("benchRising", rising, 15 * 30, 1000.0 / 30, 0);
    (void)kit.attachParticleType("benchBurst", burst, 150 * 30, 1000.0 / 30, 0);
    (void)kit.startEmitter("benchRising");
    (void)kit.startEmitter("benchBurst");
}

// Which parts of the reward run, for the breakdown: all of them, or one held still (the
// cover opaque-faded at 1 and not fading, the picture not zooming) or left out (no particles).
enum Variant { kAll, kCoverStill, kPictureStill, kNoParticles };

void BM_BusiestRewardFrame(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const auto variant = static_cast<Variant>(state.range(1));
    GameScreenApp s(scale, 1);
    if (!s.ok()) {
        state.SkipWithError("the app did not reach the game screen");
        return;
    }
    auto& e = s.engine();
    auto load = [&] {
        s.manager().restart();
        s.frame();
        s.complete();
        if (variant != kNoParticles) throwLoad(s);
        auto& transitions = s.engine().transitions();
        if (variant == kCoverStill && s.manager().cover()) transitions.cancel(*s.manager().cover());
        if (variant == kPictureStill && s.manager().picture()) transitions.cancel(*s.manager().picture());
        s.frame();
        e.draw();
    };
    load();
    double live = 0, coverAlpha = 0, stepMs = 0, drawMs = 0;
    int frames = 0;
    for (auto _ : state) {
        if (frames > 0 && frames % kFramesPerLoad == 0) {
            state.PauseTiming();
            load();
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        s.frame();
        const auto t1 = std::chrono::steady_clock::now();
        e.draw();
        drawMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
        stepMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        ++frames;
        live += static_cast<double>(s.manager().particles().liveParticleCount());
        coverAlpha += s.manager().cover() ? s.manager().cover()->alpha : 0;
    }
    state.counters["content_scale"] = e.display().contentScale();
    state.counters["output_width"] = e.platform().renderer().outputWidth();
    state.counters["mean_live_particles"] = frames ? live / frames : 0;
    state.counters["mean_cover_alpha"] = frames ? coverAlpha / frames : 0;
    state.counters["title"] = s.manager().completion().titleGroup() ? 1 : 0;
    // Of a frame: its steps (particles, animations, dispatch) and its draw.
    state.counters["step_ms"] = frames ? stepMs / frames : 0;
    state.counters["draw_ms"] = frames ? drawMs / frames : 0;
}
BENCHMARK(BM_BusiestRewardFrame)
    ->ArgNames({"scale", "variant"})
    ->Args({1, kAll})
    ->Args({2, kAll})
    ->Args({2, kCoverStill})
    ->Args({2, kPictureStill})
    ->Args({2, kNoParticles})
    ->Unit(benchmark::kMillisecond);

// The arrows take touches once they show; the bench shows them again before each release.
void arrowRelease(GameScreenApp& s, game::GameScene::Button arrow) {
    auto* group = s.scene()->button(arrow);
    group->alpha = 1;
    s.engine().touch().dispatch(engine::TouchPhase::Ended, {group->x, group->y}, 1,
                                s.engine().clock().nowMs());
}

void nextPrevious(benchmark::State& state, bool withFrame) {
    const int scale = static_cast<int>(state.range(0));
    GameScreenApp s(scale, 7);
    if (!s.ok()) {
        state.SkipWithError("the app did not reach the game screen");
        return;
    }
    using Button = game::GameScene::Button;
    // Both neighbours once, so their pictures have been decoded.
    for (Button b : {Button::Next, Button::Previous, Button::Previous, Button::Next}) {
        arrowRelease(s, b);
        s.frame();
        s.engine().draw();
    }
    bool forward = true;
    for (auto _ : state) {
        // Pack 7 to 8 and back.
        arrowRelease(s, forward ? Button::Next : Button::Previous);
        forward = !forward;
        if (withFrame) {
            s.frame();
            s.engine().draw();
        }
    }
    state.counters["content_scale"] = s.engine().display().contentScale();
    state.counters["scratchId"] = s.app().services().game.scratchId;
}

void BM_NextPreviousRelease(benchmark::State& state) {
    nextPrevious(state, false);
}
BENCHMARK(BM_NextPreviousRelease)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_NextPreviousReleaseAndFrame(benchmark::State& state) {
    nextPrevious(state, true);
}
BENCHMARK(BM_NextPreviousReleaseAndFrame)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ReferenceOutputCopy(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    bench_support::copyOneOutput(state, static_cast<int>(kW) * scale, static_cast<int>(kH) * scale);
}
BENCHMARK(BM_ReferenceOutputCopy)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
