// Icon buttons: the press rule (focus at "began", a slide off loses the press for good, an
// "ended" while focused presses), latch and silent, the layers and their shadows, onTarget's
// strict box, and handleTouchEvent for popup layers.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/touch_dispatcher.hpp"
#include "ui/kit/kit_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::TouchPhase;
using kit_test::Kit;

// Plays scripted touches on buttons and layers made by the kit and checks presses, clicks, focus,
// layers and log lines. A gesture is a list of Step values, each a phase with a content position,
// fed to the engine one by one. The table tests build a new Kit where focus, latch or counts could
// carry over from one case to the next. StickerTree supplies a small resource tree of its own for
// the shadow rules that depend on an image's name.
struct Step {
    TouchPhase phase;
    double x, y;
};
// The button's x runs from 200 to 280, so a touch at 400 is well off it.
constexpr double kOnX = 240, kOnY = 160, kOffX = 400;  // the button is 80 square around (240, 160)

TEST(IconButton, PressRule) {
    // The expected calls and clicks are totals over both rounds: a plain press gives 2 without the
    // latch and 1 with it.
    struct Case {
        const char* what;
        bool silent, latch;
        std::vector<Step> gesture;  // played twice
        int calls, clicks;
    } cases[] = {
        {"press and release: once in its life, with a click",
         false,
         true,
         {{TouchPhase::Began, kOnX, kOnY}, {TouchPhase::Ended, kOnX, kOnY}},
         1,
         1},
        {"latch off and silent: every release, no click",
         true,
         false,
         {{TouchPhase::Began, kOnX, kOnY}, {TouchPhase::Ended, kOnX, kOnY}},
         2,
         0},
        {"drag out and back in, release on it: nothing",
         false,
         false,
         {{TouchPhase::Began, kOnX, kOnY},
          {TouchPhase::Moved, kOffX, kOnY},
          {TouchPhase::Moved, kOnX, kOnY},
          {TouchPhase::Ended, kOnX, kOnY}},
         0,
         0},
        {"cancelled: nothing",
         false,
         false,
         {{TouchPhase::Began, kOnX, kOnY}, {TouchPhase::Cancelled, kOnX, kOnY}},
         0,
         0},
        {"a release off the button with no move in between still presses",
         false,
         false,
         {{TouchPhase::Began, kOnX, kOnY}, {TouchPhase::Ended, kOffX, kOnY}},
         2,
         2},
        {"a finger that slides on from elsewhere and lifts: nothing",
         false,
         false,
         {{TouchPhase::Began, kOffX, kOnY}, {TouchPhase::Moved, kOnX, kOnY}, {TouchPhase::Ended, kOnX, kOnY}},
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Kit kit;
        int calls = 0;
        // The literal true after silent is noShadow, which has no part in the press rule.
        auto* button = kit.ui().createIconButton(
            "play", "blue", [&](const engine::TouchEvent&) { ++calls; }, 80, 80, c.silent, true, c.latch);
        button->x = kOnX;
        button->y = kOnY;
        // The second round shows what the first leaves behind: a latched button stays spent, and
        // an unlatched one works again.
        for (int round = 0; round < 2; ++round)
            for (const auto& s : c.gesture) {
                kit.fx.touch(s.phase, s.x, s.y);
                // A touch that begins on the button takes the focus even in the latched case's
                // second round, where the release calls nothing. Comparing x alone is enough
                // because the steps share one y.
                if (s.phase == TouchPhase::Began && s.x == kOnX) {
                    EXPECT_TRUE(button->isFocus);
                    EXPECT_EQ(kit.fx.engine().touch().focus(1), button);
                }
            }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(kit.clicks(), c.clicks);
        EXPECT_FALSE(button->isFocus);
        // However the gesture ended, touch 1 must be free again; a focus left behind would keep
        // sending that finger's later touches to this button.
        EXPECT_EQ(kit.fx.engine().touch().focus(1), nullptr);
        // pressed records the latch, not the call: it stays false for an unlatched button that was
        // pressed twice.
        EXPECT_EQ(button->pressed, c.latch && c.calls > 0);
    }
}

TEST(IconButton, EveryTouchIsLoggedWithTheButtonsNameAndWhetherItIsOnTarget) {
    Kit kit;
    auto* button = kit.ui().createIconButton(
        "play", "blue", [](const engine::TouchEvent&) {}, 80, 80);
    button->x = kOnX;
    button->y = kOnY;
    kit.fx.touch(TouchPhase::Began, kOnX, kOnY);
    kit.fx.touch(TouchPhase::Moved, kOffX, kOnY);
    // The button was given no name, which the log writes as nil.
    EXPECT_EQ(kit.linesWith("[ui] touch nil phase = began on target true"), 1);
    EXPECT_EQ(kit.linesWith("[ui] touch nil phase = moved on target false"), 1);
    // The line gives the button's centre and not the finger's position, so it reads 240 160 for
    // the touch at 400 as well.
    EXPECT_EQ(kit.linesWith("onTarget obj local x y  240 160"), 2);
}

TEST(IconButton, OnTargetIsStrictOnEverySideAndIgnoresTheScale) {
    Kit kit;
    auto& tree = kit.fx.engine().display();
    auto* group = tree.newGroup(nullptr);
    group->x = 10;
    group->y = 20;
    auto* box = tree.newRect(group, {.x = 200, .y = 100, .width = 100, .height = 50});
    // If the scale counted, the box would reach from 60 to 360 and the point (300, 120) would be
    // on it.
    box->xScale = 3;  // drawn three times as wide; the box stays 100 wide
    // The box's centre lies at (210, 120) on the stage: 160..260 by 95..145.
    struct Case {
        double x, y;
        bool on;
    } cases[] = {
        {210, 120, true}, {160.01, 120, true}, {259.99, 144.99, true}, {160, 120, false}, {260, 120, false},
        {210, 95, false}, {210, 145, false},   {300, 120, false},      {200, 100, true},
    };
    // The point just inside (260, 145) also proves that the group's offset is added: without it
    // the box would end at 250 by 125.
    for (const auto& c : cases) EXPECT_EQ(kit.ui().onTarget(c.x, c.y, *box), c.on) << c.x << ", " << c.y;
    EXPECT_EQ(kit.linesWith("onTarget obj width  100"), static_cast<int>(std::size(cases)));
}

// A configuration with the names the screens never use but the kit treats apart.
class StickerTree {
  public:
    // "sticker" and "blue" share one image, so a difference in their shadows can come from the
    // name alone. The directories are made first, since neither the copy nor the stream creates
    // them.
    StickerTree() {
        const fs::path assets = fs::path(SCRATCH_RESOURCE_DIR) / "lib/ui/assets";
        fs::create_directories(m_dir.path() / "lib/ui/assets");
        for (const char* file : {"icon_bg_blue.png", "icon_bg_shadow.png", "icon_play.png", "icon_star.png",
                                 "icon_star_shadow.png"})
            fs::copy_file(assets / file, m_dir.path() / "lib/ui/assets" / file);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a Kit reads it.
        std::ofstream(m_dir.path() / "lib/ui/uiConfig.json") << R"({"baseDir": "lib/ui/assets/",
          "icon_bg": {"blue": "icon_bg_blue.png", "sticker": "icon_bg_blue.png", "shadow": "icon_bg_shadow.png"},
          "icon_fg": {"play": "icon_play.png", "yellow_star": "icon_star.png", "star_shadow": "icon_star_shadow.png"}})";
    }
    fs::path path() const { return m_dir.path(); }

  private:
    // Holds the directory, so the StickerTree has to outlive each Kit made on its path.
    testing_support::TempDir m_dir;
};

