#include "app/scene_wiring.hpp"

#include "foundation/config/settings.hpp"
#include "foundation/startup/startup.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scenes/level_scene.hpp"
#include "game/scenes/menu_scene.hpp"
#include "game/scenes/more_games_scene.hpp"
#include "game/scenes/splash_scene.hpp"

namespace app {

void registerScenes(engine::SceneManager& scenes, foundation::AppContext& ctx, Services& services,
                    foundation::Logger& logger) {
    // The kit is made during start-up, after the scenes are registered, and before any is made.
    scenes.registerScene(foundation::Startup::kSplashScene, [&services, &ctx] {
        // The splash takes the kit as a pointer and is made even when there is none yet; the menu
        // and the level scene take a reference and so check first.
        return std::make_unique<game::SplashScene>(ctx, services.ui.kit.get());
    });
    scenes.registerScene(game::MenuScene::kName,
                         [&services, &ctx, &logger]() -> std::unique_ptr<engine::Scene> {
                             auto& s = services;
                             // The kit is dereferenced below, so without one the factory returns
                             // null instead of a scene.
                             if (!s.ui.kit) return nullptr;
                             // Made at the first menu entry and kept for later ones. A rating put
                             // into the services beforehand is used as it stands.
                             if (!s.storeRating)
                                 s.storeRating = std::make_unique<game::menu::StandInStoreRating>(logger);
                             // The optional itself is the "already read" mark, shared with the
                             // more-games scene: whichever of the two is entered first reads the
                             // settings.
                             if (!s.storeHosts)
                                 s.storeHosts = game::menu::readStoreHosts(ctx.settings->table(), logger);
                             // What is passed with get() may be null at this entry, and the
                             // services keep ownership. The dereferenced parts were all ensured
                             // above.
                             return std::make_unique<game::MenuScene>(
                                 ctx, game::MenuParts{.game = s.game,
                                                      .kit = *s.ui.kit,
                                                      .popups = s.ui.popupManager.get(),
                                                      .ads = s.ads.adsManager.get(),
                                                      .storeRating = *s.storeRating,
                                                      .hosts = *s.storeHosts,
                                                      .translation = s.ui.translation.get()});
                         });
    scenes.registerScene(game::GameScene::kName,
                         [&services, &ctx] { return std::make_unique<game::GameScene>(ctx, services.game); });
    // The ad layer is built during start-up: the chooser takes whatever is there at each entry.
    scenes.registerScene(game::LevelScene::kName, [&services, &ctx]() -> std::unique_ptr<engine::Scene> {
        auto& s = services;
        // The same condition as for the menu: LevelScene takes the kit by reference. The ad layer
        // and popup manager go as pointers and may be null.
        if (!s.ui.kit) return nullptr;
        return std::make_unique<game::LevelScene>(ctx, s.game, *s.ui.kit, s.levelSounds,
                                                  s.ads.adsManager.get(), s.ui.popupManager.get());
    });
    // The house apps and the window gate as they stand at each entry.
    scenes.registerScene(game::MoreGamesScene::kName,
                         [&services, &ctx, &logger]() -> std::unique_ptr<engine::Scene> {
                             auto& s = services;
                             if (!s.storeHosts)
                                 s.storeHosts = game::menu::readStoreHosts(ctx.settings->table(), logger);
                             return std::make_unique<game::MoreGamesScene>(
                                 ctx, game::MoreGamesParts{.game = s.game,
                                                           .ads = s.ads.adsManager.get(),
                                                           .parentLock = s.ui.parentLock.get(),
                                                           .hosts = *s.storeHosts});
                         });
}

}  // namespace app
