#include "game/scenes/splash_scene.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "foundation/audio/sound.hpp"

namespace game {

void SplashScene::create(const nlohmann::json& params) {
    (void)params;
    m_background = m_ctx.engine.display().newImage(view(), {.file = kBackground});
    if (m_background) m_background->name = "background";
    if (m_ui) {
        m_back = m_ui->keyHandler([] { return true; });
        m_ui->subscribeBackButton(m_back);
    }
    // A window can be resized at any time: the pictures stay centred on the new screen. Start-up's
    // own resize handler runs first (it was added first), so the screen figures are the new ones.
    scope().hold(m_ctx.engine.resizeListeners().add([this](const engine::ResizeEvent&) { layout(); }));
    layout();
}

void SplashScene::show(engine::ScenePhase phase, const nlohmann::json& params) {
    (void)params;
    if (phase != engine::ScenePhase::Did) return;
    ++m_shown;
    m_shownAt = m_ctx.engine.clock().nowMs();
    buildLogo();
    scope().performWithDelay(kJingleAt, [this] {
        if (m_ctx.sound) m_ctx.sound->loadAndPlaySoundFile(kJingle);
    });
    // Each step starts when the one before ends, counted from the plan rather than from the
    // frame that ended it, so the frames' rounding does not add up along the chain.
    const double fadeOutAt = kFadeInAt + kFadeMs + kHoldMs, menuAt = fadeOutAt + kFadeMs + kPauseMs;
    auto until = [this](double planned) {
        return std::max(0.0, m_shownAt + planned - m_ctx.engine.clock().nowMs());
    };
    auto goToMenu = [this, until, menuAt] {
        scope().performWithDelay(until(menuAt), [this] { m_ctx.engine.scenes().gotoScene(kNextScene); });
    };
    auto fadeOut = [this, until, fadeOutAt, goToMenu] {
        scope().transitionTo(
            *m_logoGroup, {.time = kFadeMs, .delay = until(fadeOutAt), .alpha = 0.0, .onComplete = goToMenu});
    };
    scope().transitionTo(*m_logoGroup,
                         {.time = kFadeMs, .delay = kFadeInAt, .alpha = 1.0, .onComplete = fadeOut});
}

void SplashScene::destroy() {
    if (m_ui) m_ui->unsubscribeBackButton(m_back);
}

void SplashScene::buildLogo() {
    auto& tree = m_ctx.engine.display();
    m_logoGroup = tree.newGroup(view());
    m_logoGroup->name = "logo";
    m_logoGroup->alpha = 0;
    m_logo = tree.newImage(m_logoGroup, {.file = kLogo});
    m_lettering = tree.newImage(m_logoGroup, {.file = kLettering});
    layout();
}

// The logo is 0.44 h tall; the lettering is scaled by the logo's factor, not one of its own,
// and sits right below it; the pair is centred on the screen.
void SplashScene::layout() {
    const auto& screen = m_ctx.screen;
    if (m_background) {
        m_background->x = screen.centerX;
        m_background->y = screen.centerY;
        m_background->width = screen.w;
        m_background->height = screen.h;
    }
    if (!m_logo || !(m_logo->naturalHeight > 0)) return;
    const double f = kLogoShare * screen.h / m_logo->naturalHeight;
    m_logo->width = m_logo->naturalWidth * f;
    m_logo->height = m_logo->naturalHeight * f;
    const double lettering = m_lettering ? m_lettering->naturalHeight * f : 0;
    m_logo->x = screen.centerX;
    m_logo->y = screen.centerY - lettering / 2;
    if (!m_lettering) return;
    m_lettering->width = m_lettering->naturalWidth * f;
    m_lettering->height = lettering;
    m_lettering->x = m_logo->x;
    m_lettering->y = m_logo->y + m_logo->height / 2 + lettering / 2;
}

}  // namespace game
