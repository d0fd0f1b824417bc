// The picture chooser, scene "Classes.Scenes.LevelScene": the twenty thumbnails of the packs in
// two rows on a list that scrolls sideways, with a house-ad tile in the middle when the ad
// layer supplies a record; a tap on a thumbnail opens that picture in the game screen, the back
// arrow goes to the main menu, and the back key shows a hint bar whose second quick press is
// left to the platform (on Android it leaves the app).
//
// Built anew at every entry; what must outlive a build lives elsewhere: the list's position in
// UserData (scrollPositionX/Y, stored when a thumbnail or the back arrow is pressed and
// restored over 1500 ms at the next build, clamped by the list to its bounds), the chosen pack
// in GameServices, the selection sound in the LevelSounds the composition root keeps.
// Everything the build makes belongs to the scene's view and scope; the key listener and the
// hint bar go at hide "will".
//
// How it fails: a house-ad record whose creative does not load builds no tile, as if there
// were no record; a missing install-button picture leaves the tile without a button; a
// thumbnail or background that does not load is left out (the image loader has said why); a
// selection sound that does not load plays nothing.
#pragma once

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/scene_manager.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "foundation/startup/app_context.hpp"
#include "game/game_services.hpp"
#include "game/scenes/level_back_presses.hpp"
#include "game/scenes/level_layout.hpp"
#include "game/scenes/level_sounds.hpp"
#include "game/scenes/list_item_touch.hpp"
#include "ui/kit/ui_kit.hpp"
#include "ui/popups/popup_manager.hpp"

namespace game {

class LevelScene final : public engine::Scene {
  public:
    static constexpr const char* kName = "Classes.Scenes.LevelScene";
    static constexpr const char* kGameScene = "Classes.Scenes.GameScene";
    static constexpr const char* kMenuScene = "Classes.Scenes.MenuScene";
    static constexpr const char* kGate = "ParentGatePopup";
    static constexpr double kGateShare = 0.9;
    static constexpr const char* kSelectionSound = "Resource/Sounds/scratchSelected.mp3";
    static constexpr const char* kHint = "Press back twice to exit game";
    static constexpr double kHandOverDistance = ListItemTouches::kHandOverDistance;
    static constexpr double kRestoreMs = 1500;
    static constexpr int kSoundChannel = 2;

    // ads may be null (no ad layer): no tile; popups may be null: with the parental gate on,
    // the house ad then stays closed. Everything else must outlive the scene.
    LevelScene(foundation::AppContext& ctx, GameServices& game, ui::Ui& ui, LevelSounds& sounds,
               foundation::AdsService* ads, ui::PopupManager* popups = nullptr);

    void create(const nlohmann::json& params) override;
    void show(engine::ScenePhase phase, const nlohmann::json& params) override;
    void hide(engine::ScenePhase phase) override;

    // What the build made, for the tests and the tree dump's readers.
    engine::ScrollView* list() const { return m_list; }
    engine::Group* houseAdTile() const { return m_tile; }
    engine::Group* hintBar() const { return m_hint; }
    const std::optional<LevelLayout>& layout() const { return m_layout; }

  private:
    void buildBackground();
    void buildList();
    // The tile for the record, or null when its creative does not load.
    engine::Group* buildHouseAdTile(const nlohmann::json& record, engine::Size size);
    void buildHintBar();
    void buildBackArrow();
    // The rule shared by thumbnails and the tile: a move of more than 10 hands the touch to the
    // list, an end that was not handed over presses.
    bool onItemTouch(const engine::TouchEvent& event, const std::function<void()>& press);
    void choose(int pack);
    void storePosition();
    void openHouseAd(const nlohmann::json& record);
    bool onKey(const engine::KeyEvent& event);
    void startHintCycle();
    void playSelectionSound();

    foundation::AppContext& m_ctx;
    GameServices& m_game;
    ui::Ui& m_ui;
    LevelSounds& m_sounds;
    foundation::AdsService* m_ads;
    ui::PopupManager* m_popups;

    // Per build.
    std::optional<LevelLayout> m_layout;
    engine::ScrollView* m_list = nullptr;
    engine::Group* m_tile = nullptr;
    engine::Group* m_hint = nullptr;
    BackPresses m_backPresses;
    engine::TweenId m_hintOut, m_hintBack;
    engine::Subscription m_keys;
    ListItemTouches m_itemTouches;
};

}  // namespace game
