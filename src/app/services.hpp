// The composition root's service structs, one per layer above the foundation. Each owns its
// layer's modules, typed; the context's hooks point into them for start-up, and screens and
// tests read them here.
#pragma once

#include <memory>
#include <optional>

#include "foundation/startup/stand_ins.hpp"
#include "game/game_services.hpp"
#include "game/menu/rate_flow.hpp"
#include "game/menu/store_rating.hpp"
#include "game/scenes/level_sounds.hpp"
#include "telemetry/analytics.hpp"
#include "telemetry/stathat.hpp"
#include "ui/ui_services.hpp"

namespace app {

struct TelemetryServices {
    std::unique_ptr<telemetry::Analytics> analytics;
    std::unique_ptr<telemetry::StatHat> stathat;
};

struct AdsServices {
    // The ad manager start-up builds (ads::AdsManager), through the port the screens use;
    // tests may put in an ad layer of their own.
    std::unique_ptr<foundation::AdsService> adsManager;
};

struct Services {
    game::GameServices game;
    // The sounds the chooser plays past the sound module, loaded once for the run.
    game::LevelSounds levelSounds;
    // The store's rating popup the menu's rate flow asks for on Apple; the desktop has no store.
    std::unique_ptr<game::menu::StoreRating> storeRating;
    // The store hosts of settings.json, read when the menu is first built (a missing one is
    // said once, not at every visit).
    std::optional<game::menu::StoreHosts> storeHosts;
    ui::UiServices ui;
    TelemetryServices telemetry;
    AdsServices ads;
};

}  // namespace app
