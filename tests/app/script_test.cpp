// The runner's script: lines with hostile values are refused with an error naming the line,
// and the ones that pass are applied without throwing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/script.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "support/app_harness.hpp"

namespace {

// The tests feed script text to the parser and check either the one error it gives or the typed
// actions it returns. Malformed or oversized values must be refused before anything runs, so the
// first two tests need no app. The last one writes a script to disk, launches the app with it and
// moves time forward, so that accepted lines travel from the file through the parser into the
// engine's touch and renderer code.
TEST(Script, BadLinesAreOneErrorNamingTheLine) {
    struct Case {
        // Owned text, because the deep-nesting case is joined together at run time; the reason
        // beside it is only a part of the message expected.
        std::string line;
        const char* why;
    };
    // The sizes fail in different ways. 4294967297 is 2^32 + 1 and would turn into 1 if cut to 32
    // bits; 18446744073709551615 is 2^64 - 1 and would turn into -1 as a signed 64-bit value. 8192
    // by 8192 keeps each side within its limit but makes 67,108,864 pixels, so the area has to be
    // checked as well. 86400001 is one millisecond over a day.
    const Case cases[] = {
        {R"({"at": 10, "touch": {"phase": "began", "x": 1, "y": 2, "id": "one"}})", "touch id"},
        {R"({"at": 10, "touch": {"phase": "began", "x": 1, "y": 2, "id": [1]}})", "touch id"},
        {R"({"at": 10, "resize": {"width": 4294967297, "height": 720}})", "resize"},
        {R"({"at": 10, "resize": {"width": 18446744073709551615, "height": 720}})", "resize"},
        {R"({"at": 10, "resize": {"width": 100000, "height": 100000}})", "resize"},
        {R"({"at": 10, "resize": {"width": 0, "height": 720}})", "resize"},
        {R"({"at": 10, "resize": [1280, 720]})", "resize"},
        // Beyond what a screen can be: 8192 a side, 40 megapixels.
        {R"({"at": 10, "resize": {"width": 16384, "height": 16384}})",
         "within 8192 pixels a side and 40 megapixels"},
        {R"({"at": 10, "resize": {"width": 8192, "height": 8192}})", "resize"},
        // A script longer than a day would run for ever.
        {R"({"at": 1e12, "system": "resume"})", "more than a day"},
        {R"({"at": 86400001, "system": "resume"})", "more than a day"},
        {R"({"at": 0, "key": {"name": )" + std::string(100000, '[') + "}}", "nested deeper than 256"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto script =
            app::parseScript(std::string(R"({"at": 0, "system": "resume"})") + "\n" + c.line, &error);
        EXPECT_FALSE(script) << c.line;
        // Searching backwards from position 0 can match only at the very start, so this checks the
        // prefix.
        EXPECT_EQ(error.rfind("script line 2: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

// Each kind of line is read once into its typed action, with the values the line gives and
// the defaults the script format states (touch id 1; a key without a phase goes down and up).
TEST(Script, EachLineBecomesItsTypedAction) {
    // Times run from 5 to 15, one line each, so the action at index i comes from line i + 1.
    const std::string text = R"({"at": 5, "touch": {"phase": "moved", "x": 1.5, "y": -2}})"
                             "\n"
                             R"({"at": 6, "key": {"name": "back"}})"
                             "\n"
                             R"({"at": 7, "key": {"name": "q", "phase": 3}})"
                             "\n"
                             R"({"at": 8, "key": {"name": "c", "phase": "up"}})"
                             "\n"
                             R"({"at": 9, "system": "suspend"})"
                             "\n"
                             R"({"at": 10, "resize": {"width": 640, "height": 480}})"
                             "\n"
                             R"({"at": 11, "goto": {"scene": "Classes.Scenes.GameScene", "scratchId": 3}})"
                             "\n"
                             R"({"at": 12, "goto": {"scene": "menu"}})"
                             "\n"
                             R"({"at": 13, "popup": "RatePopup"})"
                             "\n"
                             R"({"at": 14, "screenshot": "a.png"})"
                             "\n"
                             R"({"at": 15, "dumpTree": "t.json"})";
    std::string error;
    auto script = app::parseScript(text, &error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->actions.size(), 11u);
    // Asking std::get for a type the action does not hold throws, so each lookup below also checks
    // which kind of action the line became.
    auto at = [&](size_t i) -> const app::Action& { return script->actions[i].action; };
    const auto& touch = std::get<app::script::Touch>(at(0));
    EXPECT_EQ(touch.phase, engine::TouchPhase::Moved);
    EXPECT_EQ(touch.x, 1.5);
    EXPECT_EQ(touch.y, -2);
    EXPECT_EQ(touch.id, 1);
    EXPECT_EQ(std::get<app::script::Key>(at(1)).name, "back");
    EXPECT_FALSE(std::get<app::script::Key>(at(1)).phase);
    EXPECT_FALSE(std::get<app::script::Key>(at(2)).phase) << "a phase that is no text is no phase";
    EXPECT_EQ(std::get<app::script::Key>(at(3)).phase, engine::KeyPhase::Up);
    EXPECT_EQ(std::get<app::script::System>(at(4)).type, engine::SystemEventType::ApplicationSuspend);
    EXPECT_EQ(std::get<app::script::Resize>(at(5)).width, 640);
    EXPECT_EQ(std::get<app::script::Resize>(at(5)).height, 480);
    EXPECT_EQ(std::get<app::script::Goto>(at(6)).scene, "Classes.Scenes.GameScene");
    EXPECT_EQ(std::get<app::script::Goto>(at(6)).scratchId, 3);
    EXPECT_FALSE(std::get<app::script::Goto>(at(7)).scratchId);
    EXPECT_EQ(std::get<app::script::Popup>(at(8)).name, "RatePopup");
    EXPECT_EQ(std::get<app::script::Screenshot>(at(9)).file, "a.png");
    EXPECT_EQ(std::get<app::script::DumpTree>(at(10)).file, "t.json");
    EXPECT_EQ(script->actions[10].line, 11);
}

TEST(Script, TouchIdsAndSizesThatPassAreApplied) {
    testing_support::TempDir dir;
    auto file = dir.path() / "run.jsonl";
    {
        // The inner block closes the stream, so the whole script is on disk before the app is
        // launched with it.
        std::ofstream out(file);
        out << R"({"at": 40, "touch": {"phase": "began", "x": 10, "y": 20, "id": 7}})"
               "\n"
            << R"({"at": 80, "touch": {"phase": "ended", "x": 10, "y": 20, "id": 7}})"
               "\n"
            << R"({"at": 120, "resize": {"width": 8192, "height": 9}})"
               "\n";
    }
    testing_support::AppHarness harness;
    app::RunOptions options;
    options.script = file;
    auto* game = harness.launch(options);
    ASSERT_NE(game, nullptr);
    std::vector<int64_t> ids;
    // Added before time is advanced, so that the touches at 40 and 80 both reach it.
    game->engine().touch().runtimeTouch().addForLife([&](const engine::TouchEvent& e) {
        ids.push_back(e.id);
        return false;
    });
    game->advance(200);
    // 8192 is the longest side allowed, and a height of 9 keeps the area at 73,728 pixels, far
    // under the limit.
    EXPECT_EQ(game->engine().platform().renderer().outputWidth(), 8192);
    EXPECT_EQ(ids, (std::vector<int64_t>{7, 7}));
    // The listener holds a reference to ids, which is declared after the harness and so destroyed
    // before it; quitting here ends the app while the vector still exists.
    harness.quit();
}

}  // namespace
