// Applies a script's actions (script.hpp) as their time comes: input, system and resize events
// go to the engine as the platform would send them; screenshots, tree dumps, scene changes and
// popups go through the app's hooks. The actions were checked when the script was read, so
// nothing here can fail on a line; a hook that fails has logged why, and the script goes on.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "app/script.hpp"

namespace engine {
class Engine;
}

namespace app {

class ScriptPlayer {
  public:
    struct Hooks {
        std::function<void(const std::filesystem::path&)> screenshot;
        std::function<void(const std::filesystem::path&)> dumpTree;
        std::function<void(const std::string&)> openPopup;
        // The chosen pack's position, set before the scene that reads it is made.
        std::function<void(int)> setScratchId;
    };

    ScriptPlayer(engine::Engine& engine, Hooks hooks) : m_engine(engine), m_hooks(std::move(hooks)) {}

    void load(Script script) {
        m_script = std::move(script);
        m_next = 0;
    }
    [[nodiscard]] bool empty() const { return m_script.actions.empty(); }
    [[nodiscard]] double endMs() const { return m_script.endMs(); }
    // Every action has been applied.
    [[nodiscard]] bool finished() const { return m_next >= m_script.actions.size(); }
    // Applies every action due at or before nowMs that has not been applied yet.
    void applyDue(double nowMs);

  private:
    void apply(const Action& action);

    engine::Engine& m_engine;
    Hooks m_hooks;
    Script m_script;
    std::size_t m_next = 0;
};

}  // namespace app
