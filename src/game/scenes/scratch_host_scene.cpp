/*
 * Ties one scratch picture to the scene's life: create and show "will" start it, hide "will" and
 * destroy stop it, and m_running keeps these overlapping calls from starting or stopping it twice.
 */
#include "game/scenes/scratch_host_scene.hpp"

namespace game {

void ScratchHostScene::create(const nlohmann::json& params) {
    (void)params;
    (void)loadScratchEngine(m_ctx, m_game);
    start();
}

void ScratchHostScene::show(engine::ScenePhase phase, const nlohmann::json& params) {
    (void)params;
    // On the first entry create() has normally started the picture already; this starts it when
    // the scene is shown again after a hide.
    if (phase == engine::ScenePhase::Will && !m_running) start();
    // Every screen but the splash is built anew on each entry.
    if (phase == engine::ScenePhase::Did) m_ctx.engine.scenes().removeHidden();
}

void ScratchHostScene::hide(engine::ScenePhase phase) {
    if (phase == engine::ScenePhase::Will) stop();
}

void ScratchHostScene::destroy() {
    stop();
}

void ScratchHostScene::start() {
    const auto& packs = m_game.content.packs;
    if (packs.empty()) {
        m_ctx.logger.warning("game_scene", "no picture packs: nothing to scratch");
        return;
    }
    // Ids count from 1: with 3 packs, id 3 is packs[2], while 0 and 4 become 1, which is also
    // stored for the other users of m_game.
    if (m_game.scratchId < 1 || m_game.scratchId > static_cast<int>(packs.size())) {
        m_ctx.logger.warning("game_scene", "scratchId ", m_game.scratchId, " is not a pack: starting pack 1");
        m_game.scratchId = 1;
    }
    auto& scratch = loadScratchEngine(m_ctx, m_game).manager();
    scratch.initWithScratchPack(view(), packs[static_cast<size_t>(m_game.scratchId - 1)]);
    m_running = true;
}

void ScratchHostScene::stop() {
    if (!m_running || !m_game.scratchEngine) return;
    m_game.scratchEngine->manager().destroy();
    m_running = false;
}

}  // namespace game
