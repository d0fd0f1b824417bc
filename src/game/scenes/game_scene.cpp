/*
 * Runs the scratch screen: it starts and stops the picture with the scene's phases and turns
 * button touches into calls on the Manager. create makes the background, the picture and then the
 * buttons; hide ends the picture, and show starts it again if the same scene comes back. m_running
 * records that a picture has been started, and the teardown paths test it so that one picture is
 * not destroyed twice. Changes of picture are followed by bringButtonsToFront. When the reward
 * particles start, the buttons fade out and a timer later brings them back, this time with the
 * arrows that lead somewhere.
 */
#include "game/scenes/game_scene.hpp"

#include <string>

#include "engine/display/image_object.hpp"
#include "engine/display/rect_object.hpp"
#include "engine/input/press_rule.hpp"
#include "foundation/persistence/state.hpp"
#include "game/scratch/scratch_engine.hpp"

namespace game {

namespace {

// Home, effect, restart, previous, next: the order in the view and of every raise.
constexpr GameScene::Button kStackOrder[] = {GameScene::Button::Home, GameScene::Button::Effect,
                                             GameScene::Button::Restart, GameScene::Button::Previous,
                                             GameScene::Button::Next};
// The buttons that come back whatever the pack. The arrows are left out because their visibility
// depends on scratchId.
constexpr GameScene::Button kActions[] = {GameScene::Button::Home, GameScene::Button::Restart,
                                          GameScene::Button::Effect};

}  // namespace

// Asks loadScratchEngine each time instead of holding a reference, so no caller depends on a
// member having been set first.
Manager& GameScene::manager() {
    return loadScratchEngine(m_ctx, m_game).manager();
}

void GameScene::create(const nlohmann::json& params) {
    (void)params;
    if (m_ctx.layers.analytics) m_ctx.layers.analytics->scene(std::string(kName));
    if (m_ctx.state) m_ctx.state->set("has_started_game", true, false);

    auto& tree = m_ctx.engine.display();
    const auto& screen = m_ctx.screen;
    const nlohmann::json& state = m_ctx.engine.scenes().state();
    // A scene state that is not an object, or has no bgFile, gives a null value here; the test
    // below then leaves the screen without a background.
    const nlohmann::json bgFile =
        state.is_object() ? state.value("bgFile", nlohmann::json()) : nlohmann::json();
    if (bgFile.is_string()) {
        if (auto* bg = tree.newImage(view(), {.file = bgFile.get<std::string>(),
                                              .width = screen.w,
                                              .height = screen.h,
                                              .x = screen.w / 2,
                                              .y = screen.h / 2}))
            bg->name = "background";
    }

    (void)loadScratchEngine(m_ctx, m_game);
    // The picture goes into the view before the buttons, so the buttons lie over it.
    startPicture();
    makeButtons();

    if (m_ctx.audio && !m_game.navigationSound)
        m_game.navigationSound = m_ctx.audio->loadStream(kNavigationSound);
    // Held for the scene's life and acting only while it is current: a resume restarts the picture.
    scope().hold(
        m_ctx.engine.systemListeners().add([this](const engine::SystemEvent& e) { onSystemEvent(e); }));
}

void GameScene::startPicture() {
    const auto& packs = m_game.content.packs;
    // Both subscriptions are taken before the packs are checked, so the back key is held even when
    // there is nothing to scratch.
    m_particlesStart = m_game.particlesStartCallback->add([this] { hideGameButtons(); });
    m_keyListener = m_ctx.engine.keyListeners().add([this](const engine::KeyEvent& e) { return onKey(e); });
    if (packs.empty()) {
        m_ctx.logger.warning(kChannel, "no picture packs: nothing to scratch");
        return;
    }
    // Valid values run from 1 to the pack count. The replacement is written to the shared
    // services, so the arrows later count from the pack that is really shown.
    if (m_game.scratchId < 1 || m_game.scratchId > static_cast<int>(packs.size())) {
        m_ctx.logger.warning(kChannel, "scratchId ", m_game.scratchId, " is not a pack: starting pack 1");
        m_game.scratchId = 1;
    }
    // scratchId is 1-based: 3 opens packs[2].
    manager().initWithScratchPack(view(), packs[static_cast<size_t>(m_game.scratchId - 1)]);
    // Set after the start, so the early return for an empty pack list leaves it false and hide and
    // destroy do not touch the Manager.
    m_running = true;
}

void GameScene::show(engine::ScenePhase phase, const nlohmann::json& params) {
    (void)params;
    // Shown again without being made anew (a scene change that skipped the chooser): the
    // picture that went with the hide starts again.
    if (phase == engine::ScenePhase::Will && !m_running) {
        startPicture();
        // The buttons already exist in this case and the new picture was added after them, so they
        // must be raised over it. The arrows stay hidden until showGameButtons.
        bringButtonsToFront(true);
    }
    // Every screen but the splash is built anew on each entry.
    if (phase == engine::ScenePhase::Did) m_ctx.engine.scenes().removeHidden();
}

void GameScene::hide(engine::ScenePhase phase) {
    m_ctx.logger.debug(kChannel, "scene:hide");
    // All teardown happens in the Will phase; the later phase finds nothing left to do.
    if (phase != engine::ScenePhase::Will) return;
    m_keyListener.reset();
    cancelReShow();
    // Dropped before the picture is destroyed, so a particle start can no longer begin a fade and
    // a new timer.
    m_particlesStart.reset();
    if (m_running) manager().destroy();
    // Lets show start a picture again and keeps a later destroy from repeating the teardown.
    m_running = false;
}

void GameScene::destroy() {
    m_keyListener.reset();
    cancelReShow();
    // Covers a scene removed while its picture still runs. After a hide the flag is false and the
    // Manager is left alone.
    if (m_running) {
        m_particlesStart.reset();
        manager().destroy();
        m_running = false;
    }
}

void GameScene::makeButtons() {
    const double size = static_cast<double>(m_game.content.buttonWidth);
    const double half = size / 2, y = kMargin + half;
    const double homeX = kMargin + half;
    // These are centres, so each step is half a button, the margin and another half: with a width
    // of 40, previous stands 40 + kMargin right of home.
    const double previousX = homeX + half + kMargin + half;
    const double nextX = previousX + half + kMargin + half;
    // The right-hand pair is measured from the screen's right edge, with restart outermost and
    // effect one step to its left.
    const double restartX = m_ctx.screen.w - kMargin - half;
    const double effectX = restartX - half - kMargin - half;
    // Made in the order of the view: home, effect, restart, previous, next.
    createButton(Button::Home, "Resource/Images/Buttons/home.png", homeX, y, 1);
    createButton(Button::Effect, "Resource/Images/Buttons/settings.png", effectX, y, 1);
    createButton(Button::Restart, "Resource/Images/Buttons/restart.png", restartX, y, 1);
    // The arrows start at opacity 0 and so take no touches until showGameButtons fades them in.
    createButton(Button::Previous, "Resource/Images/Buttons/arrow_left.png", previousX, y, 0);
    createButton(Button::Next, "Resource/Images/Buttons/arrow_right.png", nextX, y, 0);
}

engine::Group* GameScene::createButton(Button which, const char* image, double x, double y, double alpha) {
    auto& tree = m_ctx.engine.display();
    const double w = static_cast<double>(m_game.content.buttonWidth);
    const double h = static_cast<double>(m_game.content.buttonHeight);
    m_ctx.logger.log(
        kChannel, "createButton params",
        nlohmann::json{{"image", image}, {"x", x}, {"y", y}, {"width", w}, {"height", h}, {"alpha", alpha}}
            .dump());
    auto* group = tree.newGroup(view());
    // Keeps what follows the last slash: "Resource/Images/Buttons/home.png" gives "home.png".
    // Without a slash, npos + 1 wraps to 0 and the whole text is the name.
    group->name = std::string(image).substr(std::string(image).rfind('/') + 1);
    group->x = x;
    group->y = y;
    group->alpha = alpha;
    auto* back = tree.newRect(group, {.width = w, .height = h, .cornerRadius = 4, .fill = {0, 0, 0, 0.7f}});
    back->name = "buttonBack";
    if (auto* icon = tree.newImage(group, {.file = image, .width = w, .height = h}))
        icon->name = "buttonImage";
    const bool arrow = which == Button::Previous || which == Button::Next;
    // The group carries the handler; a group at opacity 0 takes no touches.
    group->addTouchListener([this, which, arrow](const engine::TouchEvent& e) {
        return arrow ? onArrowTouch(which, e) : onActionTouch(which, e);
    });
    // Stores the group with an empty fade handle; from here on fadeTo, setOpacity and the raises
    // can reach this button.
    m_buttons[index(which)] = {group, {}};
    return group;
}

bool GameScene::onActionTouch(Button which, const engine::TouchEvent& event) {
    if (which == Button::Restart) m_ctx.logger.debug(kChannel, "restartCallback");
    switch (event.phase) {
        case engine::TouchPhase::Began:
            // The action runs on touch-down, not on release. One remembered finger serves all
            // three action buttons.
            m_rememberedTouch = event.id;
            if (which == Button::Home) goHome();
            if (which == Button::Restart) restartPressed();
            if (which == Button::Effect) effectPressed();
            return true;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            // The end of the finger that pressed clears the memory and is not taken. The end of
            // another finger falls through to the last line, which takes it while the first is
            // still down.
            if (m_rememberedTouch == event.id) {
                m_rememberedTouch.reset();
                return false;
            }
            break;
        case engine::TouchPhase::Moved:
            break;
    }
    // Sliding off does not cancel a press; another finger on a pressed button is swallowed.
    return m_rememberedTouch && *m_rememberedTouch != event.id;
}

bool GameScene::onArrowTouch(Button which, const engine::TouchEvent& event) {
    // Made anew for each event, so nothing carries over from an earlier touch.
    engine::PressState state;
    const engine::PressStep press =
        engine::pressStep(event, state, {.focus = false, .take = engine::PressRule::Take::Press});
    if (press.pressed) step(which == Button::Next ? 1 : -1);
    return press.taken;
}

void GameScene::goHome() {
    // Set before the scene change because showGameButtons tests it: a re-show timer firing
    // meanwhile then brings no buttons back.
    manager().shouldBeDestroyed = true;
    m_ctx.logger.debug("Game Scene", "Home button pressed");
    report("GoHome");
    playNavigationSound();
    // The picture is not destroyed here; hide does that when the scene goes.
    m_ctx.engine.scenes().gotoScene(kChooserScene);
}

void GameScene::restartPressed() {
    report("Restart");
    playNavigationSound();
    // A re-show still pending from the finished picture would otherwise fade the arrows in over
    // the restarted one.
    cancelReShow();
    fadeTo(Button::Previous, 0);
    fadeTo(Button::Next, 0);
    manager().restart();
    // Raised after the restart, so anything it adds to the view ends up behind the buttons.
    // Passing false lets the two arrow fades above run to their end.
    bringButtonsToFront(false);
}

// Follows the same order as restartPressed, with difficulty() in place of restart().
void GameScene::effectPressed() {
    report("ChangeScratchEffect");
    playNavigationSound();
    cancelReShow();
    fadeTo(Button::Previous, 0);
    fadeTo(Button::Next, 0);
    manager().difficulty();
    bringButtonsToFront(false);
}

void GameScene::step(int direction) {
    report(direction > 0 ? "GoNext" : "GoPrevious");
    playNavigationSound();
    // Cut to 0 at once, not faded, so a quick second tap finds no arrow to press while the picture
    // changes.
    setOpacity(Button::Previous, 0);
    setOpacity(Button::Next, 0);
    const auto& packs = m_game.content.packs;
    const int target = m_game.scratchId + direction;
    // Past either end nothing changes: from pack 1 a step back gives 0, and from pack 20 of 20 a
    // step on gives 21. The event and the sound have gone out by then.
    if (target >= 1 && target <= static_cast<int>(packs.size())) {
        m_game.scratchId = target;
        Manager& m = manager();
        // The old picture must go before the next is set up, because both use the same Manager.
        m.destroy();
        m.initWithScratchPack(view(), packs[static_cast<size_t>(target - 1)]);
        m_running = true;
    }
    bringButtonsToFront(true);
}

void GameScene::bringButtonsToFront(bool hideArrows) {
    // Each raise puts its button above the ones before, so the loop ends with the view in
    // kStackOrder.
    for (Button b : kStackOrder)
        if (auto* g = button(b)) g->toFront();
    // Ends a fade of the three that is still running, so they never vanish after the raise.
    for (Button b : kActions) setOpacity(b, 1);
    // True hides the arrows at once and ends their fades. With false a fade started by the caller
    // goes on.
    if (hideArrows) {
        setOpacity(Button::Previous, 0);
        setOpacity(Button::Next, 0);
    }
}

void GameScene::hideGameButtons() {
    for (Button b : {Button::Restart, Button::Home, Button::Effect}) fadeTo(b, 0);
    // A second particle start replaces the first timer, so the delay counts from the latest start
    // and there is one re-show.
    cancelReShow();
    m_reShow = scope().performWithDelay(kReShowMs, [this] {
        // Cleared first, so the handle of a timer that has fired is not taken for a pending one.
        m_reShow = {};
        showGameButtons();
    });
}

void GameScene::showGameButtons() {
    // The delay may outlast the picture or end after home was pressed; in both cases the buttons
    // stay as they are.
    if (!m_running || manager().shouldBeDestroyed) return;
    const int packs = static_cast<int>(m_game.content.packs.size());
    auto* next = button(Button::Next);
    auto* previous = button(Button::Previous);
    if (m_game.scratchId > 1) {
        fadeTo(Button::Previous, 1);
        // Its home place, right of previous.
        if (next && previous) next->x = previous->x + m_game.content.buttonWidth + kMargin;
    } else if (next && previous) {
        // On pack 1 there is no previous arrow, so next takes its place beside home. From pack 2
        // on, the branch above moves it back by a button's width and the margin.
        next->x = previous->x;
    }
    // On the last pack next is not faded in, as 20 < 20 fails with twenty packs.
    if (m_game.scratchId < packs) fadeTo(Button::Next, 1);
    for (Button b : kActions) fadeTo(b, 1);
}

void GameScene::onSystemEvent(const engine::SystemEvent& event) {
    if (event.type != engine::SystemEventType::ApplicationResume) return;
    // The listener lives as long as the scene, so a resume can arrive while another scene is
    // current or no picture runs.
    if (m_ctx.engine.scenes().getSceneName("current") != kName || !m_running) return;
    m_ctx.logger.debug(kChannel, "Resume system event");
    cancelReShow();
    fadeTo(Button::Previous, 0);
    fadeTo(Button::Next, 0);
    // The same steps as restartPressed, without the event and the sound, since the player pressed
    // nothing.
    manager().restart();
    bringButtonsToFront(false);
}

bool GameScene::onKey(const engine::KeyEvent& event) {
    // The system's back action does not run on this screen.
    return event.keyName == "back" && event.phase == engine::KeyPhase::Down;
}

void GameScene::fadeTo(Button which, double alpha) {
    ButtonState& b = m_buttons[index(which)];
    // A button that has not been made yet is skipped; create starts the picture before it makes
    // the buttons.
    if (!b.group) return;
    // Ends the earlier fade first, or two transitions would drive the same opacity towards
    // different ends.
    m_ctx.engine.transitions().cancel(b.fade);
    b.fade = scope().transitionTo(*b.group, {.time = kFadeMs, .alpha = alpha});
}

void GameScene::setOpacity(Button which, double alpha) {
    ButtonState& b = m_buttons[index(which)];
    if (!b.group) return;
    m_ctx.engine.transitions().cancel(b.fade);
    // Emptied so that a later call does not try to cancel a fade that has already been ended.
    b.fade = {};
    b.group->alpha = alpha;
}

// May be called with no timer pending; the empty handle then skips the cancel.
void GameScene::cancelReShow() {
    if (m_reShow) m_ctx.engine.timers().cancel(m_reShow);
    m_reShow = {};
}

bool GameScene::reShowPending() const {
    return m_reShow && m_ctx.engine.timers().isPending(m_reShow);
}

void GameScene::report(const char* action) {
    // Without an analytics layer the press goes unreported and the button's action still runs.
    if (m_ctx.layers.analytics) m_ctx.layers.analytics->event("Scratch", action, nullptr);
}

void GameScene::playNavigationSound() {
    // Played directly, whatever the sound switch says.
    if (!m_ctx.audio || !m_game.navigationSound) return;
    (void)m_ctx.audio->play(m_game.navigationSound,
                            {.channel = m_ctx.audio->findFreeChannel(kFirstNavigationChannel)});
}

}  // namespace game
