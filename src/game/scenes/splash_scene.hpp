// The splash screen "Classes.Scenes.splash", the first screen of every run: the maker's logo
// and lettering over a full-screen background fade in and out, the jingle plays, and the
// menu follows. Timings from show "did": the pair fades in from 300 ms over 1500 ms, the
// jingle starts at 800 ms, a 400 ms hold, the fade-out over 1500 ms, then a 1000 ms pause and
// a plain change to the menu at 4700 ms. Each step is chained to the end of the one before
// (the holds are the delays of the fades that follow them), and lands where the plan has it.
//
// While the splash exists the back key (and "q") is taken and does nothing: it subscribes at
// create and lets go at destroy, which comes when the menu removes the hidden scenes. Its
// timers and fades belong to the scene's scope, so nothing of it runs after it is gone.
// A picture that does not load is left out (the display tree has said why).
#pragma once

#include "engine/scene/scene_manager.hpp"
#include "foundation/startup/app_context.hpp"
#include "ui/kit/ui_kit.hpp"

namespace game {

class SplashScene final : public engine::Scene {
  public:
    static constexpr const char* kBackground = "lib/splash/bg.png";
    static constexpr const char* kLogo = "lib/splash/logo.png";
    static constexpr const char* kLettering = "lib/splash/logo_text.png";
    static constexpr const char* kJingle = "lib/sound/jingle.mp3";
    static constexpr const char* kNextScene = "Classes.Scenes.MenuScene";
    static constexpr double kFadeInAt = 300, kFadeMs = 1500, kJingleAt = 800, kHoldMs = 400, kPauseMs = 1000;
    // The logo's height, as a share of the screen height.
    static constexpr double kLogoShare = 0.44;

    // ui may be null (no back-key subscription then).
    SplashScene(foundation::AppContext& ctx, ui::Ui* ui) : m_ctx(ctx), m_ui(ui) {}
    void create(const nlohmann::json& params) override;
    void show(engine::ScenePhase phase, const nlohmann::json& params) override;
    void destroy() override;

    int timesShown() const { return m_shown; }
    // The frame clock at show "did", where the timings count from.
    double shownAtMs() const { return m_shownAt; }
    engine::Group* logoGroup() const { return m_logoGroup; }

  private:
    void buildLogo();
    void layout();

    foundation::AppContext& m_ctx;
    ui::Ui* m_ui;
    int m_shown = 0;
    double m_shownAt = 0;
    ui::KeyHandler m_back;
    engine::ImageObject* m_background = nullptr;
    engine::Group* m_logoGroup = nullptr;
    engine::ImageObject* m_logo = nullptr;
    engine::ImageObject* m_lettering = nullptr;
};

}  // namespace game
