/*
 * Plays a loaded script against the engine: applyDue walks the sorted actions up to the current
 * time and hands each to apply, which turns it into an engine event, a scene change or a hook
 * call. m_next holds the position between calls, so each action is applied once per load.
 */
#include "app/script_player.hpp"

#include <type_traits>

#include "engine/engine.hpp"
#include "engine/scene/scene_manager.hpp"

namespace app {

void ScriptPlayer::applyDue(double nowMs) {
    // With actions at 100, 100 and 250, applyDue(120) applies two and applyDue(300) the third.
    // m_next moves on before apply runs.
    while (m_next < m_script.actions.size() && m_script.actions[m_next].at <= nowMs)
        apply(m_script.actions[m_next++].action);
}

void ScriptPlayer::apply(const Action& action) {
    std::visit(
        [this](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            // The branches must be if constexpr, because each uses members that only its own
            // action type has.
            if constexpr (std::is_same_v<T, script::Touch>) {
                m_engine.inject(engine::TouchInput{a.phase, a.x, a.y, a.id, true});
            } else if constexpr (std::is_same_v<T, script::Key>) {
                if (a.phase) {
                    m_engine.inject(engine::KeyEvent{a.name, *a.phase});
                } else {
                    m_engine.inject(engine::KeyEvent{a.name, engine::KeyPhase::Down});
                    m_engine.inject(engine::KeyEvent{a.name, engine::KeyPhase::Up});
                }
            } else if constexpr (std::is_same_v<T, script::System>) {
                m_engine.inject(engine::SystemEvent{a.type});
            } else if constexpr (std::is_same_v<T, script::Resize>) {
                m_engine.inject(engine::ResizeEvent{a.width, a.height});
            } else if constexpr (std::is_same_v<T, script::Screenshot>) {
                // Hooks are called without a test, and an empty std::function throws, so each hook
                // a script can reach must be set.
                m_hooks.screenshot(a.file);
            } else if constexpr (std::is_same_v<T, script::DumpTree>) {
                m_hooks.dumpTree(a.file);
            } else if constexpr (std::is_same_v<T, script::Goto>) {
                // As the chooser does: the pack first, then the scene, which reads it when it is made.
                if (a.scratchId) m_hooks.setScratchId(*a.scratchId);
                m_engine.scenes().gotoScene(a.scene);
            } else {
                // A type newly added to Action stops the build here instead of being treated as a
                // popup.
                static_assert(std::is_same_v<T, script::Popup>);
                m_hooks.openPopup(a.name);
            }
        },
        action);
}

}  // namespace app
