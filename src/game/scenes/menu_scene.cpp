#include "game/scenes/menu_scene.hpp"

namespace game {

void MenuScene::create(const nlohmann::json& params) {
    (void)params;
    auto& engine = m_ctx.engine;
    m_background = engine.display().newRect(view(), {.fill = {0.55f, 0.82f, 0.98f, 1}});
    m_background->name = "background";
    const double side = 2 * m_ctx.screen.h / 7;
    m_play = m_ui.createIconButton(
        "play", "blue", [&engine](const engine::TouchEvent&) { engine.scenes().gotoScene(kChooser); }, side,
        side, false, false, true, view());
    m_play->name = "play";
    // Start-up's resize handler runs first (it was added first): the screen figures are the new ones.
    scope().hold(engine.resizeListeners().add([this](const engine::ResizeEvent&) { layout(); }));
    layout();
}

void MenuScene::show(engine::ScenePhase phase, const nlohmann::json& params) {
    (void)params;
    if (phase == engine::ScenePhase::Did) m_ctx.engine.scenes().removeHidden();
}

void MenuScene::layout() {
    const auto& screen = m_ctx.screen;
    m_background->x = m_play->x = screen.centerX;
    m_background->y = m_play->y = screen.centerY;
    m_background->width = screen.w;
    m_background->height = screen.h;
}

}  // namespace game
