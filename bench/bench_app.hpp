// The whole app for a benchmark: headless on the simulator profile, on a data folder of its
// own that goes with it, run past start-up's own entry into the splash. Benchmarks then go to
// the screen they measure; null game() when the app did not start.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/game_app.hpp"

class BenchApp {
  public:
    explicit BenchApp(const std::string& name)
        : m_dir(std::filesystem::temp_directory_path() /
                (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(s_count++))) {
        app::RunOptions options{
            .headless = true, .resources = SCRATCH_RESOURCE_DIR, .dataDir = m_dir, .seed = 7};
        std::string error;
        m_game = app::GameApp::create(options, &error, [](const std::string&) {});
        if (m_game) m_game->advance(1000);
    }
    ~BenchApp() {
        if (m_game) m_game->exit();
        m_game.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;

    app::GameApp* game() const { return m_game.get(); }
    void frame() { m_game->advance(m_game->engine().frameMs()); }

  private:
    static inline int s_count = 0;
    std::filesystem::path m_dir;
    std::unique_ptr<app::GameApp> m_game;
};
