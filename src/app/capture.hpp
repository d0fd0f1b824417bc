// Screenshots: the runner's --screenshot and script lines, and the capture key. A screenshot
// is drawn to a draft in the temporary folder, checked to be a whole PNG, and only then written
// to its target through the atomic writer (see output_file.hpp), so a full disk never leaves
// half a picture where the old one was. The capture key ("c") writes capture-N.png into the
// temporary folder, numbered on across runs; only the newest kCapturesKept stay, as a key held
// down or pressed all session would fill the disk.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {
class Engine;
class Storage;
}  // namespace engine
namespace foundation {
class Logger;
}

namespace app {

inline constexpr std::size_t kCapturesKept = 10;

// The frame as it is now; false, logged, when it cannot be written whole.
[[nodiscard]] bool takeScreenshot(engine::Engine& engine, const engine::Storage& storage,
                                  foundation::Logger& logger, const std::filesystem::path& file);

// The capture key's screenshot: the written file, or "" when it failed (logged).
std::string captureScreen(engine::Engine& engine, const engine::Storage& storage, foundation::Logger& logger);

}  // namespace app
