// The scratch engine in the whole app, headless, on the simulator (569 by 320 content units): a
// script goes to the game screen with pack 1; then taps and drags on the grid cells complete the
// picture at the 75th cell marked by a new touch or the 85th marked by a drag, wherever the cells
// lie; a completed picture takes its touches; restart builds a fresh cover and grid.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/tree_dump.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "game/scenes/game_scene.hpp"
#include "support/app_harness.hpp"

namespace {

using engine::TouchPhase;
using nlohmann::json;
using testing_support::AppHarness;

constexpr double kW = 569, kH = 320;

class ScratchAcceptance : public ::testing::Test {
  protected:
    void SetUp() override {
        auto script = m_scripts.path() / "goto.jsonl";
        std::ofstream(script)
            << R"({"at": 1000, "goto": {"scene": "Classes.Scenes.GameScene", "scratchId": 1}})"
            << "\n";
        // The analytics log keeps the facade's calls, which the tests read.
        game = harness.launch(
            {.script = script, .seed = 5, .analyticsLog = m_scripts.path() / "analytics.jsonl"});
        ASSERT_NE(game, nullptr);
        // After start-up's own entry into the splash (on Android builds, half a second in).
        game->advance(1200);
        ASSERT_EQ(game->engine().scenes().getSceneName("current"), game::GameScene::kName);
        ASSERT_TRUE(game->services().game.scratchEngine);
    }

    game::Manager& manager() { return game->services().game.scratchEngine->manager(); }
    void touch(TouchPhase phase, double x, double y, int64_t id = 1) {
        game->engine().inject(engine::TouchInput{phase, x, y, id, true});
        game->advance(game->engine().frameMs());
    }
    void tap(double x, double y) {
        touch(TouchPhase::Began, x, y);
        touch(TouchPhase::Ended, x, y);
    }
    // A point of cell i, counted along the rows from the top left: its centre, or in the top row
    // (whose cells the game screen's buttons cover down to y 44) the strip above the buttons.
    static std::pair<double, double> cellCentre(int i) {
        return {(i % 10 + 0.5) * kW / 10, i < 10 ? 2 : (i / 10 + 0.5) * kH / 10};
    }
    // The n-th cell of a walk down the rows, left to right and back again, so that each step of
    // a drag enters the next cell.
    static std::pair<double, double> snake(int n) {
        const int row = n / 10, column = row % 2 == 0 ? n % 10 : 9 - n % 10;
        return cellCentre(row * 10 + column);
    }
    // Children of the stage that are grid cells, in the tree dump.
    int stageCells() {
        int cells = 0;
        const json tree = app::dumpTree(game->engine());
        for (const auto& child : tree["stage"]["children"])
            if (child["kind"] == "rect" && child["name"] == "scratchCell" && child["isVisible"] == false)
                ++cells;
        return cells;
    }

