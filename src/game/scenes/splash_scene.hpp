// The first scene the app enters. For now a plain title card in the game's colours, under the
// name the rest of the app goes to.
#pragma once

#include "engine/scene/scene_manager.hpp"
#include "foundation/startup/app_context.hpp"

namespace game {

class SplashScene final : public engine::Scene {
  public:
    explicit SplashScene(foundation::AppContext& ctx) : m_ctx(ctx) {}
    void create(const nlohmann::json& params) override;
    void show(engine::ScenePhase phase, const nlohmann::json& params) override;

    int timesShown() const { return m_shown; }

  private:
    foundation::AppContext& m_ctx;
    int m_shown = 0;
};

}  // namespace game
