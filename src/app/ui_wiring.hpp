// Builds the UI layer when the popup modules first load the UI kit during start-up: the kit,
// the sheet handler, the popup manager (whose popups start-up registers right after) and the
// two parental gates, each gate with a generator of its own seeded once from the context's
// source (so a run with a fixed seed asks the same sums). Points the context's popup hook at
// the manager. Everything given must outlive the services built.
#pragma once

#include <functional>
#include <string>

#include "engine/engine_fwd.hpp"
#include "engine/native/native_services.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/startup/app_context.hpp"
#include "ui/ui_services.hpp"

namespace app {

struct UiWiring {
    engine::Engine& engine;
    foundation::Logger& logger;
    const engine::Storage& storage;
    engine::NativeServices& native;
    foundation::AppContext& ctx;
    std::function<void(const std::string&)> print;
};

void buildPopups(const UiWiring& wiring, ui::UiServices& out);

}  // namespace app