TEST(IconButton, LayersAndShadows) {
    struct Case {
        // An empty optional leaves that layer out, and its shadow with it.
        std::optional<std::string> icon, bg;
        bool noShadow;
        std::vector<std::string> layers;  // lowest first, with their y offsets
    } cases[] = {
        {"play", "blue", false, {"shadow 5", "bg 0", "fg 0"}},
        {"play", "blue", true, {"bg 0", "fg 0"}},
        {"play", "sticker", false, {"bg 0", "fg 0"}},
        {"play", std::nullopt, false, {"fg 0"}},
        {std::nullopt, "blue", false, {"shadow 5", "bg 0"}},
        {"yellow_star", std::nullopt, false, {"star 2", "fg 0"}},
        {"yellow_star", "blue", false, {"shadow 5", "bg 0", "fg 0"}},
    };
    // Made before the loop, as the kits of all the cases read from it.
    StickerTree tree;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon.value_or("-") + " on " + c.bg.value_or("-") + (c.noShadow ? ", no shadow" : ""));
        Kit kit(tree.path());
        auto* b = kit.ui().createIconButton(c.icon, c.bg, {}, 60, 40, false, c.noShadow);
        std::vector<std::string> layers;
        // Child 0 is the lowest layer, so the list checks the stacking order as well as which
        // layers exist. A yellow star alone gives "star 2", "fg 0"; on a background it loses its
        // own shadow and the background's is used.
        for (size_t i = 0; i < b->numChildren(); ++i) {
            auto* layer = b->child(i);
            EXPECT_EQ(layer->width, 60);
            EXPECT_EQ(layer->height, 40);
            // Layers are recognised by comparing pointers with the button's fields; a child that
            // is none of them becomes "?" and fails the comparison.
            std::string what = layer == b->bgShadow     ? "shadow"
                               : layer == b->bg         ? "bg"
                               : layer == b->starShadow ? "star"
                               : layer == b->fg         ? "fg"
                                                        : "?";
            layers.push_back(what + " " + std::to_string(static_cast<int>(layer->y)));
        }
        EXPECT_EQ(layers, c.layers);
        EXPECT_FALSE(b->hasTouchListeners()) << "no handler, no press rule";
    }
}

