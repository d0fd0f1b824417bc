// The game screen in the whole app, headless on the manual clock: its buttons as made, their
// press rules and 250 ms fades, the four-second return with the arrows a pack has, next and
// previous, restart on resume, the back key; and what restart, effect and resume do to a
// completion still under way.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/display/image_object.hpp"
#include "engine/display/rect_object.hpp"
#include "game/scenes/game_screen_rig.hpp"

namespace {

using engine::TouchPhase;
using game::GameScene;
using game::screen_testing::GameScreenRig;
using SceneButton = GameScene::Button;

using testing_support::kFrame;

std::string navigation() {
    return GameScene::kNavigationSound;
}

// A 250 ms linear fade begun at the frame of `from` (or the next one) stands, at `now`, between
// these two values.
void expectFading(double alpha, double from, double to, double startMs, double nowMs) {
    auto at = [&](double elapsed) { return from + (to - from) * std::clamp(elapsed / 250, 0.0, 1.0); };
    const double a = at(nowMs - startMs), b = at(nowMs - startMs - kFrame);
    EXPECT_GE(alpha, std::min(a, b) - 1e-9);
    EXPECT_LE(alpha, std::max(a, b) + 1e-9);
    EXPECT_GT(alpha, 0.05);
    EXPECT_LT(alpha, 0.95);
}

TEST(GameScreen, MakesTheBackgroundThePictureAndFiveButtonsInTheirPlaces) {
    GameScreenRig r;
    ASSERT_TRUE(r.g);
    r.open(1);
    GameScene* s = r.scene();
    ASSERT_TRUE(s);
    EXPECT_EQ(r.g->ctx().state->get("has_started_game"), true);

    struct Row {
        SceneButton button;
        const char* image;
        double x, y, alpha;
    };
    const Row rows[] = {
        {SceneButton::Home, "Resource/Images/Buttons/home.png", 24, 24, 1},
        {SceneButton::Previous, "Resource/Images/Buttons/arrow_left.png", 68, 24, 0},
        {SceneButton::Next, "Resource/Images/Buttons/arrow_right.png", 112, 24, 0},
        {SceneButton::Restart, "Resource/Images/Buttons/restart.png", 569 - 24, 24, 1},
        {SceneButton::Effect, "Resource/Images/Buttons/settings.png", 569 - 68, 24, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.image);
        auto* g = s->button(row.button);
        ASSERT_TRUE(g);
        EXPECT_DOUBLE_EQ(g->x, row.x);
        EXPECT_DOUBLE_EQ(g->y, row.y);
        EXPECT_DOUBLE_EQ(g->alpha, row.alpha);
        ASSERT_EQ(g->numChildren(), 2u);
        auto* back = dynamic_cast<engine::RectObject*>(g->child(0));
        auto* icon = dynamic_cast<engine::ImageObject*>(g->child(1));
        ASSERT_TRUE(back && icon);
        EXPECT_DOUBLE_EQ(back->width, 40);
        EXPECT_DOUBLE_EQ(back->height, 40);
        EXPECT_DOUBLE_EQ(back->cornerRadius, 4);
        EXPECT_EQ(back->fill, (engine::Color{0, 0, 0, 0.7f}));
        EXPECT_EQ(icon->imagePath, row.image);
        EXPECT_DOUBLE_EQ(icon->width, 40);
        EXPECT_DOUBLE_EQ(icon->height, 40);
    }

    // Bottom to top: the background, the picture, the cover holder, then home, effect, restart,
    // previous and next.
    auto* view = s->view();
    ASSERT_EQ(view->numChildren(), 8u);
    EXPECT_EQ(view->child(0)->name, "background");
    EXPECT_EQ(view->child(1), r.manager().picture());
    EXPECT_EQ(view->child(2), r.manager().coverHolder());
    const SceneButton order[] = {SceneButton::Home, SceneButton::Effect, SceneButton::Restart,
                                 SceneButton::Previous, SceneButton::Next};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(view->child(3 + i), s->button(order[i])) << i;
    EXPECT_EQ(r.events("Game"), (std::vector<std::string>{"Level 1"}));
}

// At the completion home, restart and effect fade out over 250 ms; 4000 ms later they fade back
// in with the arrows the pack has: next only on the first pack (in previous's place), previous
// only on the last, both elsewhere.
TEST(GameScreen, ACompletionHidesTheButtonsAndBringsThemBackWithTheArrowsThePackHas) {
    struct Case {
        int scratchId;
        double previous, next, nextX;
    };
    for (const Case& c : {Case{1, 0, 1, 68}, Case{20, 1, 0, 112}, Case{7, 1, 1, 112}}) {
        SCOPED_TRACE(c.scratchId);
        GameScreenRig r;
        ASSERT_TRUE(r.g);
        r.open(c.scratchId);
        GameScene* s = r.scene();
        const double t0 = r.complete();
        r.runUntil(t0 + 125);
        for (SceneButton b : {SceneButton::Home, SceneButton::Restart, SceneButton::Effect})
            expectFading(s->button(b)->alpha, 1, 0, t0, r.now());
        r.runUntil(t0 + 250 + 2 * kFrame);
        for (SceneButton b : {SceneButton::Home, SceneButton::Restart, SceneButton::Effect})
            EXPECT_DOUBLE_EQ(s->button(b)->alpha, 0);
        EXPECT_TRUE(s->reShowPending());

        r.runUntil(t0 + 3990);
        EXPECT_DOUBLE_EQ(s->button(SceneButton::Home)->alpha, 0);
        EXPECT_DOUBLE_EQ(s->button(SceneButton::Next)->alpha, 0);
        r.runUntil(t0 + 4000);
        const double back = r.now();
        r.runUntil(t0 + 4000 + 125);
        for (SceneButton b : {SceneButton::Home, SceneButton::Restart, SceneButton::Effect})
            expectFading(s->button(b)->alpha, 0, 1, back, r.now());
        r.runUntil(t0 + 4250 + 2 * kFrame);
        for (SceneButton b : {SceneButton::Home, SceneButton::Restart, SceneButton::Effect})
            EXPECT_DOUBLE_EQ(s->button(b)->alpha, 1);
        EXPECT_DOUBLE_EQ(s->button(SceneButton::Previous)->alpha, c.previous);
        EXPECT_DOUBLE_EQ(s->button(SceneButton::Next)->alpha, c.next);
        EXPECT_DOUBLE_EQ(s->button(SceneButton::Next)->x, c.nextX);
    }
}

// The arrows act when the finger lifts over them: the next or previous pack starts, "Level N"
// is reported with the new position, and the arrows hide again.
TEST(GameScreen, NextAndPreviousStartTheNeighbouringPackOnRelease) {
    struct Case {
        SceneButton arrow;
        const char* action;
        int to;
        const char* picture;
    };
    for (const Case& c : {Case{SceneButton::Next, "GoNext", 8, "Resource/Scratch11/color.jpg"},
                          Case{SceneButton::Previous, "GoPrevious", 6, "Resource/Scratch18/color.jpg"}}) {
        SCOPED_TRACE(c.action);
        GameScreenRig r;
        ASSERT_TRUE(r.g);
        r.open(7);
        GameScene* s = r.scene();
        const double t0 = r.complete();
        r.runUntil(t0 + 4400);
        auto* arrow = s->button(c.arrow);
        ASSERT_DOUBLE_EQ(arrow->alpha, 1);

        r.touch(TouchPhase::Began, arrow->x, arrow->y);
        r.g->advance(kFrame);
        EXPECT_EQ(r.g->services().game.scratchId, 7) << "a touch-down does nothing";
        r.touch(TouchPhase::Ended, arrow->x, arrow->y);
        r.g->advance(kFrame);
        EXPECT_EQ(r.g->services().game.scratchId, c.to);
        EXPECT_EQ(r.manager().picture()->imagePath, c.picture);
        EXPECT_FALSE(r.manager().completed());
        EXPECT_EQ(r.manager().cellCount(), 0);
        EXPECT_EQ(r.events("Game"), (std::vector<std::string>{"Level 7", "Level " + std::to_string(c.to)}));
        EXPECT_EQ(r.events("Scratch"), (std::vector<std::string>{"Completed", c.action}));
        EXPECT_DOUBLE_EQ(s->button(SceneButton::Previous)->alpha, 0);
        EXPECT_DOUBLE_EQ(s->button(SceneButton::Next)->alpha, 0);
        for (SceneButton b : {SceneButton::Home, SceneButton::Restart, SceneButton::Effect})
            EXPECT_DOUBLE_EQ(s->button(b)->alpha, 1);
        // The buttons lie above the new picture.
        auto* view = s->view();
        EXPECT_EQ(view->child(view->numChildren() - 1), s->button(SceneButton::Next));
        EXPECT_EQ(r.plays(navigation()).size(), 1u);
    }
}

// Home, restart and effect act on touch-down; a finger sliding off does not undo it.
TEST(GameScreen, RestartAndEffectActOnTouchDownAndReportTheirEvents) {
    GameScreenRig r;
    ASSERT_TRUE(r.g);
    r.open(2);
    auto p = GameScreenRig::cell(3, 4);
    r.tapNow(p.x, p.y);
    ASSERT_EQ(r.manager().cellCount(), 1);
    const auto effect = r.manager().effectName();

    auto* restart = r.scene()->button(SceneButton::Restart);
    r.touch(TouchPhase::Began, restart->x, restart->y);
    r.g->advance(kFrame);
    EXPECT_EQ(r.manager().cellCount(), 0) << "restarted on touch-down";
    r.touch(TouchPhase::Moved, restart->x - 200, restart->y + 100);
    r.touch(TouchPhase::Ended, restart->x - 200, restart->y + 100);
    r.g->advance(kFrame);

    r.tapButton(SceneButton::Effect);
    EXPECT_NE(r.manager().effectName(), effect);
    EXPECT_EQ(r.events("Scratch"), (std::vector<std::string>{"Restart", "ChangeScratchEffect"}));
    EXPECT_EQ(r.plays(navigation()).size(), 2u);
}

// Resuming the app restarts the picture: what was scratched is lost, buttons hidden by a reward
// come back at once with the arrows hidden; no event is reported and no sound is played.
TEST(GameScreen, ResumeRestartsThePictureAndBringsTheButtonsBack) {
    GameScreenRig r;
    ASSERT_TRUE(r.g);
    r.open(5);
    GameScene* s = r.scene();
    const double t0 = r.complete();
    r.runUntil(t0 + 4400);
    ASSERT_DOUBLE_EQ(s->button(SceneButton::Next)->alpha, 1);
    r.engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationResume});
    r.g->advance(kFrame);
    EXPECT_FALSE(r.manager().completed());
    EXPECT_EQ(r.manager().cellCount(), 0);
    EXPECT_DOUBLE_EQ(r.manager().cover()->alpha, 1);
    r.runUntil(r.now() + 250 + 2 * kFrame);
    EXPECT_DOUBLE_EQ(s->button(SceneButton::Previous)->alpha, 0);
    EXPECT_DOUBLE_EQ(s->button(SceneButton::Next)->alpha, 0);
    for (SceneButton b : {SceneButton::Home, SceneButton::Restart, SceneButton::Effect})
        EXPECT_DOUBLE_EQ(s->button(b)->alpha, 1);
    EXPECT_EQ(r.events("Scratch"), (std::vector<std::string>{"Completed"}));
    EXPECT_TRUE(r.plays(navigation()).empty());
    EXPECT_FALSE(r.h.linesWith("Resume system event").empty());
}

