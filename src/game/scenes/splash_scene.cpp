#include "game/scenes/splash_scene.hpp"

namespace game {

void SplashScene::create(const nlohmann::json& params) {
    (void)params;
    auto& tree = m_ctx.engine.display();
    double w = m_ctx.engine.actualContentWidth(), h = m_ctx.engine.actualContentHeight();
    auto* bg = tree.newRect(view(), {.x = m_ctx.screen.centerX,
                                     .y = m_ctx.screen.centerY,
                                     .width = w,
                                     .height = h,
                                     .fill = {0.55f, 0.82f, 0.98f, 1}});
    bg->name = "background";
    auto* card = tree.newRect(view(), {.x = m_ctx.screen.centerX,
                                       .y = m_ctx.screen.centerY,
                                       .width = 300,
                                       .height = 110,
                                       .cornerRadius = 24,
                                       .fill = {1, 0.8f, 0.2f, 1}});
    card->name = "card";
    auto* title = tree.newText(
        view(),
        {.text = "Mottlebay", .font = "LilitaOne-Regular", .fontSize = 48, .fill = {0.2f, 0.25f, 0.55f, 1}});
    title->name = "title";
    title->x = m_ctx.screen.centerX;
    title->y = m_ctx.screen.centerY;
    // A window can be resized at any time: the card stays centred on the new screen. Start-up's
    // own resize handler runs first (it was added first), so the centre is already the new one.
    scope().hold(m_ctx.engine.resizeListeners().add([this, bg, card, title](const engine::ResizeEvent&) {
        bg->x = card->x = title->x = m_ctx.screen.centerX;
        bg->y = card->y = title->y = m_ctx.screen.centerY;
        bg->width = m_ctx.engine.actualContentWidth();
        bg->height = m_ctx.engine.actualContentHeight();
    }));
}

void SplashScene::show(engine::ScenePhase phase, const nlohmann::json& params) {
    (void)params;
    if (phase == engine::ScenePhase::Did) ++m_shown;
}

}  // namespace game
