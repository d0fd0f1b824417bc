// The composition root's service structs, one per layer above the foundation. Each owns its
// layer's modules, typed; the context's hooks point into them for start-up, and screens and
// tests read them here. The telemetry and ad layers are stand-ins until they are built.
#pragma once

#include <memory>

#include "foundation/startup/stand_ins.hpp"
#include "game/game_services.hpp"
#include "ui/ui_services.hpp"

namespace app {

struct TelemetryServices {
    std::unique_ptr<foundation::StandInAnalytics> analytics;
    std::unique_ptr<foundation::StandInStatHat> stathat;
};

struct AdsServices {
    std::unique_ptr<foundation::StandInAds> adsManager;
};

struct Services {
    game::GameServices game;
    ui::UiServices ui;
    TelemetryServices telemetry;
    AdsServices ads;
};

}  // namespace app
