// The menu "Classes.Scenes.MenuScene" as far as the game has one yet: a background and the
// large play button (icon "play" on "blue", 2 h / 7 square, centred) that opens the picture
// chooser "Classes.Scenes.LevelScene". Once shown it removes the hidden scenes, as every
// screen but the splash does, which ends the splash and its back-key handler. The button
// belongs to the scene's view; the resize listener to its scope.
#pragma once

#include "engine/scene/scene_manager.hpp"
#include "foundation/startup/app_context.hpp"
#include "ui/kit/ui_kit.hpp"

namespace game {

class MenuScene final : public engine::Scene {
  public:
    static constexpr const char* kName = "Classes.Scenes.MenuScene";
    static constexpr const char* kChooser = "Classes.Scenes.LevelScene";

    MenuScene(foundation::AppContext& ctx, ui::Ui& ui) : m_ctx(ctx), m_ui(ui) {}
    void create(const nlohmann::json& params) override;
    void show(engine::ScenePhase phase, const nlohmann::json& params) override;

    ui::IconButton* playButton() const { return m_play; }

  private:
    void layout();

    foundation::AppContext& m_ctx;
    ui::Ui& m_ui;
    engine::RectObject* m_background = nullptr;
    ui::IconButton* m_play = nullptr;
};

}  // namespace game
