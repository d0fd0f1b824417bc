// The main menu "Classes.Scenes.MenuScene": the floor with four photo frames (or the splash
// picture), the play button that opens the picture chooser, the settings button that opens the
// settings popup, the rate button that starts the rate flow, the house-ad tile, and on
// every fourth launch count the rating popup, once per run. The buttons fade in 250 ms after
// the menu appears, over 500 ms; the music starts then; the menu listens to no keys.
//
// The rate flow (the rate button, and the rating popup's RateButton) marks hasRatedGame, sends
// "MenuScene" / "onRateGame" and opens this store's page: the web store page on Google, the web
// link on Amazon, the store's own rating popup on Apple, and nothing where there is no store
// (one line says so; the mark and the event stay). With useParentGate on, all of that waits for
// a right answer in the parental gate; a wrong one closes the gate and nothing else happens.
//
// The house-ad tile comes only when the ad layer gives a record; a tap on it opens the focused
// app's link as delivered, or the more-games screen, through the same gate.
//
// Ownership: the pictures and buttons belong to the scene's view. Popups lie above every scene
// and outlive it; what they call back into the menu is guarded by the scene's scope, so a popup
// answered after the menu has gone calls nothing. Without a popup manager the popups are
// skipped with one warning each time; a gated action then stays closed.
#pragma once

#include "engine/scene/scene_manager.hpp"
#include "foundation/startup/app_context.hpp"
#include "game/game_services.hpp"
#include "game/menu/menu_layout.hpp"
#include "game/menu/rate_flow.hpp"
#include "game/menu/store_rating.hpp"
#include "ui/kit/ui_kit.hpp"
#include "ui/popups/popup_manager.hpp"
#include "ui/translation/translation_module.hpp"

namespace game {

// What the menu uses beyond the context; all of it outlives the scene.
struct MenuParts {
    GameServices& game;
    ui::Ui& kit;
    ui::PopupManager* popups = nullptr;
    foundation::AdsService* ads = nullptr;
    menu::StoreRating& storeRating;
    menu::StoreHosts hosts;
    // The tile's "more games" text; null: the key itself.
    ui::TranslationModule* translation = nullptr;
};

class MenuScene final : public engine::Scene {
  public:
    static constexpr const char* kName = "Classes.Scenes.MenuScene";
    static constexpr const char* kChooser = "Classes.Scenes.LevelScene";
    static constexpr const char* kMoreGames = "Classes.Scenes.MoreGamesScene";

    MenuScene(foundation::AppContext& ctx, MenuParts parts) : m_ctx(ctx), m_parts(std::move(parts)) {}
    void create(const nlohmann::json& params) override;
    void show(engine::ScenePhase phase, const nlohmann::json& params) override;
    void hide(engine::ScenePhase phase) override;

    ui::IconButton* playButton() const { return m_play; }
    ui::IconButton* settingsButton() const { return m_settings; }
    ui::IconButton* rateButton() const { return m_rate; }
    engine::Group* buttons() const;
    // The house-ad tile; null when the ad layer had no record.
    engine::Group* houseAdTile() const;
    // The rating popup this build opened; 0 when it opened none.
    ui::PopupId ratePopup() const { return m_ratePopup; }

  private:
    void buildBackground();
    void buildButtons();
    void askForHouseAd();
    void layout();
    // Opens a popup of the manager centred on the screen at share w by share h; its (empty)
    // group goes into the view. 0 when there is no manager or no such popup.
    ui::PopupId openPopup(const std::string& module, const std::string& popupName,
                          ui::PopupCallbacks callbacks, double share);
    void openHouseAd(const nlohmann::json& record);
    // A gated action: behind the parental gate when useParentGate is on, else a click and at once.
    // False when the gate was asked for and could not open.
    bool throughGate(std::function<void()> action);
    void startRateFlow(bool fromRatePopup);
    void completeRating();
    void openStorePage(const menu::RateTarget& target);

    foundation::AppContext& m_ctx;
    MenuParts m_parts;
    engine::ObjectId m_background;
    std::array<engine::ObjectId, 4> m_polaroids{};
    engine::ObjectId m_buttons, m_tile;
    ui::IconButton* m_play = nullptr;
    ui::IconButton* m_settings = nullptr;
    ui::IconButton* m_rate = nullptr;
    ui::PopupId m_ratePopup = 0;
};

}  // namespace game
