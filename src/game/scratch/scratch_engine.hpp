// The scratch engine's modules, made together the first time the game screen opens and kept for
// the run: ParticleConfig (its rising table takes the content width of that moment),
// FilterEffects (its effect list is fixed then) and the Manager. The game layer's services own
// it; the Manager goes first, as it refers to the other two.
#pragma once

#include <memory>

#include "foundation/startup/app_context.hpp"
#include "game/content/particle_config.hpp"
#include "game/effects/filter_effects.hpp"
#include "game/scratch/scratch_manager.hpp"

namespace game {

struct GameServices;

class ScratchEngine {
  public:
    ScratchEngine(foundation::AppContext& ctx, GameServices& game);
    ~ScratchEngine();

    ParticleConfig& particleConfig() { return m_particleConfig; }
    FilterEffects& filterEffects() { return m_filterEffects; }
    Manager& manager() { return *m_manager; }

  private:
    ParticleConfig m_particleConfig;
    FilterEffects m_filterEffects;
    std::unique_ptr<Manager> m_manager;
};

// The modules of the game's services, made on the first call.
ScratchEngine& loadScratchEngine(foundation::AppContext& ctx, GameServices& game);

}  // namespace game
