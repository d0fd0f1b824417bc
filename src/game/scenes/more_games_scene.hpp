// The more-games screen "Classes.Scenes.MoreGamesScene": the maker's other apps from the
// house-ad catalogue as tiles four to a row on a list that scrolls up and down, under a blue
// header with a back button and the title "More Games". A tile opens its app's store page: on
// Apple devices only through the window gate (ParentLock), whatever the gate switch says,
// elsewhere at once with a "PromoClicked" report and the "market://" link turned into the web
// store's page. The back button (with the navigation sound) and the release of the back or
// deleteBack key go to the scene shown before this one. Creating it reports "PromoBait" with
// the baitPackageName parameter, then the screen view.
//
// Built anew at every entry. What the build makes belongs to the scene's view and scope; the
// key listener and the list with its tiles go at hide "will". The navigation sound is the
// run's one handle in GameServices, shared with the game screen. parentLockCallback holds only
// the link and the app's open-URL service, so it may outlive the screen, as it does.
//
// How it fails: no ad layer or no records builds no tiles; a tile whose picture does not load
// keeps its card and title (the image loader said why); no window gate on Apple, no store
// host for a "market://" link, or no previous scene each log one warning and open nothing.
#pragma once

#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/scene_manager.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "foundation/startup/app_context.hpp"
#include "foundation/text/fonts.hpp"
#include "game/game_services.hpp"
#include "game/menu/rate_flow.hpp"
#include "game/scenes/list_item_touch.hpp"
#include "ui/gates/parent_lock.hpp"

namespace game {

// What the screen uses beyond the context; all of it outlives the scene.
struct MoreGamesParts {
    GameServices& game;
    foundation::AdsService* ads = nullptr;  // null: no tiles
    ui::ParentLock* parentLock = nullptr;   // the window gate of Apple devices
    menu::StoreHosts hosts;
};

class MoreGamesScene final : public engine::Scene {
  public:
    static constexpr const char* kName = "Classes.Scenes.MoreGamesScene";
    static constexpr const char* kNavigationSound = "Resource/Sounds/navigation.mp3";
    static constexpr const char* kBackButton = "Resource/Images/Buttons/arrow_left.png";
    static constexpr const char* kTracker = "ga_crosspromo";
    static constexpr int kFirstSoundChannel = 2;

    MoreGamesScene(foundation::AppContext& ctx, MoreGamesParts parts)
        : m_ctx(ctx), m_parts(std::move(parts)) {}
    void create(const nlohmann::json& params) override;
    void show(engine::ScenePhase phase, const nlohmann::json& params) override;
    void hide(engine::ScenePhase phase) override;

    // What the build made, for the tests; null or empty once hidden.
    engine::ScrollView* list() const { return m_list; }
    const std::vector<engine::Group*>& tiles() const { return m_tiles; }
    engine::DisplayObject* backButton() const;
    engine::DisplayObject* title() const;
    // The common title size and line height; nothing when there was no record.
    const std::optional<foundation::FontFit>& titleFit() const { return m_fit; }

  private:
    void buildHeaderAndList();
    void buildBackButton();
    void buildTiles();
    engine::Group* buildTile(const nlohmann::json& record, double tileWidth);
    void press(const nlohmann::json& record);
    bool onBackButton(const engine::TouchEvent& event);
    bool onKey(const engine::KeyEvent& event);
    void goBack();
    void playNavigationSound();
    std::string font() const;

    foundation::AppContext& m_ctx;
    MoreGamesParts m_parts;

    // Per build.
    engine::ScrollView* m_list = nullptr;
    std::vector<engine::Group*> m_tiles;
    engine::ObjectId m_back, m_title;
    std::optional<foundation::FontFit> m_fit;
    ListItemTouches m_itemTouches;
    engine::Subscription m_keys;
};

}  // namespace game
