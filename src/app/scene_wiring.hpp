// Registers the game's screens with the scene manager: each is made anew at every entry from
// the context and whatever the services hold then (the UI kit and the ad layer are built
// during start-up, after the registration and before the first screen is made). The context,
// the services and the logger must outlive the registrations (the app removes every scene
// before they go).
#pragma once

#include "app/services.hpp"
#include "engine/scene/scene_manager.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/startup/app_context.hpp"

namespace app {

void registerScenes(engine::SceneManager& scenes, foundation::AppContext& ctx, Services& services,
                    foundation::Logger& logger);

}  // namespace app
