/*
 * Builds the particle configuration, the filter effects and the Manager as one unit and hands out
 * the single instance kept in the game services. The Manager holds references to the other two, so
 * it is made last and destroyed first.
 */
#include "game/scratch/scratch_engine.hpp"

#include "foundation/audio/sound.hpp"
#include "foundation/persistence/user_data.hpp"
#include "game/game_services.hpp"

namespace game {

// The members are initialised in declaration order, so both modules exist before their references
// go into ScratchParts. Audio and sound are passed as plain pointers; the context keeps ownership.
ScratchEngine::ScratchEngine(foundation::AppContext& ctx, GameServices& game)
    : m_particleConfig(ctx.screen.w),
      m_filterEffects(ctx.device.profile.highPrecisionShaders, ctx.device.profile.store, *ctx.userData,
                      ctx.engine.display(), ctx.rng),
      m_manager(std::make_unique<Manager>(ScratchParts{.engine = ctx.engine,
                                                       .screen = ctx.screen,
                                                       .audio = ctx.audio.get(),
                                                       .sound = ctx.sound.get(),
                                                       .analytics = ctx.layers.analytics,
                                                       .logger = ctx.logger,
                                                       .rng = ctx.rng,
                                                       .game = game,
                                                       .filterEffects = m_filterEffects,
                                                       .particleConfig = m_particleConfig})) {}

ScratchEngine::~ScratchEngine() {
    // The Manager's destructor tears down a running picture, which must happen while the modules
    // it refers to are alive.
    m_manager.reset();
}

// Later calls return the same object and do not read ctx. The reference is valid as long as
// game.scratchEngine holds it.
ScratchEngine& loadScratchEngine(foundation::AppContext& ctx, GameServices& game) {
    if (!game.scratchEngine) game.scratchEngine = std::make_unique<ScratchEngine>(ctx, game);
    return *game.scratchEngine;
}

}  // namespace game
