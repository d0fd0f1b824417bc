// The UI kit's template widgets: the content-bounds hit test, the simple press rule and its
// latch and click, the difficulty buttons, the banner's hand-over of a drag to its scroll view,
// the scene background's wash, the two-image button's hooks and the background switch.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/fatal.hpp"
#include "engine/display/text_object.hpp"
#include "foundation/text/fonts.hpp"
#include "foundation/util/extensions.hpp"
#include "ui/kit/kit_fixture.hpp"
#include "ui/template_kit/image_resources.hpp"
#include "ui/template_kit/template_widgets.hpp"

namespace {

using engine::TouchPhase;
using nlohmann::json;

// The members are built from top to bottom: widgets takes the kit's services, images, fonts and
// rng, so it has to stay last.
struct Widgets {
    Widgets() {
        kit.logger.setGlobalLogLevel(foundation::Logger::DUMP);
        // Each section serves certain tests: floor is a real background, plain stands only in
        // default for the strict case, and grey is the face of the rectangle buttons. Tests that
        // need other names call init again.
        images.init({{"baseDir", ""},
                     {"background", {{"floor", "Resource/Images/Backgrounds/floor.png"}}},
                     {"default", {{"plain", "lib/ui/assets/icon_play.png"}}},
                     {"objects", {{"grey", "lib/ui/assets/rectangle_button_grey.png"}}}});
    }
    engine::DisplayTree& tree() { return kit.fx.engine().display(); }
    // Both phases come at the same point with the default touch id, so the tap ends before the
    // next one begins.
    void tap(double x, double y) {
        kit.fx.touch(TouchPhase::Began, x, y);
        kit.fx.touch(TouchPhase::Ended, x, y);
    }

    kit_test::Kit kit;
    engine::Rng rng{9};
    ui::ImageResources images{kit.fx.engine(), kit.logger, kit.ctx.device};
    foundation::Fonts fonts{kit.fx.engine().platform().renderer(), kit.ctx.screen, kit.logger};
    ui::TemplateWidgets widgets{kit.fx.engine(),     kit.ui(),       images,     fonts,
                                kit.ctx.sound.get(), kit.ctx.screen, kit.logger, rng};
};

// Inside the moved group the rectangle is centred at content point (110, 100) and covers x from 90
// to 130 and y from 90 to 110. A test against its local coordinates would get the edge cases
// wrong.
TEST(TemplateWidgets, IsTouchOnTargetCountsTheContentBoundsEdgesAsInside) {
    Widgets w;
    engine::Group* moved = w.tree().newGroup();
    moved->x = 10;
    engine::RectObject* target = w.tree().newRect(moved, {.x = 100, .y = 100, .width = 40, .height = 20});
    struct Case {
        std::optional<double> x, y;
        bool on;
    } cases[] = {
        {110, 100, true},    {90, 90, true},      {130, 110, true},          {89.9, 100, false},
        {130.1, 100, false}, {110, 110.1, false}, {std::nullopt, 100, true}, {110, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x.value_or(-1)) + ", " + std::to_string(c.y.value_or(-1)));
        EXPECT_EQ(w.widgets.isTouchOnTarget(target, c.x, c.y), c.on);
    }
    // A missing target or coordinate counts as a hit instead of a miss, with a warning.
    EXPECT_TRUE(w.widgets.isTouchOnTarget(nullptr, 1, 1));
    // Two cases without a coordinate and the call without a target make three.
    EXPECT_EQ(w.kit.linesWith("Invalid parameters set to isTouchOnTarget"), 3);
}

