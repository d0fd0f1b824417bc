// The popup manager and its wrapper: registration, the overlay above every scene that takes
// every touch, layers fitted into the box and wired by name, hiding, and the rating popup's
// callbacks; a hidden popup gets no event.
#include <gtest/gtest.h>

#include "engine/scene/scene_manager.hpp"
#include "ui/popups/popup_fixture.hpp"

namespace {

using popup_test::Popups;

// The registry keeps names in the order they were registered, each as module path plus name. An
// unknown name is refused at both ends: newPopup returns null, and registerPopup leaves the list
// at three entries.
TEST(PopupManager, RegistersByModuleAndRefusesUnknownNames) {
    Popups p;
    EXPECT_EQ(p.manager->registered(),
              (std::vector<std::string>{"lib/popups/RatePopup", "lib/popups/AppSettingsPopup",
                                        "lib/popups/ParentGatePopup"}));
    EXPECT_EQ(p.manager->newPopup("NoSuchPopup", "x"), nullptr);
    // One line per failed newPopup; the count is taken before the second attempt below, so it
    // covers the first call alone.
    EXPECT_EQ(p.kit.linesWith("[PopupManager] Error: Can't find popup NoSuchPopup"), 1);
    p.manager->registerPopup("NoSuchPopup", "lib/popups");
    EXPECT_EQ(p.manager->registered().size(), 3u);
    EXPECT_EQ(p.manager->newPopup("NoSuchPopup", "x"), nullptr);
}

TEST(PopupManager, ShowDimsTheScreenAndFitsTheLayersAboveIt) {
    Popups p;
    auto& stage = p.engine().display().stage();
    // newPopup only builds the wrapper; nothing is checked on the stage until show() has been
    // given the box size and its centre.
    auto* w = p.manager->newPopup("RatePopup", "rate");
    ASSERT_TRUE(w);
    engine::Group* returned = w->show(0.8 * 480, 0.8 * 320, 240, 160);
    ASSERT_TRUE(returned);
    // The returned group starts empty and is separate from the layers group, which is reached
    // through popupObject().
    EXPECT_EQ(returned->numChildren(), 0u);
    auto* overlay = dynamic_cast<engine::RectObject*>(w->background());
    ASSERT_TRUE(overlay);
    EXPECT_DOUBLE_EQ(overlay->alpha, 0.6);
    EXPECT_DOUBLE_EQ(overlay->width, 480);
    EXPECT_DOUBLE_EQ(overlay->height, 320);
    // Objects are placed by their centre, so x 240 with width 480 spans the screen from 0 to 480.
    EXPECT_DOUBLE_EQ(overlay->x, 240);
    const engine::Color dim{0x0f / 255.f, 0x02 / 255.f, 0x04 / 255.f, 1};
    EXPECT_NEAR(overlay->fill.r, dim.r, 1e-3);
    EXPECT_NEAR(overlay->fill.g, dim.g, 1e-3);
    EXPECT_NEAR(overlay->fill.b, dim.b, 1e-3);
    // On the stage, the layers above the overlay; the rating canvas is a square of 0.8 h.
    EXPECT_EQ(overlay->parent(), &stage);
    engine::Group* layers = w->popup().popupObject();
    ASSERT_TRUE(layers);
    // The last child of a group is drawn on top, so this proves the layers lie above the overlay.
    EXPECT_EQ(stage.child(stage.numChildren() - 1), layers);
    auto* close = Popups::layer(w->popup(), "CloseButton");
    ASSERT_TRUE(close);
    // The box is 384 x 256 and the canvas 512 square, so the height limits the fit: 256 / 512 =
    // 0.5.
    EXPECT_NEAR(close->xScale, 0.8 * 320 / 512, 1e-9);
    // The overlay takes what the layers do not; nothing below hears it.
    auto* below = p.engine().display().newRect(&p.engine().display().sceneLayer(),
                                               {.x = 10, .y = 10, .width = 20, .height = 20});
    // The touch at (10, 10) hits this rectangle but misses the popup's box, which starts at x 48
    // and y 32. Only the overlay can stop it there.
    bool belowHeard = false;
    below->addTouchListener([&](const engine::TouchEvent&) { return belowHeard = true; });
    p.kit.fx.touch(engine::TouchPhase::Began, 10, 10);
    p.kit.fx.touch(engine::TouchPhase::Ended, 10, 10);
    EXPECT_FALSE(belowHeard);
}

TEST(PopupManager, RatingPopupCallsItsRateButtonAndClosesWithItsCloseButton) {
    Popups p;
    int rated = 0;
    // A layer callback gets every phase of a touch, so counting Ended alone makes one press add
    // one.
    auto* w = p.open("RatePopup", "rate", {.layers = {{"RateButton", [&](const engine::TouchEvent& e) {
                                                           rated += e.phase == engine::TouchPhase::Ended;
                                                       }}}});
    auto& popup = w->popup();
    p.press(popup, "RateButton");
    p.press(popup, "RateButton");
    EXPECT_EQ(rated, 2);
    p.press(popup, "Header");
    EXPECT_FALSE(popup.isHidden()) << "artwork does nothing";
    // Read the id before closing, because the wrapper and the popup reference must not be used
    // once the gate to them, the manager's entry, is gone.
    const ui::PopupId id = w->id();
    p.press(popup, "CloseButton");
    // Gone, the wrapper with it: it is asked for by id from now on.
    EXPECT_EQ(p.manager->find(id), nullptr);
    EXPECT_EQ(p.manager->openCount(), 0u);
    auto& stage = p.engine().display().stage();
    for (size_t i = 0; i < stage.numChildren(); ++i) EXPECT_NE(stage.child(i)->name, "popupOverlay");
    // One swish for opening and one for closing; the presses on the button and the header add
    // none.
    EXPECT_EQ(p.plays(popup_test::kSwish), 2);
}

TEST(PopupManager, HidingRemovesEverythingAndAHiddenPopupHearsNothing) {
    Popups p;
    int rated = 0;
    auto* w = p.open("RatePopup", "rate",
                     {.layers = {{"RateButton", [&](const engine::TouchEvent&) { ++rated; }}}});
    const auto at = Popups::centreOf(*Popups::layer(w->popup(), "RateButton"));
    // Taken while the popup is open, so the count includes the three objects that hiding must
    // remove.
    const size_t before = p.engine().display().stage().numChildren();
    p.kit.fx.touch(engine::TouchPhase::Began, at.x, at.y);
    const ui::PopupId id = w->id();
    w->hide();
    p.kit.fx.touch(engine::TouchPhase::Ended, at.x, at.y);
    EXPECT_EQ(rated, 0);
    EXPECT_EQ(p.manager->find(id), nullptr);
    // find() already returns null right after hiding, but the manager's count is checked only
    // after a frame, when the wrapper has been freed.
    p.kit.fx.frame();
    EXPECT_EQ(p.manager->openCount(), 0u);
    EXPECT_EQ(p.engine().display().stage().numChildren(), before - 3)
        << "overlay, layers and the returned group";
}

// A popup outlives the scene it was opened in, until it is hidden.
TEST(PopupManager, StaysAboveANewScene) {
    Popups p;
    struct Plain : engine::Scene {};
    auto& scenes = p.engine().scenes();
    scenes.registerScene("a", [] { return std::make_unique<Plain>(); });
    scenes.registerScene("b", [] { return std::make_unique<Plain>(); });
    scenes.gotoScene("a");
    p.kit.fx.frame();
    auto* w = p.open("AppSettingsPopup", "appSettings");
    scenes.gotoScene("b");
    p.kit.fx.advance(100);
    // Without this check the test could pass simply because the switch to "b" had not happened
    // yet.
    ASSERT_EQ(scenes.getSceneName("current"), "b");
    ASSERT_TRUE(w->popup().popupObject());
    EXPECT_FALSE(w->popup().popupObject()->isRemoved());
    EXPECT_TRUE(w->background());
}

}  // namespace