    testing_support::TempDir m_scripts;
    AppHarness harness;
    app::GameApp* game = nullptr;
};

const json* findImage(const json& node, const std::string& path) {
    if (node.value("image", "") == path) return &node;
    if (node.contains("children"))
        for (const auto& child : node["children"])
            if (const json* found = findImage(child, path)) return found;
    return nullptr;
}

const json* findKind(const json& node, const std::string& kind) {
    if (node["kind"] == kind) return &node;
    if (node.contains("children"))
        for (const auto& child : node["children"])
            if (const json* found = findKind(child, kind)) return found;
    return nullptr;
}

TEST_F(ScratchAcceptance, PackOneShowsItsPictureACoverOverItAndAHundredCells) {
    const json tree = app::dumpTree(game->engine());
    const json* picture = findImage(tree["stage"], "Resource/Scratch4/color.jpg");
    ASSERT_TRUE(picture);
    EXPECT_EQ((*picture)["width"], 570);
    EXPECT_EQ((*picture)["height"], 360);
    EXPECT_EQ((*picture)["x"], 284.5);
    EXPECT_EQ((*picture)["y"], 160);
    const json* cover = findKind(tree["stage"], "canvas");
    ASSERT_TRUE(cover);
    EXPECT_EQ((*cover)["width"], kW);
    EXPECT_EQ((*cover)["height"], kH);
    EXPECT_EQ((*cover)["x"], kW / 2);
    EXPECT_EQ((*cover)["y"], kH / 2);
    EXPECT_EQ(stageCells(), 100);
    ASSERT_TRUE(manager().cover());
    EXPECT_EQ(manager().cover()->pixelAt(kW, kH)[3], 255) << "the cover hides the picture";

    bool reported = false, screenView = false;
    for (const auto& call : game->services().telemetry.analytics->calls()) {
        reported =
            reported || (call.value("category", "") == "Game" && call.value("action", "") == "Level 1");
        screenView = screenView || (call.value("call", "") == "scene" &&
                                    call.value("name", "") == "Classes.Scenes.GameScene");
    }
    EXPECT_TRUE(reported);
    EXPECT_TRUE(screenView);
}

TEST_F(ScratchAcceptance, SeventyFourTapsOnDistinctCellsDoNotCompleteTheSeventyFifthDoes) {
    for (int i = 0; i < 74; ++i) {
        auto [x, y] = cellCentre(i);
        tap(x, y);
    }
    EXPECT_EQ(manager().cellCount(), 74);
    EXPECT_FALSE(manager().completed());
    // Tapping marked cells again counts nothing.
    for (int i = 0; i < 5; ++i) tap(cellCentre(i).first, cellCentre(i).second);
    EXPECT_FALSE(manager().completed());
    auto [x, y] = cellCentre(74);
    tap(x, y);
    EXPECT_TRUE(manager().completed());
    EXPECT_FALSE(manager().scratchLoopPlaying());
    game->advance(2100);
    ASSERT_TRUE(manager().cover());
    EXPECT_EQ(manager().cover()->alpha, 0) << "the cover fades out over 2000 ms";
}

TEST_F(ScratchAcceptance, ADragCompletesOnEnteringTheEightyFifthCell) {
    auto [x0, y0] = snake(0);
    touch(TouchPhase::Began, x0, y0);
    for (int n = 1; n < 84; ++n) {
        auto [x, y] = snake(n);
        touch(TouchPhase::Moved, x, y);
    }
    EXPECT_EQ(manager().cellCount(), 84);
    EXPECT_FALSE(manager().completed()) << "a drag past 75 cells is not enough";
    auto [x, y] = snake(84);
    touch(TouchPhase::Moved, x, y);
    EXPECT_TRUE(manager().completed());
    touch(TouchPhase::Ended, x, y);
}

// The cells lie above everything, so a touch that a button takes, or one at the very edge of the
// screen, counts as much as one on the picture.
TEST_F(ScratchAcceptance, TouchesOnTheEdgesAndOnButtonsCount) {
    auto* view = game->engine().scenes().currentScene()->view();
    int pressed = 0;
    auto* button = game->engine().display().newRect(view, {.x = 540, .y = 290, .width = 50, .height = 50});
    button->addTouchListener([&](const engine::TouchEvent& e) {
        if (e.phase == TouchPhase::Began) ++pressed;
        return true;
    });
    tap(540, 290);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(manager().stampCount(), 0) << "the button took the touch from the picture";
    EXPECT_EQ(manager().cellCount(), 1);
    const std::pair<double, double> edges[] = {
        {0.5, 0.5}, {kW - 0.5, 0.5}, {0.5, kH - 0.5}, {kW / 2, kH - 0.5}};
    for (auto [x, y] : edges) tap(x, y);
    EXPECT_EQ(manager().cellCount(), 5);
}

TEST_F(ScratchAcceptance, AfterCompletionTouchesOnThePictureAreTaken) {
    int unclaimed = 0;
    auto sub = game->engine().touch().runtimeTouch().add([&](const engine::TouchEvent&) {
        ++unclaimed;
        return false;
    });
    tap(100, 100);
    EXPECT_EQ(unclaimed, 2) << "before completion the picture lets touches pass";
    for (int i = 0; i < 75; ++i) tap(cellCentre(i).first, cellCentre(i).second);
    ASSERT_TRUE(manager().completed());
    unclaimed = 0;
    const int stamps = manager().stampCount();
    tap(300, 150);
    touch(TouchPhase::Began, 200, 100);
    touch(TouchPhase::Moved, 260, 140);
    EXPECT_EQ(unclaimed, 0);
    EXPECT_EQ(manager().stampCount(), stamps);
    EXPECT_FALSE(manager().scratchLoopPlaying());
    touch(TouchPhase::Ended, 260, 140);
}

TEST_F(ScratchAcceptance, RestartGivesAnOpaqueCoverAHundredCellsAndASecondCompletion) {
    tap(100, 100);
    ASSERT_TRUE(manager().cover());
    EXPECT_EQ(manager().cover()->pixelAt(200, 200)[3], 0) << "the stamp cleared the cover there";
    for (int i = 0; i < 75; ++i) tap(cellCentre(i).first, cellCentre(i).second);
    ASSERT_TRUE(manager().completed());
    game->advance(1000);

    manager().restart();
    game->advance(100);
    EXPECT_FALSE(manager().completed());
    ASSERT_TRUE(manager().cover());
    EXPECT_EQ(manager().cover()->alpha, 1);
    EXPECT_EQ(manager().cover()->pixelAt(200, 200)[3], 255);
    EXPECT_EQ(stageCells(), 100);
    EXPECT_EQ(manager().cellCount(), 0);
    for (int i = 0; i < 74; ++i) tap(cellCentre(99 - i).first, cellCentre(99 - i).second);
    EXPECT_FALSE(manager().completed());
    tap(cellCentre(0).first, cellCentre(0).second);
    EXPECT_TRUE(manager().completed());
}

}  // namespace