// The back key's press is taken on this screen, so the phone's back action does not run; other
// keys pass.
TEST(GameScreen, TheBackKeyIsTaken) {
    GameScreenRig r({.device = "google-phone"});
    ASSERT_TRUE(r.g);
    r.open(1);
    ASSERT_TRUE(r.scene());
    EXPECT_TRUE(r.engine().dispatchKey({"back", engine::KeyPhase::Down}));
    EXPECT_FALSE(r.engine().dispatchKey({"volumeUp", engine::KeyPhase::Down}));
    r.scene()->hide(engine::ScenePhase::Will);
    EXPECT_FALSE(r.engine().dispatchKey({"back", engine::KeyPhase::Down}))
        << "only while the screen is shown";
}

// A screen that never got a picture going (no packs) and is removed without a hide leaves no
// listener behind for the completion to call.
TEST(GameScreen, ARemovedScreenLeavesNoRewardListener) {
    GameScreenRig r;
    ASSERT_TRUE(r.g);
    r.g->services().game.content.packs.clear();
    r.open(1);
    ASSERT_TRUE(r.scene());
    EXPECT_FALSE(r.g->services().game.particlesStartCallback->empty());
    r.engine().scenes().removeAll();
    EXPECT_TRUE(r.g->services().game.particlesStartCallback->empty());
}

