// Start-up: runs once, top to bottom, in a fixed order (later steps read what earlier ones
// set), then installs the app-wide handlers (system events, resize, the simulator's keys) and
// hands control to the splash scene. Nothing here stops the app: a missing section degrades
// only the feature that reads it.
//
// Startup refers to the context it is given, which must outlive it; its handlers and the
// Android start timer go with it.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/handle.hpp"
#include "engine/core/listener_list.hpp"
#include "engine/scene/scope.hpp"
#include "foundation/startup/app_context.hpp"

namespace foundation {

class Startup {
  public:
    static constexpr const char* kSplashScene = "Classes.Scenes.splash";

    explicit Startup(AppContext& ctx);
    ~Startup();

    // The sequence after the content area and settings, which are already in the context.
    void run();

    // The resize handler; the Android start timer runs it too.
    void onResize();
    // Defined but installed for no event.
    bool myUnhandledErrorListener(const nlohmann::json& event);

    bool splashPending() const { return m_once; }
    engine::TimerId startTimer() const { return m_startTimer; }

    // Logger options for this device (release builds log warnings and errors only).
    nlohmann::json loggerOptions() const;

    // The source files of the start-up modules at the project root (this sequence and the
    // content area), by the names the compiler gives them: the logger's root files, so log
    // positions print relative to this folder whatever the files are called.
    static std::vector<std::string> rootSourceFiles();

  private:
    void setEnvironment();
    void loadLogger();
    void publishScreen();
    void loadPlayerData();
    void loadStateAndAppSettings();
    void loadFonts();
    void stampCreationTime();
    void startAnalytics();
    void mergeAppJson();
    void startSound();
    void defaultParentGate();
    void loadTranslations();
    void buildAds();
    void fillSceneState();
    void countLaunch();
    void countStarts();
    void registerPopups();
    void installHandlers();
    void enterFirstScene();

    void onSystemEvent(const engine::SystemEvent& e);
    bool onKey(const engine::KeyEvent& e);
    void logScreen();

    AppContext& m_ctx;
    bool m_once = true;
    engine::TimerId m_startTimer;
    // The app-wide handlers and the start timer; cleared with the module.
    engine::Scope m_scope;
};

}  // namespace foundation
