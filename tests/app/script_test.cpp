// The runner's script: lines with hostile values are refused with an error naming the line,
// and the ones that pass are applied without throwing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/script.hpp"
#include "support/app_harness.hpp"

namespace {

TEST(Script, BadLinesAreOneErrorNamingTheLine) {
    struct Case {
        std::string line;
        const char* why;
    };
    // The numbers sit at edges. 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits. 8192
    // by 8192 respects the side limit but makes 67,108,864 pixels, over the 40 megapixels.
    // 86400001 is one millisecond more than a day.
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
        // rfind() with position 0 matches only at the start, so this asks for a prefix.
        EXPECT_EQ(error.rfind("script line 2: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(Script, TouchIdsAndSizesThatPassAreApplied) {
    testing_support::TempDir dir;
    auto file = dir.path() / "run.jsonl";
    {
        // The inner block closes the stream, so the whole script is on disk before launch() reads
        // it.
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
    // Added after launch but before the clock moves, in time for the first touch at 40 ms.
    game->engine().touch().runtimeTouch().addForLife([&](const engine::TouchEvent& e) {
        ids.push_back(e.id);
        return false;
    });
    // Goes past the last action, at 120 ms.
    game->advance(200);
    // 8192 is the longest side allowed, and a height of 9 keeps the area small.
    EXPECT_EQ(game->engine().platform().renderer().outputWidth(), 8192);
    EXPECT_EQ(ids, (std::vector<int64_t>{7, 7}));
    // Ends the game while ids, which the listener writes to by reference, still exists; harness is
    // declared earlier and would outlive it.
    harness.quit();
}

}  // namespace