// Home goes to the chooser with its event and sound; leaving during the four seconds cancels
// the buttons' return, and the screen goes with its buttons.
TEST(GameScreen, HomeLeavesForTheChooserAndNothingComesBack) {
    GameScreenRig r;
    ASSERT_TRUE(r.g);
    r.open(3);
    const double t0 = r.complete();
    // Still fading out, so it takes the touch.
    r.runUntil(t0 + 150);
    r.tapButton(SceneButton::Home);
    EXPECT_EQ(r.engine().scenes().getSceneName("current"), GameScene::kChooserScene);
    EXPECT_FALSE(r.engine().scenes().isLoaded(GameScene::kName));
    EXPECT_TRUE(r.g->services().game.scratchEngine->manager().shouldBeDestroyed);
    EXPECT_TRUE(r.g->services().game.particlesStartCallback->empty());
    r.runUntil(t0 + 6000);
    EXPECT_EQ(r.events("Scratch"), (std::vector<std::string>{"Completed", "GoHome"}));
    EXPECT_EQ(r.plays(navigation()).size(), 1u);
}

// Decision: the navigation sound plays on the first free channel from 3, so the clearing that
// follows the press (which stops channel 2) does not cut it; it plays with the sound switch off.
TEST(GameScreen, TheNavigationSoundIsNotCutByTheClearingAndIgnoresTheSwitch) {
    GameScreenRig r;
    ASSERT_TRUE(r.g);
    r.open(1);
    r.soundSwitch(false);
    r.tapButton(SceneButton::Restart);
    r.runUntil(r.now() + 3000);
    const auto plays = r.plays(navigation());
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_GE(plays[0].channel.value_or(0), 3);
    std::vector<engine::AudioEvent> ends;
    for (const auto& e : r.audio().eventsOf("complete"))
        if (e.path == navigation()) ends.push_back(e);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].completed, true) << "played to its end";
}

