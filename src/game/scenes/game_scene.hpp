// GameScene ("Classes.Scenes.GameScene"): the screen on which a picture is scratched. It lays the
// background, runs the scratch engine's Manager on the pack at scratchId and puts five small
// buttons along the top edge: home (to the chooser), restart, change cover effect, and the
// previous and next arrows, which appear only after a completed picture and only where a
// neighbouring pack exists. A completion hides home, restart and effect for four seconds
// (particlesStartCallback); restart, effect and an app resume bring them back at once, with
// the arrows hidden. The back key does nothing here.
//
// Ownership: the scene owns its buttons (in its view), the re-show timer, the fades, the key
// and system listeners (all in its scope, so none outlives it) and one fade per button: a new
// fade or opacity of a button ends the one running on it. The Manager belongs to the game's
// services; the scene starts its picture at create and destroys it when it hides. The
// navigation sound is loaded once per run and kept in the game's services.
//
// How it fails: a button image or the background that does not load leaves that image out (the
// display tree has said why) and the button still works; a scratchId outside the packs starts
// the first pack, with one warning.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/audio/audio.hpp"
#include "engine/scene/scene_manager.hpp"
#include "foundation/startup/app_context.hpp"
#include "game/game_services.hpp"

namespace game {

class GameScene final : public engine::Scene {
  public:
    static constexpr const char* kName = "Classes.Scenes.GameScene";
    static constexpr const char* kChooserScene = "Classes.Scenes.LevelScene";
    static constexpr const char* kNavigationSound = "Resource/Sounds/navigation.mp3";
    static constexpr const char* kChannel = "game_scene";
    static constexpr double kMargin = 4;
    static constexpr double kFadeMs = 250;
    static constexpr double kReShowMs = 4000;
    // Above channel 2, which every clearing stops in the same frame as the press.
    static constexpr int kFirstNavigationChannel = 3;

    enum class Button { Home, Previous, Next, Restart, Effect };

    GameScene(foundation::AppContext& ctx, GameServices& game) : m_ctx(ctx), m_game(game) {}
    void create(const nlohmann::json& params) override;
    void show(engine::ScenePhase phase, const nlohmann::json& params) override;
    void hide(engine::ScenePhase phase) override;
    void destroy() override;

    // At every completion: home, restart and effect fade out; they come back after 4000 ms.
    void hideGameButtons();
    // The re-show: the available arrows and the three others fade in.
    void showGameButtons();
    // Raises the buttons above a new picture; home, restart and effect at opacity 1.
    void bringButtonsToFront(bool hideArrows);

    engine::Group* button(Button which) const { return m_buttons[index(which)].group; }
    bool reShowPending() const;

  private:
    struct ButtonState {
        engine::Group* group = nullptr;
        engine::TweenId fade;
    };
    static size_t index(Button which) { return static_cast<size_t>(which); }

    Manager& manager();
    void startPicture();
    void makeButtons();
    engine::Group* createButton(Button which, const char* image, double x, double y, double alpha);
    bool onActionTouch(Button which, const engine::TouchEvent& event);
    bool onArrowTouch(Button which, const engine::TouchEvent& event);
    void goHome();
    void restartPressed();
    void effectPressed();
    // +1 for next, -1 for previous.
    void step(int direction);
    void onSystemEvent(const engine::SystemEvent& event);
    bool onKey(const engine::KeyEvent& event);

    void fadeTo(Button which, double alpha);
    void setOpacity(Button which, double alpha);
    void cancelReShow();
    void report(const char* action);
    void playNavigationSound();

    foundation::AppContext& m_ctx;
    GameServices& m_game;
    std::array<ButtonState, 5> m_buttons{};
    // The touch that last began on home, restart or effect: one memory for the three.
    std::optional<int64_t> m_rememberedTouch;
    engine::TimerId m_reShow;
    engine::Subscription m_keyListener;
    engine::Subscription m_particlesStart;  // while a picture is shown
    bool m_running = false;
};

}  // namespace game
