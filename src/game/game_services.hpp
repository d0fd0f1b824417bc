// The game layer's share of the app: the content tables and the values the screens pass to
// each other by the names the app gives them. The composition root owns one; start-up's
// content-tables hook fills `content`, the chooser and the game screen write the rest.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/listener_list.hpp"
#include "game/content/content_tables.hpp"
#include "game/scratch/scratch_engine.hpp"

namespace game {

struct GameServices {
    ContentTables content;
    // 1-based position of the current pack in content.packs.
    int scratchId = 1;
    bool hasShowRatePopup = false;
    // The game screen listens here while it shows a picture (holding the Subscription); the
    // completion calls it as the reward particles start. Behind a pointer so that the services
    // can be reset whole; never null.
    using ParticlesStart = engine::ListenerList<std::function<void()>>;
    std::unique_ptr<ParticlesStart> particlesStartCallback = std::make_unique<ParticlesStart>();
    // The scratch engine, made when the game screen first opens (loadScratchEngine) and kept.
    std::unique_ptr<ScratchEngine> scratchEngine;
    // The game screen's navigation sound, loaded when the screen is first made and kept for the
    // run: a screen that went must not cut the press that left it.
    engine::SoundHandle navigationSound;
};

}  // namespace game