TEST(TemplateWidgets, TheSimplePressRulePressesAtAnyEndOnTheButtonOnceUnlessLatchIsOff) {
    struct Case {
        const char* what;
        std::function<ui::TemplateWidget*(Widgets&, ui::PressHandler)> make;
        // Pressed three times, a latched button calls its handler and plays its click just for the
        // first. A silent one calls the handler without a click.
        int presses, clicks;  // after three taps
    } cases[] = {
        {"a difficulty button: every time, with a click",
         [](Widgets& w, ui::PressHandler p) {
             return w.widgets.createRectangleDiffButton(1, {.pieces = 12}, std::move(p), 120, "grey", "");
         },
         3, 3},
        {"a rectangle with text: once",
         [](Widgets& w, ui::PressHandler p) {
             return w.widgets.createRectangularButtonWithText(
                 {.text = "Go", .press = std::move(p), .width = 120, .height = 40});
         },
         1, 1},
        {"an image button, silent, latch off",
         [](Widgets& w, ui::PressHandler p) {
             return w.widgets.createRectangularImageButton("grey", std::move(p), 120, true, false);
         },
         3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Widgets w;
        int presses = 0;
        ui::TemplateWidget* button = c.make(w, [&](const engine::TouchEvent&) { ++presses; });
        // Placed after creation, because the buttons are built around their own origin.
        button->x = 240;
        button->y = 160;
        w.tap(240, 160);
        // No touch focus: a finger that comes from elsewhere and lifts on it presses too.
        w.kit.fx.touch(TouchPhase::Began, 20, 20);
        w.kit.fx.touch(TouchPhase::Moved, 245, 160);
        // The touch began at (20, 20), off the button. Only the place of the lift counts, so this
        // is the second press.
        w.kit.fx.touch(TouchPhase::Ended, 245, 160);
        w.tap(240, 160);
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(w.kit.clicks(), c.clicks);
    }
}

TEST(TemplateWidgets, DifficultyButtonsShowTheirLabelAndBadge) {
    Widgets w;
    ui::TemplateWidget* rect =
        w.widgets.createRectangleDiffButton(4, {.pieces = 12}, {}, 128, "grey", "yellow_star");
    ASSERT_TRUE(rect->image);
    // The asked width sets the scale: 128 / 256 = 0.5.
    EXPECT_EQ(rect->image->xScale, 0.5);  // 256 wide, shown 128 wide
    EXPECT_EQ(rect->diffId, 4);
    ASSERT_EQ(rect->numChildren(), 3u);
    auto* badge = dynamic_cast<ui::IconButton*>(rect->child(1));
    ASSERT_TRUE(badge);
    // 48 / 2.4 gives a badge 20 wide. The button reaches 64 to the right of its centre, so the
    // badge stands at 64 - 10 - 3 = 51, and its right edge is 3 units inside the button's.
    EXPECT_DOUBLE_EQ(badge->width, 48 / 2.4);
    EXPECT_DOUBLE_EQ(badge->x, 64 - badge->width / 2 - 3);
    auto* label = dynamic_cast<engine::TextObject*>(rect->child(2));  // on top
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "12");
    EXPECT_EQ(label->fill, (engine::Color{0, 0, 0, 1}));  // black on grey

    int presses = 0;
    ui::TemplateWidget* puzzle = w.widgets.createPuzzleDifficultyButton(
        2, {.name = "Easy"}, [&](const engine::TouchEvent&) { ++presses; }, 60, "blue", "star");
    puzzle->x = 240;
    puzzle->y = 100;
    w.tap(240, 100);
    EXPECT_EQ(presses, 1);
    ASSERT_EQ(puzzle->numChildren(), 3u);
    const engine::DisplayObject* name = puzzle->child(1);
    const engine::DisplayObject* star = puzzle->child(2);
    // The icon is 60 high around the origin, so its bottom edge is at 30.
    EXPECT_EQ(name->y, 30);  // top centre at the icon's bottom edge
    // The star's place depends on the name's height, so a change of font moves it as well.
    EXPECT_DOUBLE_EQ(star->y, 30 + name->height + 18);
}

