// A run's script: JSON lines, each with "at" (ms since start) and one action:
//   {"at": 100, "touch": {"phase": "began", "x": 10, "y": 20}}   (content units; "id" optional)
//   {"at": 200, "key": {"name": "back", "phase": "down"}}
//   {"at": 300, "system": "suspend"}                               (suspend, resume, exit)
//   {"at": 400, "resize": {"width": 1280, "height": 720}}          (output pixels)
//   {"at": 500, "screenshot": "shot.png"}
//   {"at": 600, "dumpTree": "tree.json"}
//   {"at": 700, "goto": {"scene": "Classes.Scenes.GameScene", "scratchId": 3}}   (scratchId optional)
//   {"at": 800, "popup": "AppSettingsPopup"}   (a registered popup, as the game opens it, or "ParentLock")
// Lines are kept in time order (stable for equal times); a bad line is an error naming its line.
// "at" is at most a day (kMaxScriptMs): a longer script is a mistake that would run for ever.
// A resize must fit engine::OutputBounds. The file is a regular file of at most
// engine::kMaxScriptFileBytes; a folder, a pipe or a device is an unreadable script.
// Each line is read once, here, into a typed action; the script player applies them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/input/events.hpp"

namespace app {

inline constexpr double kMaxScriptMs = 24.0 * 60 * 60 * 1000;
// Far beyond the packs there are; a scene that gets a position past its packs says so itself.
inline constexpr int64_t kMaxScratchId = 1000000;

namespace script {
struct Touch {
    engine::TouchPhase phase;
    double x = 0, y = 0;  // content units
    int64_t id = 1;
};
struct Key {
    std::string name;
    std::optional<engine::KeyPhase> phase;  // none: down, then up
};
struct System {
    engine::SystemEventType type;
};
struct Resize {
    int width = 0, height = 0;  // output pixels
};
struct Screenshot {
    std::filesystem::path file;
};
struct DumpTree {
    std::filesystem::path file;
};
struct Goto {
    std::string scene;
    std::optional<int> scratchId;
};
struct Popup {
    std::string name;
};
}  // namespace script

using Action = std::variant<script::Touch, script::Key, script::System, script::Resize, script::Screenshot,
                            script::DumpTree, script::Goto, script::Popup>;

struct ScriptAction {
    double at = 0;
    Action action;
    int line = 0;
};

struct Script {
    std::vector<ScriptAction> actions;
    double endMs() const { return actions.empty() ? 0 : actions.back().at; }
};

[[nodiscard]] std::optional<Script> parseScript(const std::string& text, std::string* error);
[[nodiscard]] std::optional<Script> loadScript(const std::filesystem::path& file, std::string* error);

}  // namespace app
