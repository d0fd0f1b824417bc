// Start-up: runs once, top to bottom, in a fixed order (later steps read what earlier ones
// set), then installs the app-wide handlers (system events, resize, the simulator's keys) and
// hands control to the splash scene. Nothing here stops the app: a missing section degrades
// only the feature that reads it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/handle.hpp"
#include "engine/core/listener_list.hpp"
#include "foundation/startup/app_context.hpp"

namespace foundation {

class Startup {
public:
    static constexpr const char* kSplashScene = "Classes.Scenes.splash";

    explicit Startup(AppContext& ctx);
    ~Startup();

    // Steps 2 to 22; the content area and settings (step 1) are already in the context.
    void run();

    // The resize handler; the Android start timer runs it too.
    void onResize();
    // Defined but installed for no event.
    bool myUnhandledErrorListener(const nlohmann::json& event);

    bool splashPending() const { return m_once; }
    engine::TimerId startTimer() const { return m_startTimer; }

    // Logger options for this device (release builds log warnings and errors only).
    nlohmann::json loggerOptions() const;

private:
    void onSystemEvent(const engine::SystemEvent& e);
    bool onKey(const engine::KeyEvent& e);
    void fillSceneState();
    void countStarts();
    std::string platformText() const;

    AppContext& m_ctx;
    bool m_once = true;
    engine::TimerId m_startTimer;
    // The app-wide handlers and the start timer; cleared with the module.
    engine::Scope m_scope;
};

}  // namespace foundation