// The icon holds the touch until the finger is more than ten units from where it went down, and
// then passes it to the scroll view. Exactly ten still counts as a press.
TEST(TemplateWidgets, ABannerIconDraggedMoreThanTenUnitsScrollsTheRowInsteadOfSelecting) {
    Widgets w;
    std::vector<ui::PromotedApp> apps(8, {.imagePath = "lib/ui/assets/icon_play.png", .packageName = "p"});
    int selected = 0;
    ui::TemplateWidget* banner =
        w.widgets.crossPromoBanner(apps, [&](const engine::TouchEvent&) { ++selected; });
    banner->x = 240;
    banner->y = 290;
    engine::ScrollView* view = w.widgets.bannerScrollView();
    ASSERT_TRUE(view);
    auto* first = view->content().child(0);
    // The icon's centre in content coordinates. It has to be read after the banner was placed, or
    // the touches below would miss the icon.
    const engine::Point at = first->localToContent({0, 0});

    w.kit.fx.touch(TouchPhase::Began, at.x, at.y);
    w.kit.fx.touch(TouchPhase::Moved, at.x - 10, at.y);  // not yet a drag
    w.kit.fx.touch(TouchPhase::Ended, at.x - 10, at.y);
    EXPECT_EQ(selected, 1);
    // The small move was not passed on, so the row has not shifted at all.
    EXPECT_EQ(view->contentPosition().x, 0);

    w.kit.fx.touch(TouchPhase::Began, at.x, at.y, 2);
    // The eleventh unit crosses the limit and hands the touch over.
    w.kit.fx.touch(TouchPhase::Moved, at.x - 11, at.y, 2);
    w.kit.fx.touch(TouchPhase::Moved, at.x - 61, at.y, 2);
    w.kit.fx.touch(TouchPhase::Ended, at.x - 61, at.y, 2);
    EXPECT_EQ(selected, 1);
    // The row scrolls from the point of the hand-over and not from the press: 61 - 11 = 50 units
    // to the left.
    EXPECT_NEAR(view->contentPosition().x, -50, 1e-6);
}

// The scene background's palette, in its order, as colour strings turn into fractions.
const std::vector<engine::Color> kPalette = [] {
    std::vector<engine::Color> out;
    // Splits each number into its bytes: 0x00AEEF gives red 0, green 0xAE / 255 and blue 0xEF /
    // 255. The division runs in double and is narrowed afterwards; the colours are later compared
    // for equality, so a different rounding could break the match.
    for (unsigned rgb : {0x00AEEFu, 0xFFECB3u, 0xEEEEEEu, 0xEDE7F6u, 0xE8EAF6u, 0xE3F2FDu, 0xE1F5FEu,
                         0xE8F5E9u, 0xF1F8E9u, 0xF9FBE7u, 0xFFFDE7u, 0xFFF8E1u})
        out.push_back({static_cast<float>((rgb >> 16) / 255.0),
                       static_cast<float>(((rgb >> 8) & 0xFF) / 255.0),
                       static_cast<float>((rgb & 0xFF) / 255.0), 1});
    return out;
}();

// Over many draws every one of the twelve colours comes up, and nothing else.
TEST(TemplateWidgets, TheRandomWashDrawsEveryPaletteColourAndNoOther) {
    Widgets w;
    std::vector<engine::Color> seen;
    // The rig's random source has a fixed seed, so the 400 draws are the same in each run and the
    // test cannot fail now and then.
    for (int i = 0; i < 400; ++i) {
        ui::TemplateWidget* bg = w.widgets.createSceneBackground("none");
        // The wash is the last child, on top of the others.
        const engine::Color fill = bg->child(bg->numChildren() - 1)->fill;
        ASSERT_TRUE(std::count(kPalette.begin(), kPalette.end(), fill))
            << fill.r << " " << fill.g << " " << fill.b;
        // Notes each colour once, so the size of the list is the number of different colours seen.
        if (!std::count(seen.begin(), seen.end(), fill)) seen.push_back(fill);
        // Takes the background off the stage again, so that 400 of them do not pile up.
        bg->removeSelf();
    }
    EXPECT_EQ(seen.size(), kPalette.size());
}

