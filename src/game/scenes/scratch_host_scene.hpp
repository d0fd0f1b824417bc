// The game screen's scene name, "Classes.Scenes.GameScene", held for now by a minimal host: it
// runs the scratch engine on the pack at scratchId, with no buttons. Entering it makes the
// scratch engine's modules on the first entry (they are kept for the run); each entry starts the
// pack at scratchId, and leaving or destroying it tears the picture down. A scratchId outside
// the packs starts the first pack, with one warning.
#pragma once

#include "engine/scene/scene_manager.hpp"
#include "foundation/startup/app_context.hpp"
#include "game/game_services.hpp"

namespace game {

class ScratchHostScene final : public engine::Scene {
  public:
    static constexpr const char* kName = "Classes.Scenes.GameScene";

    ScratchHostScene(foundation::AppContext& ctx, GameServices& game) : m_ctx(ctx), m_game(game) {}
    void create(const nlohmann::json& params) override;
    void show(engine::ScenePhase phase, const nlohmann::json& params) override;
    void hide(engine::ScenePhase phase) override;
    void destroy() override;

  private:
    void start();
    void stop();

    foundation::AppContext& m_ctx;
    GameServices& m_game;
    bool m_running = false;
};

}  // namespace game