// Decisions: restart, effect and resume just after a completion end what the completion left
// pending (no voice, vehicle, zoom or reward on the fresh picture) and cancel the buttons'
// return and fades (the three stay, the arrows stay hidden).
TEST(GameScreen, RestartEffectOrResumeJustAfterACompletionLeaveTheFreshPictureAlone) {
    enum class Act { Restart, Effect, Resume };
    struct Case {
        Act act;
        // 100: during the buttons' fade out (the only time they take a press) and before the
        // voice; 800: while the name is spoken, which only a resume can reach.
        double afterMs;
    };
    for (const Case& c :
         {Case{Act::Restart, 100}, Case{Act::Effect, 100}, Case{Act::Resume, 100}, Case{Act::Resume, 800}}) {
        SCOPED_TRACE(static_cast<int>(c.act) * 10000 + c.afterMs);
        GameScreenRig r;
        ASSERT_TRUE(r.g);
        r.open(1);
        GameScene* s = r.scene();
        const double t0 = r.complete();
        r.runUntil(t0 + c.afterMs);
        if (c.act == Act::Resume) {
            r.engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationResume});
            r.g->advance(kFrame);
        } else {
            r.tapButton(c.act == Act::Restart ? SceneButton::Restart : SceneButton::Effect);
        }
        ASSERT_FALSE(r.manager().completed());
        EXPECT_FALSE(r.manager().completion().titleGroup());

        size_t rewards = 0;
        double minHomeAlpha = 1, maxArrowAlpha = 0, maxScale = 1, maxTilt = 0;
        r.runUntil(t0 + 8000, [&](double) {
            rewards += r.particlesOf({"reward3.png", "reward3.pngsub"});
            minHomeAlpha =
                std::min({minHomeAlpha, s->button(SceneButton::Home)->alpha,
                          s->button(SceneButton::Restart)->alpha, s->button(SceneButton::Effect)->alpha});
            maxArrowAlpha = std::max({maxArrowAlpha, s->button(SceneButton::Previous)->alpha,
                                      s->button(SceneButton::Next)->alpha});
            maxScale = std::max(maxScale, r.manager().picture()->xScale);
            maxTilt = std::max(maxTilt, std::abs(r.manager().picture()->rotation));
        });
        EXPECT_EQ(rewards, 0u);
        EXPECT_TRUE(r.plays("Resource/Sounds/Game/truck.mp3").empty());
        const auto voice = r.plays("Resource/Sounds/Game/voice_truck.mp3");
        EXPECT_EQ(voice.size(), c.afterMs < 500 ? 0u : 1u) << "spoken only when it had begun";
        EXPECT_DOUBLE_EQ(maxScale, 1);
        EXPECT_DOUBLE_EQ(maxTilt, 0);
        EXPECT_DOUBLE_EQ(minHomeAlpha, 1) << "home, restart and effect never vanish";
        EXPECT_DOUBLE_EQ(maxArrowAlpha, 0) << "no arrow over the unfinished picture";
        EXPECT_FALSE(s->reShowPending());
    }
}

}  // namespace
