// Runs the whole app headless for acceptance tests: a fresh data folder (kept across launches
// of one harness), the console captured line by line, and the runner's own GameApp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/game_app.hpp"
#include "support/engine_fixture.hpp"

namespace testing_support {

// One frame of the runner, which steps 30 frames a second, in ms.
inline constexpr double kFrame = 1000.0 / 30;

class AppHarness {
  public:
    AppHarness() = default;

    // Starts the app (ending a running one first). Null, with a test failure, when it cannot start.
    app::GameApp* launch(app::RunOptions options = {});
    app::GameApp& game() { return *m_game; }
    // Sends the exit event and drops the app, as the end of a run does.
    void quit();

    const std::filesystem::path& dataDir() const { return m_dir.path(); }
    std::vector<std::string>& console() { return m_console; }
    // Console lines (a framed line counts as its own lines) that contain the text.
    std::vector<std::string> linesWith(const std::string& text) const;
    // Index of the first console line at or after from that contains the text; -1 when none.
    int find(const std::string& text, int from = 0) const;

  private:
    TempDir m_dir;
    std::vector<std::string> m_console;
    std::unique_ptr<app::GameApp> m_game;
};

}  // namespace testing_support