// A requested colour counts only when the picture is found. Without it the wash is drawn at random
// from the palette, even when a colour was asked for. With strict, plain is not taken from
// default, so that case has no picture either.
TEST(TemplateWidgets, ASceneBackgroundWithoutItsImageGetsARandomPaletteWash) {
    struct Case {
        const char* what;
        const char* image;
        std::optional<std::string> color;
        bool strict;
        bool hasImage;
        std::optional<engine::Color> wash;  // nullopt: any palette colour
    } cases[] = {
        {"no image, no colour", "none", std::nullopt, false, false, std::nullopt},
        {"no image, a colour asked for", "none", "#FF0000", false, false, std::nullopt},
        {"only the default has it, strict", "plain", std::nullopt, true, false, std::nullopt},
        {"an image and a colour", "floor", "#FF0000", false, true, engine::Color{1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Widgets w;
        engine::Group* parent = w.tree().newGroup();
        ui::TemplateWidget* bg = w.widgets.createSceneBackground(c.image, parent, c.color, c.strict);
        EXPECT_EQ(bg->parent(), parent);
        // From back to front: the white base, the picture if there is one, and the wash.
        ASSERT_EQ(bg->numChildren(), c.hasImage ? 3u : 2u);
        EXPECT_EQ(bg->child(0)->fill, (engine::Color{1, 1, 1, 1}));
        EXPECT_EQ(bg->child(0)->width, 480);
        if (c.hasImage) {
            ASSERT_TRUE(bg->image);
            // The picture is 360 high and the screen 320, which gives a scale of about 0.889.
            EXPECT_DOUBLE_EQ(bg->image->xScale, 320.0 / 360);  // the picture is the wider: cover by height
        }
        const engine::DisplayObject* wash = bg->child(bg->numChildren() - 1);
        EXPECT_EQ(wash->alpha, 0.5);
        if (c.wash) {
            EXPECT_EQ(wash->fill, *c.wash);
        } else {
            EXPECT_TRUE(std::count(kPalette.begin(), kPalette.end(), wash->fill)) << "not a palette colour";
            // The random choice is logged once, and this line is how a test can tell it from a
            // colour that was asked for.
            EXPECT_EQ(w.kit.linesWith("RANDOM BG COLOR: "), 1);
        }
    }
}

TEST(TemplateWidgets, ARoundSquareIconButtonWithoutBackgroundIsOnlyTheIcon) {
    Widgets w;
    // The last argument switches the background off, which leaves the icon as the only child.
    EXPECT_EQ(w.widgets.createRoundSquareIconButton("play", {}, "#FF0000", 0.4, 50, false)->numChildren(),
              1u);
    ui::TemplateWidget* full = w.widgets.createRoundSquareIconButton("play", {}, "#FF0000", 0.4, 50);
    ASSERT_EQ(full->numChildren(), 2u);
    // The alpha belongs to the background alone and is not set on the whole button.
    EXPECT_EQ(full->child(0)->alpha, 0.4);
    EXPECT_EQ(full->child(1)->width, 50);
}

// The button is 60 wide around x = 240, so it covers 210 to 270. A press inside takes the touch;
// the move to 400 leaves the button, fires the ended hook and lets go, so the later lift reaches
// the object below. A touch that began elsewhere is left alone in all its phases.
TEST(TemplateWidgets, TheComplexButtonCallsItsHooksWhileItHoldsTheTouch) {
    struct Case {
        const char* what;
        std::vector<std::pair<TouchPhase, double>> gesture;  // phase, x (y stays 160)
        std::string hooks;
        std::string below;  // what reaches the object under the button
    } cases[] = {
        {"press and release", {{TouchPhase::Began, 240}, {TouchPhase::Ended, 240}}, "BE", ""},
        {"slide off, then lift: ended once, when it left",
         {{TouchPhase::Began, 240},
          {TouchPhase::Moved, 250},
          {TouchPhase::Moved, 400},
          {TouchPhase::Ended, 400}},
         "BE",
         "ended "},
        {"slide on from elsewhere: nothing, and nothing taken",
         {{TouchPhase::Began, 400}, {TouchPhase::Moved, 240}, {TouchPhase::Ended, 240}},
         "",
         "began moved ended "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Widgets w;
        std::string below;
        // Covers the whole screen and is made before the button, so it hears exactly what the
        // button does not take. Its listener writes each phase with a space after it, which gives
        // texts such as began moved ended.
        w.tree()
            .newRect(nullptr, {.x = 240, .y = 160, .width = 480, .height = 320})
            ->addTouchListener([&](const engine::TouchEvent& e) {
                below += std::string(engine::toString(e.phase)) + " ";
                return true;
            });
        engine::Group* parent = w.tree().newGroup();
        ui::ComplexButton* button =
            w.widgets.newComplexButton(*parent, {.defaultImage = "lib/ui/assets/icon_play.png",
                                                 .defaultWidth = 60,
                                                 .defaultHeight = 60,
                                                 .pressedImage = "lib/ui/assets/icon_star.png",
                                                 .pressedWidth = 60,
                                                 .pressedHeight = 60,
                                                 .soundCategory = "clicks",
                                                 .soundName = "click"});
        button->x = 240;
        button->y = 160;
        std::string hooks;
        button->touchBegan = [&](const engine::TouchEvent&) { hooks += "B"; };
        button->touchEnded = [&](const engine::TouchEvent&) { hooks += "E"; };
        // The pressed picture exists from the start and stays hidden until the button is pressed.
        EXPECT_FALSE(button->pressedImage->isVisible);
        for (const auto& [phase, x] : c.gesture) w.kit.fx.touch(phase, x, 160);
        EXPECT_EQ(hooks, c.hooks);
        EXPECT_EQ(below, c.below);
        // However the gesture ends, the button must not keep the focus, or it would go on holding
        // touches.
        EXPECT_FALSE(button->isFocus);
        // One click belongs to each press, and a touch that only slides over the button makes
        // none.
        EXPECT_EQ(w.kit.clicks(), c.hooks.empty() ? 0 : 1);
    }
}

TEST(TemplateWidgets, CardsLayTheirIconAndTextOutFromTheTopEdge) {
    // rateGame stops the app when a picture is missing; the handler turns that into an exception.
    engine::FatalHandlerScope intercept([](const std::string& m) { throw std::runtime_error(m); });
    Widgets w;
    // h = 320: the card is 0.96 * 160 by 0.96 * 320 / 6, the icon 0.9 of its height.
    const double cardW = 153.6, cardH = 51.2, side = 46.08, left = -cardW / 2 + 0.02 * cardW;
    ui::TemplateWidget* bait = w.widgets.crossPromoBait(
        {.imagePath = "lib/ui/assets/icon_play.png", .packageName = "com.x", .name = "X"}, {});
    EXPECT_EQ(bait->packageName, "com.x");
    ASSERT_EQ(bait->numChildren(), 3u);
    const engine::DisplayObject* card = bait->child(0);
    // The centre less half the height is 0: the card hangs down from the widget's origin instead
    // of being centred on it.
    EXPECT_NEAR(card->y - card->height / 2, 0, 1e-9);
    EXPECT_NEAR(card->width, cardW, 1e-9);
    // left is -76.8 + 3.072 = -73.728, and half the icon is 23.04, so the icon's centre is at
    // -50.688.
    EXPECT_NEAR(bait->image->x, left + side / 2, 1e-9);
    // 2.56 + 23.04 = 25.6, half of the card's 51.2, so the icon sits in the middle of the card's
    // height.
    EXPECT_NEAR(bait->image->y, 0.05 * cardH + side / 2, 1e-9);
    const engine::DisplayObject* name = bait->child(2);
    // One more gap of 3.072 after the icon puts the text at -24.576. The anchor of 0 makes this
    // its left edge, so a longer name grows to the right.
    EXPECT_NEAR(name->x, left + side + 0.02 * cardW, 1e-9);
    EXPECT_EQ(name->anchorX, 0);

    // The rating card's pictures come from the image lookup, which does not have them here.
    EXPECT_THROW(w.widgets.rateGame({}), std::runtime_error);
    // Gives the two icon names that rateGame looks up files that exist; the same call then
    // succeeds.
    w.images.init(
        {{"baseDir", "lib/ui/assets/"},
         {"icons",
          {{"cross_promo_bait_shadow", "icon_bg_shadow.png"}, {"white_heart_on_red_bkg", "icon_star.png"}}}});
    ui::TemplateWidget* rate = w.widgets.rateGame({});
    ASSERT_EQ(rate->numChildren(), 5u);
    auto* like = dynamic_cast<engine::TextObject*>(rate->child(3));
    auto* please = dynamic_cast<engine::TextObject*>(rate->child(4));
    ASSERT_TRUE(like && please);
    // The upper line has to fit into four tenths of the card, 20.48 units.
    EXPECT_LT(like->height, 0.4 * cardH);
    EXPECT_EQ(please->style().size, like->style().size - 4);
    // Anchored at its bottom, the upper line ends at 24.576, and the lower one is placed at
    // 26.624. The gap of 2.048 lies around the middle of the card.
    EXPECT_NEAR(like->y, 0.48 * cardH, 1e-9);
    EXPECT_EQ(like->anchorY, 1);
    EXPECT_NEAR(please->y, 0.52 * cardH, 1e-9);
}

// Unlike the other text buttons this one has no latch, plays no click and does not consume the
// touch.
TEST(TemplateWidgets, ATextButtonPressesAtTheEndAndLetsTheTouchGoOn) {
    Widgets w;
    w.images.init({{"baseDir", "lib/ui/assets/"}, {"button_bg", {{"wide", "rectangle_button_blue.png"}}}});
    int below = 0, presses = 0;
    // Adds one for each Ended event and then returns true; the comma binds more weakly than the
    // assignment. Only ends are counted, so two taps give 2.
    w.tree()
        .newRect(nullptr, {.x = 240, .y = 160, .width = 480, .height = 320})
        ->addTouchListener(
            [&](const engine::TouchEvent& e) { return below += e.phase == TouchPhase::Ended, true; });
    ui::TemplateWidget* button = w.widgets.createTextButton(
        "Play", 18, "#FF0000", "wide", [&](const engine::TouchEvent&) { ++presses; }, 100, 40);
    button->x = 240;
    button->y = 160;
    ASSERT_TRUE(button->bg && button->label);
    EXPECT_EQ(button->bg->width, 100);
    EXPECT_EQ(button->label->fill, (engine::Color{1, 0, 0, 1}));
    w.tap(240, 160);
    w.tap(240, 160);
    EXPECT_EQ(presses, 2);  // no latch
    EXPECT_EQ(below, 2);
    EXPECT_EQ(w.kit.clicks(), 0);
}

TEST(TemplateWidgets, SwitchingAnIconButtonsBackgroundKeepsItsSizeAndLayers) {
    Widgets w;
    // Width and height differ, so a switch that mixed them up would be noticed.
    ui::IconButton* button = w.kit.ui().createIconButton("play", "blue", {}, 70, 50);
    w.widgets.switchIconButtonBg(*button, "red");
    ASSERT_EQ(button->numChildren(), 3u);
    EXPECT_EQ(button->child(0), button->bgShadow);
    // The new background has to go in between the shadow and the icon; added at the end, it would
    // cover the icon.
    EXPECT_EQ(button->child(1), button->bg);
    EXPECT_EQ(button->child(2), button->fg);
    EXPECT_EQ(button->bg->imagePath, "lib/ui/assets/icon_bg_red.png");
    EXPECT_EQ(button->bg->width, 70);
    EXPECT_EQ(button->bg->height, 50);

    // A button made without a background has nothing to replace, and the switch must not give it
    // one.
    ui::IconButton* bare = w.kit.ui().createIconButton("play", std::nullopt, {}, 70, 50);
    w.widgets.switchIconButtonBg(*bare, "red");
    EXPECT_EQ(bare->numChildren(), 1u);
}

// The display tree keeps the button after the widgets object is destroyed, so its touch listener
// can still be called and must then neither press nor reach into the destroyed object.
TEST(TemplateWidgets, ButtonsLeftOnScreenDoNothingOnceTheirModuleHasGone) {
    Widgets w;
    // Uses a second widgets object on the same services, since the one inside the rig lives until
    // the end of the test.
    auto widgets =
        std::make_unique<ui::TemplateWidgets>(w.kit.fx.engine(), w.kit.ui(), w.images, w.fonts,
                                              w.kit.ctx.sound.get(), w.kit.ctx.screen, w.kit.logger, w.rng);
    int presses = 0;
    ui::TemplateWidget* button = widgets->createRectangleDiffButton(
        1, {.pieces = 12}, [&](const engine::TouchEvent&) { ++presses; }, 120, "grey", "");
    button->x = 240;
    button->y = 160;
    w.tap(240, 160);
    EXPECT_EQ(presses, 1);
    widgets.reset();
    // The button is still on the stage at this point, so this tap does land on it.
    w.tap(240, 160);
    EXPECT_EQ(presses, 1);
}

TEST(TemplateWidgets, TheParentGateSheetIsABlackBoxWithAGreyBorderAtHalfAlpha) {
    Widgets w;
    ui::TemplateWidget* gate = w.widgets.parentGate(200, 100);
    ASSERT_EQ(gate->numChildren(), 1u);
    auto* box = dynamic_cast<engine::RectObject*>(gate->child(0));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->width, 200);
    EXPECT_EQ(box->height, 100);
    EXPECT_EQ(box->fill, (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(box->strokeWidth, 2);
    // 0x97 is 151, so each channel is about 0.592, narrowed to float for the exact comparison
    // below.
    const float grey = static_cast<float>(0x97 / 255.0);
    EXPECT_EQ(box->strokeColor, (engine::Color{grey, grey, grey, 1}));
    EXPECT_EQ(gate->alpha, 0.5);
    EXPECT_EQ(box->alpha, 1) << "the half alpha is the whole gate's";
}

TEST(TemplateWidgets, ALabelButtonHangsItsTextFromTheTopCentreAndTaps) {
    Widgets w;
    int taps = 0;
    ui::TemplateWidget* button =
        w.widgets.createLabelButton("Play more", 200, 40, [&](const engine::TapEvent&) { ++taps; });
    ASSERT_EQ(button->numChildren(), 1u);
    auto* label = dynamic_cast<engine::TextObject*>(button->child(0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Play more");
    EXPECT_EQ(label->style().font, w.fonts.defaultFont());
    // The size is the one the fonts find for this text within 200 by 40, so it follows the text
    // and is no constant.
    EXPECT_EQ(label->style().size, w.fonts.getOptimalSize(w.fonts.defaultFont(), "Play more", 200, 40));
    EXPECT_EQ(label->anchorX, 0.5);
    EXPECT_EQ(label->anchorY, 0);
    // The button itself stays at the origin and the label carries the offset. That is why the tap
    // below needs no placing first, and why moving the button would add to this x.
    EXPECT_EQ(label->x, 240) << "half the content width";
    EXPECT_EQ(label->y, 10);
    // The label's top is at 10, so half its height further down is its middle.
    w.tap(240, 10 + label->height / 2);
    EXPECT_EQ(taps, 1);
}

TEST(TemplateWidgets, ACircularButtonIsAFilledCircleWithItsStrokeAndTintedIcon) {
    Widgets w;
    w.images.init({{"baseDir", "lib/ui/assets/"}, {"icons", {{"heart", "icon_play.png"}}}});
    int taps = 0;
    ui::TemplateWidget* button = w.widgets.createCircularButtonWithIcon(
        30, "#FF0000", {.name = "heart", .width = 20, .height = 24, .color = "#00FF00"},
        [&](const engine::TapEvent&) { ++taps; }, ui::Stroke{.width = 3, .color = "#0000FF"});
    ASSERT_EQ(button->numChildren(), 2u);
    // The circle is a rectangle twice the radius on each side, with corners rounded by the full
    // radius: 60 by 60 with corners of 30.
    auto* circle = dynamic_cast<engine::RectObject*>(button->child(0));
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->width, 60);
    EXPECT_EQ(circle->height, 60);
    EXPECT_EQ(circle->cornerRadius, 30);
    EXPECT_EQ(circle->fill, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(circle->strokeWidth, 3);
    EXPECT_EQ(circle->strokeColor, (engine::Color{0, 0, 1, 1}));
    auto* icon = dynamic_cast<engine::ImageObject*>(button->child(1));
    ASSERT_TRUE(icon);
    // image points at the icon that is also the second child, so a caller can change it without
    // searching the children.
    EXPECT_EQ(button->image, icon);
    EXPECT_EQ(icon->imagePath, "lib/ui/assets/icon_play.png");
    EXPECT_EQ(icon->width, 20);
    EXPECT_EQ(icon->height, 24);
    EXPECT_EQ(icon->fill, (engine::Color{0, 1, 0, 1}));
    button->x = 100;
    button->y = 100;
    w.tap(100, 100);
    EXPECT_EQ(taps, 1);

    // Stroke and tint are optional. Without them the border is 0 wide and the icon keeps a white
    // fill, which leaves the picture's own colours unchanged.
    ui::TemplateWidget* plain = w.widgets.createCircularButtonWithIcon(10, "#FFFFFF", {.name = "heart"}, {});
    EXPECT_EQ(dynamic_cast<engine::RectObject*>(plain->child(0))->strokeWidth, 0) << "no stroke asked for";
    EXPECT_EQ(plain->child(1)->fill, (engine::Color{1, 1, 1, 1})) << "no tint asked for";
}

TEST(TemplateWidgets, AnIconAndLabelButtonHangsTheLabelFiveBelowTheIconAndCarriesItsVariables) {
    Widgets w;
    w.images.init({{"baseDir", "lib/ui/assets/"}, {"icons", {{"heart", "icon_play.png"}}}});
    int taps = 0;
    // The icon's box and the text's box are given apart: 40 by 30 for the picture, 60 by 20 as the
    // limit for the label. The one colour goes to both, and the variables are handed through
    // unread.
    const ui::IconAndLabel description{.name = "heart",
                                       .width = 40,
                                       .height = 30,
                                       .font = w.fonts.defaultFont(),
                                       .label = "Hearts",
                                       .fontMaxWidth = 60,
                                       .fontMaxHeight = 20,
                                       .color = "#0000FF",
                                       .variables = {{"level", 3}, {"kind", "heart"}}};
    // With no size given the label is fitted into its box; the last call of this test gives one.
    ui::TemplateWidget* button = w.widgets.createIconAndLabelButton(description, std::nullopt,
                                                                    [&](const engine::TapEvent&) { ++taps; });
    ASSERT_EQ(button->numChildren(), 2u);
    auto* icon = dynamic_cast<engine::ImageObject*>(button->child(0));
    auto* label = dynamic_cast<engine::TextObject*>(button->child(1));
    ASSERT_TRUE(icon && label);
    EXPECT_EQ(icon->imagePath, "lib/ui/assets/icon_play.png");
    EXPECT_EQ(icon->width, 40);
    EXPECT_EQ(icon->height, 30);
    EXPECT_EQ(icon->anchorY, 0) << "the icon hangs from the origin";
    EXPECT_EQ(icon->y, 0);
    EXPECT_EQ(label->anchorY, 0);
    EXPECT_EQ(label->x, 0);
    // The icon covers y from 0 to 30, so 5 below it is 35.
    EXPECT_EQ(label->y, 35) << "5 below the icon";
    EXPECT_EQ(label->style().size, w.fonts.getOptimalSize(w.fonts.defaultFont(), "Hearts", 60, 20));
    const engine::Color blue{0, 0, 1, 1};
    EXPECT_EQ(icon->fill, blue);
    EXPECT_EQ(label->fill, blue);
    // The variables end up on the button as one json object, where a handler can read them.
    EXPECT_EQ(button->fields, json({{"level", 3}, {"kind", "heart"}}));
    button->x = 100;
    button->y = 100;
    // The icon hangs from the button's y of 100, so 115 is the middle of its 30 units.
    w.tap(100, 115);
    EXPECT_EQ(taps, 1);

    ui::TemplateWidget* sized = w.widgets.createIconAndLabelButton(description, 17, {});
    EXPECT_EQ(dynamic_cast<engine::TextObject*>(sized->child(1))->style().size, 17) << "a size given wins";
}

}  // namespace
