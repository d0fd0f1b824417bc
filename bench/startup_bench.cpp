// Start-up to the first drawn frame: the whole app built headless (settings, player data and
// state read from a data folder that already holds them, as on every launch but the first),
// start-up run, one frame run and drawn. The time per iteration is one launch.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "app/game_app.hpp"

namespace {

void BM_LaunchToFirstFrame(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / ("scratch-bench-" + std::to_string(::getpid()));
    app::RunOptions options{.headless = true, .resources = SCRATCH_RESOURCE_DIR, .dataDir = dir};
    auto quiet = [](const std::string&) {};
    {
        std::string error;
        auto first = app::GameApp::create(options, &error, quiet);  // writes the player's files
        if (!first) {
            state.SkipWithError(error.c_str());
            return;
        }
        first->exit();
    }
    for (auto _ : state) {
        std::string error;
        auto game = app::GameApp::create(options, &error, quiet);
        game->engine().frame();
        game->engine().draw();
        benchmark::DoNotOptimize(game->engine().frameCount());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
