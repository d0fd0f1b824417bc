/*
 * Starts and ends app runs over one data folder and searches the console text they leave. Lines of
 * successive launches pile up in one list, which launch() does not clear, so a search after a
 * relaunch also meets the earlier run's lines unless it starts from a later index.
 */
#include "support/app_harness.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace testing_support {

app::GameApp* AppHarness::launch(app::RunOptions options) {
    quit();
    options.headless = true;
    if (options.resources.empty()) options.resources = SCRATCH_RESOURCE_DIR;
    if (!options.dataDir) options.dataDir = m_dir.path();
    std::string error;
    m_game = app::GameApp::create(options, &error, [this](const std::string& text) {
        std::istringstream lines(text);
        // Text such as "a\nb\n" adds two lines, with no empty one after the last break.
        std::string line;
        while (std::getline(lines, line)) m_console.push_back(line);
    });
    if (!m_game) ADD_FAILURE() << "app did not start: " << error;
    return m_game.get();
}

void AppHarness::quit() {
    if (!m_game) return;
    m_game->exit();
    m_game.reset();
}

std::vector<std::string> AppHarness::linesWith(const std::string& text) const {
    std::vector<std::string> out;
    for (const auto& l : m_console)
        if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
}

int AppHarness::find(const std::string& text, int from) const {
    // A negative start counts as 0; one past the end finds nothing.
    for (int i = std::max(0, from); i < static_cast<int>(m_console.size()); ++i)
        if (m_console[i].find(text) != std::string::npos) return i;
    return -1;
}

}  // namespace testing_support
