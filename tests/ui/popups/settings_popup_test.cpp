// The settings popup: its switches write sound, music and useParentGate to the state store and
// the effect is heard at once (music stops and starts, clicks stop); rows that do not apply are
// invisible and inert; switching the gate off takes the gate popup's right answer.
#include <gtest/gtest.h>

#include "ui/gates/parent_gate_popup.hpp"
#include "ui/popups/app_settings_popup.hpp"
#include "ui/popups/popup_fixture.hpp"

namespace {

using popup_test::Popups;

// The cast is unchecked: pass a non-null wrapper that holds the settings popup, and drop the
// reference once that popup is closed.
ui::AppSettingsPopup& settings(ui::PopupWrapper* w) {
    return static_cast<ui::AppSettingsPopup&>(w->popup());
}

TEST(SettingsPopup, SoundSwitchClicksUnderTheOldSettingAndSilencesWhatFollows) {
    Popups p;
    auto* wrapper = p.open("AppSettingsPopup", "appSettings");
    const ui::PopupId id = wrapper->id();
    auto& popup = settings(wrapper);
    // Opening plays the swish while sound is still on; the same count at the end shows that
    // closing added nothing.
    EXPECT_EQ(p.plays(popup_test::kSwish), 1);
    EXPECT_DOUBLE_EQ(p.layer(popup, "SoundTick")->alpha, 1);
    // The click is played before the new value takes effect, which is why switching off is heard
    // and switching on is not.
    p.press(popup, "SoundButton");
    EXPECT_EQ(p.ctx().state->get("sound"), false);
    EXPECT_EQ(p.kit.clicks(), 1) << "switching off clicks";
    EXPECT_DOUBLE_EQ(p.layer(popup, "SoundTick")->alpha, 0);
    // Clicks stop: the music row's click and the close swish are silent now.
    p.press(popup, "MusicButton");
    // This press turns sound back on, but the click is still judged by the old value, off, so the
    // count stays at 1.
    p.press(popup, "SoundButton");
    EXPECT_EQ(p.kit.clicks(), 1) << "switching on is silent, and so was the music row";
    EXPECT_EQ(p.ctx().state->get("sound"), true);
    EXPECT_DOUBLE_EQ(p.layer(popup, "SoundTick")->alpha, 1);
    // Sound has to be off again before closing, or the close button would play a second swish.
    p.press(popup, "SoundButton");
    p.press(popup, "CloseButton");
    EXPECT_EQ(p.plays(popup_test::kSwish), 1) << "closing with sound off";
    EXPECT_EQ(p.manager->find(id), nullptr);
}

TEST(SettingsPopup, MusicSwitchStopsAndStartsTheMusicAtOnce) {
    Popups p;
    // Music must already be playing, otherwise the first press could not show that the switch
    // stops it.
    p.ctx().sound->loadAndPlayMusic();
    ASSERT_TRUE(p.musicOn());
    auto& popup = settings(p.open("AppSettingsPopup", "appSettings"));
    EXPECT_DOUBLE_EQ(p.layer(popup, "MusicTick")->alpha, 1);
    p.press(popup, "MusicButton");
    EXPECT_EQ(p.ctx().state->get("music"), false);
    EXPECT_FALSE(p.musicOn());
    EXPECT_DOUBLE_EQ(p.layer(popup, "MusicTick")->alpha, 0);
    // The test never asks for music again, so the popup itself must restart it.
    p.press(popup, "MusicButton");
    EXPECT_EQ(p.ctx().state->get("music"), true);
    EXPECT_TRUE(p.musicOn());
    EXPECT_DOUBLE_EQ(p.layer(popup, "MusicTick")->alpha, 1);
}

TEST(SettingsPopup, RowsThatDoNotApplyAreInvisibleAndInert) {
    // An app that is not a kids game has no gate row, and an empty background list leaves no music
    // row.
    Popups p(1, /*kidsGame=*/false, /*music=*/false);
    // Set before opening, since the fixture starts with the gate off and the tick is expected to
    // show the stored value.
    p.ctx().state->set("useParentGate", true);
    auto& popup = settings(p.open("AppSettingsPopup", "appSettings"));
    for (const char* name : {"MusicButton", "MusicTick", "ParentGateButton"})
        EXPECT_DOUBLE_EQ(p.layer(popup, name)->alpha, 0) << name;
    EXPECT_DOUBLE_EQ(p.layer(popup, "ParentGateTick")->alpha, 1) << "the tick follows the state";
    // press() finds a layer by name whatever its alpha, so these touches really land on the
    // invisible buttons.
    p.press(popup, "MusicButton");
    p.press(popup, "ParentGateButton");
    EXPECT_EQ(p.ctx().state->get("music"), true);
    EXPECT_EQ(p.ctx().state->get("useParentGate"), true);
    EXPECT_EQ(p.kit.clicks(), 0);
    // With the gate on, a working gate button would open a second popup; a count of one shows that
    // it did not.
    EXPECT_EQ(p.manager->openCount(), 1u);
}

TEST(SettingsPopup, GateSwitchOnAtOnceButOffOnlyAfterTheRightAnswer) {
    Popups p;
    auto& popup = settings(p.open("AppSettingsPopup", "appSettings"));
    p.press(popup, "ParentGateButton");
    EXPECT_EQ(p.ctx().state->get("useParentGate"), true);
    EXPECT_DOUBLE_EQ(p.layer(popup, "ParentGateTick")->alpha, 1);
    EXPECT_EQ(p.kit.clicks(), 1);
    EXPECT_EQ(p.manager->openCount(), 1u) << "switching on needs nobody";

    // The order matters: the wrong answer leaves the gate on, which the second case needs in order
    // to be asked again.
    struct Case {
        const char* what;
        bool right;
        bool gateAfter;
    } cases[] = {{"a wrong answer leaves it on", false, true},
                 {"the right answer turns it off", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        p.press(popup, "ParentGateButton");
        EXPECT_EQ(p.ctx().state->get("useParentGate"), true) << "not before the answer";
        // The settings popup opens the gate itself and hands the test no wrapper, so the test
        // tries ids from 1 to 99 and picks the popup named "parentGate".
        ui::PopupWrapper* gateWrapper = nullptr;
        for (ui::PopupId id = 1; id < 100 && !gateWrapper; ++id)
            if (auto* w = p.manager->find(id); w && w->popup().name() == "parentGate") gateWrapper = w;
        ASSERT_TRUE(gateWrapper);
        // Kept because the answer closes the gate and frees its wrapper; afterwards only the id
        // may be used.
        const ui::PopupId gateId = gateWrapper->id();
        auto& gate = static_cast<ui::ParentGatePopup&>(gateWrapper->popup());
        // The gate lies above the settings popup, with its own overlay.
        auto& stage = p.engine().display().stage();
        // The last child of the stage is the topmost one.
        EXPECT_EQ(stage.child(stage.numChildren() - 1), gate.imageGrp());
        // Shown in 0.9 w by 0.9 h (432 x 288): the 512 canvas fitted to the height.
        for (const char* layer : {"1", "CloseButton"})
            EXPECT_DOUBLE_EQ(Popups::layer(gate, layer)->xScale, 288.0 / 512) << layer;
        const int answer = std::stoi(gate.solution());
        // The wrong key is the next number up, such as 6 for a sum of 5, and 2 when the sum is 9.
        // Either way it differs from the answer and is a key on the pad.
        p.press(gate, c.right ? gate.solution() : std::to_string(answer == 9 ? 2 : answer + 1));
        EXPECT_EQ(p.manager->find(gateId), nullptr);
        EXPECT_EQ(p.ctx().state->get("useParentGate"), c.gateAfter);
        // The tick is read from the settings popup that stayed open, so it must follow the answer
        // without being reopened.
        EXPECT_DOUBLE_EQ(p.layer(popup, "ParentGateTick")->alpha, c.gateAfter ? 1 : 0);
        EXPECT_FALSE(popup.isHidden()) << "the settings popup stays open";
    }
}

}  // namespace
