// The script's goto line: refused with a reason naming the line when it is malformed; applied, it
// sets scratchId and changes to the named scene as the app does, so the game screen opens on
// that pack.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

#include "app/script.hpp"
#include "game/scenes/game_scene.hpp"
#include "support/app_harness.hpp"

namespace {

TEST(ScratchScript, BadGotoLinesAreOneErrorNamingTheLine) {
    struct Case {
        const char* line;
        // A part of the message, found anywhere in it; several cases ask only for the field's name
        // and leave the rest of the wording free.
        const char* why;
    };
    // The first four break the scene: not an object, absent, empty, not a string. The next five
    // break scratchId: zero, negative, fractional, quoted, and 2^64 - 1, which is too large for a
    // signed 64-bit integer. The last is a valid goto that shares its line with a second action.
    const Case cases[] = {
        {R"({"at": 10, "goto": "Classes.Scenes.GameScene"})", "goto needs a scene name"},
        {R"({"at": 10, "goto": {"scratchId": 2}})", "goto needs a scene name"},
        {R"({"at": 10, "goto": {"scene": ""}})", "goto needs a scene name"},
        {R"({"at": 10, "goto": {"scene": 7}})", "goto needs a scene name"},
        {R"({"at": 10, "goto": {"scene": "a", "scratchId": 0}})", "scratchId must be a whole number"},
        {R"({"at": 10, "goto": {"scene": "a", "scratchId": -3}})", "scratchId"},
        {R"({"at": 10, "goto": {"scene": "a", "scratchId": 2.5}})", "scratchId"},
        {R"({"at": 10, "goto": {"scene": "a", "scratchId": "2"}})", "scratchId"},
        {R"({"at": 10, "goto": {"scene": "a", "scratchId": 18446744073709551615}})", "scratchId"},
        {R"({"at": 10, "goto": {"scene": "a"}, "system": "resume"})", "exactly one of"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by the previous one can't satisfy the checks.
        std::string error;
        auto script =
            app::parseScript(std::string(R"({"at": 0, "system": "resume"})") + "\n" + c.line, &error);
        EXPECT_FALSE(script) << c.line;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(error.rfind("script line 2: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(ScratchScript, GotoOpensTheGameScreenOnThePack) {
    testing_support::TempDir dir;
    auto file = dir.path() / "run.jsonl";
    std::ofstream(file) << R"({"at": 1000, "goto": {"scene": "Classes.Scenes.GameScene", "scratchId": 3}})"
                           "\n"
                        << R"({"at": 1500, "goto": {"scene": "Classes.Scenes.splash"}})"
                           "\n"
                        << R"({"at": 2000, "goto": {"scene": "Classes.Scenes.GameScene"}})"
                           "\n";
    testing_support::AppHarness harness;
    auto* game = harness.launch({.script = file});
    ASSERT_NE(game, nullptr);
    // The clock stops at 1100, 1600 and 2100 in turn, each 100 ms after one goto and well before
    // the next.
    game->advance(1100);
    ASSERT_EQ(game->engine().scenes().getSceneName("current"), game::GameScene::kName);
    EXPECT_EQ(game->services().game.scratchId, 3);
    // This reference is read again after both later scene changes, so the test relies on the
    // manager outliving the game screen.
    auto& manager = game->services().game.scratchEngine->manager();
    ASSERT_TRUE(manager.picture());
    // The folder's number is not the pack's: scratchId 3 shows Scratch5.
    EXPECT_EQ(manager.picture()->imagePath, "Resource/Scratch5/color.jpg");
    EXPECT_EQ(manager.cells().size(), 100u);

    // Leaving tears the picture down; coming back without a pack keeps the last one.
    game->advance(500);
    EXPECT_EQ(game->engine().scenes().getSceneName("current"), "Classes.Scenes.splash");
    EXPECT_FALSE(manager.picture());
    EXPECT_TRUE(manager.cells().empty());
    game->advance(500);
    ASSERT_TRUE(manager.picture());
    EXPECT_EQ(manager.picture()->imagePath, "Resource/Scratch5/color.jpg");
    harness.quit();
}

// The device profile's shader capability and store decide the effect list of the whole run.
TEST(ScratchScript, TheEffectListFollowsTheDeviceProfile) {
    testing_support::TempDir dir;
    auto file = dir.path() / "run.jsonl";
    std::ofstream(file) << R"({"at": 1000, "goto": {"scene": "Classes.Scenes.GameScene", "scratchId": 1}})"
                           "\n";
    const std::pair<const char*, size_t> cases[] = {
        {"simulator", 7}, {"google-phone", 7}, {"amazon-tablet", 6}, {"iphone", 6}};
    // The profile is chosen at launch, so each device gets its own app; the script file is shared.
    for (const auto& [device, effects] : cases) {
        testing_support::AppHarness harness;
        auto* game = harness.launch({.device = device, .script = file});
        ASSERT_NE(game, nullptr);
        game->advance(1100);
        // Stops the whole test, remaining devices included, since the next line dereferences the
        // engine.
        ASSERT_TRUE(game->services().game.scratchEngine) << device;
        EXPECT_EQ(game->services().game.scratchEngine->filterEffects().effects().size(), effects) << device;
        harness.quit();
    }
}

}  // namespace
