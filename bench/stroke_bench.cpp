// What a stroke costs now that a long move is stamped along its whole segment, in the whole app,
// headless on the simulator (569 by 320 content units, the cover at 2 pixels a unit), pack 1 on
// the game screen:
//   - BM_MovedOfLength/N: one "moved" event of N units through the whole dispatch (hit test over
//     the 100 cells, the picture's handler, the stamps along the segment with the cells they
//     uncover, a spark burst on one move in three). Counters: stamps a move (about N / 10) and
//     the time of each of them; the goal is a 200-unit move under 0.2 ms.
//   - BM_StampPixelsCopy: the yardstick for one stamp: memcpy of the rows of the cover a brush
//     stamp covers (128 by 128 pixels). A stamp of a move should stay within 4 times of it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/game_app.hpp"
#include "bench_app.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "game/scenes/game_scene.hpp"

namespace {

constexpr int kCoverWidth = 1138, kCoverHeight = 640, kBrushSide = 128;

class ScratchApp {
  public:
    ScratchApp() : m_app("stroke-bench"), m_game(m_app.game()) {
        if (!m_game) return;
        m_game->engine().scenes().gotoScene(game::GameScene::kName);
        m_game->advance(100);
    }
    bool ok() const { return m_game && m_game->services().game.scratchEngine; }
    engine::Engine& engine() { return m_game->engine(); }
    game::Manager& manager() { return m_game->services().game.scratchEngine->manager(); }

  private:
    BenchApp m_app;
    app::GameApp* m_game;
};

// Back and forth across the middle of the picture, N units each way, one event a move; the
// stroke marks the cells along one row, so the picture never completes.
void BM_MovedOfLength(benchmark::State& state) {
    ScratchApp s;
    if (!s.ok()) {
        state.SkipWithError("the app did not reach the game screen");
        return;
    }
    const double length = static_cast<double>(state.range(0));
    const double left = 284.5 - length / 2, right = 284.5 + length / 2;
    auto& touch = s.engine().touch();
    const double t = s.engine().clock().nowMs();
    touch.dispatch(engine::TouchPhase::Began, {left, 170}, 1, t);
    const int stampsBefore = s.manager().stampCount();
    int i = 0;
    for (auto _ : state) {
        touch.dispatch(engine::TouchPhase::Moved, {i % 2 ? left : right, 170}, 1, t);
        ++i;
    }
    const double stamps = s.manager().stampCount() - stampsBefore;
    touch.dispatch(engine::TouchPhase::Ended, {left, 170}, 1, t);
    state.counters["stamps_per_move"] = stamps / static_cast<double>(state.iterations());
    // Seconds per stamp, shown in the unit of the time column.
    state.counters["per_stamp"] =
        benchmark::Counter(stamps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["completed"] = s.manager().completed() ? 1 : 0;
}
BENCHMARK(BM_MovedOfLength)->Arg(11)->Arg(80)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_StampPixelsCopy(benchmark::State& state) {
    std::vector<uint8_t> from(static_cast<size_t>(kCoverWidth) * kCoverHeight * 4, 0x80), to(from.size());
    int i = 0;
    for (auto _ : state) {
        // Along a row of the cover, as the stamps of a move land.
        const int x = 200 + (i++ * 20) % 600, y = 280;
        for (int row = y; row < y + kBrushSide; ++row) {
            const size_t at = (static_cast<size_t>(row) * kCoverWidth + static_cast<size_t>(x)) * 4;
            std::memcpy(to.data() + at, from.data() + at, kBrushSide * 4);
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StampPixelsCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