TEST(IconButton, HandleTouchEventGivesALayerTheFocusAndReportsTheRelease) {
    struct Case {
        const char* what;
        std::vector<Step> gesture;
        // belowHeard counts moves and releases that the layer let through. After a slide off, one
        // of the two later events goes below; when the touch began elsewhere, both do.
        int presses, belowHeard;
    } cases[] = {
        {"press and release", {{TouchPhase::Began, kOnX, kOnY}, {TouchPhase::Ended, kOnX, kOnY}}, 1, 0},
        {"slide off",
         {{TouchPhase::Began, kOnX, kOnY}, {TouchPhase::Moved, kOffX, kOnY}, {TouchPhase::Ended, kOnX, kOnY}},
         0,
         1},
        {"not its touch: it goes below",
         {{TouchPhase::Began, kOffX, kOnY}, {TouchPhase::Moved, kOnX, kOnY}, {TouchPhase::Ended, kOnX, kOnY}},
         0,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Kit kit;
        auto& tree = kit.fx.engine().display();
        auto* below = tree.newRect(nullptr, {.x = 240, .y = 160, .width = 480, .height = 320});
        int belowHeard = 0;
        below->addTouchListener([&](const engine::TouchEvent& e) {
            // Beginnings are left out because one at x 400 misses the layer and lands on the lower
            // rectangle directly, which says nothing about the layer.
            belowHeard += e.phase != TouchPhase::Began;
            return true;
        });
        // Created after the full-screen rectangle, so it lies above it and is offered the touches
        // first.
        auto* layer = tree.newRect(nullptr, {.x = kOnX, .y = kOnY, .width = 80, .height = 80});
        int presses = 0;
        layer->addTouchListener([&](const engine::TouchEvent& e) {
            // The result is returned to the dispatcher: false lets the event go on to the object
            // below.
            return kit.ui().handleTouchEvent(e, [&](const engine::TouchEvent&) { ++presses; });
        });
        for (const auto& s : c.gesture) kit.fx.touch(s.phase, s.x, s.y);
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(belowHeard, c.belowHeard);
        EXPECT_EQ(kit.clicks(), 0) << "layers play no click";
    }
}

}  // namespace
