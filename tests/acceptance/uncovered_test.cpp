// What the child uncovers is what counts, through the runner itself (scratch-game --headless with
// a script of touches, on the simulator's 569 by 320 units): broad strokes a brush-width apart
// uncover the picture and complete it once; 74 taps at cell centres do not complete and the 75th
// does; a drag along cell centres completes on the 85th cell and not before; a fast stroke is
// one cleared path. The tree dump's cells and the analytics log's "Completed" tell; in the audio
// log every scratching loop plays at 0.3 and every other sound at 1.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "audio_log_volumes.hpp"
#include "runner_process.hpp"
#include "support/engine_fixture.hpp"

namespace {

using nlohmann::json;

constexpr double kContentW = 569, kContentH = 320;
// The game screen opens at 1000 ms; touches start after it, one per frame and a little more.
constexpr double kFirstTouchMs = 1500, kStepMs = 40;

struct Outcome {
    int code = -1;
    std::string console;
    int marked = -1;    // grid cells the tree dump shows as marked (no longer hit-testable)
    int completed = 0;  // "Completed" events in the analytics log
    std::vector<json> audio;
};

using testing_support::readLines;

class Script {
  public:
    void touch(const char* phase, double x, double y) {
        m_lines.push_back({{"at", m_at}, {"touch", {{"phase", phase}, {"x", x}, {"y", y}}}});
        m_at += kStepMs;
    }
    void tap(double x, double y) {
        touch("began", x, y);
        touch("ended", x, y);
    }
    double end() const { return m_at; }

    // Runs the script in the runner until `after` ms past its last line.
    Outcome run(double after, const std::filesystem::path* screenshot = nullptr) const {
        testing_support::TempDir dir;
        const auto script = dir.path() / "script.jsonl", tree = dir.path() / "tree.json",
                   analytics = dir.path() / "analytics.jsonl", audio = dir.path() / "audio.jsonl";
        {
            std::ofstream out(script);
            out << R"({"at": 1000, "goto": {"scene": "Classes.Scenes.GameScene", "scratchId": 1}})"
                << "\n";
            for (const auto& l : m_lines) out << l.dump() << "\n";
        }
        std::ostringstream args;
        args << "--headless --seed 5 --data-dir " << (dir.path() / "data").string() << " --script "
             << script.string() << " --run-ms " << m_at + after << " --dump-tree " << tree.string()
             << " --analytics-log " << analytics.string() << " --audio-log " << audio.string();
        if (screenshot) args << " --screenshot " << screenshot->string();
        Outcome o;
        std::tie(o.code, o.console) = testing_support::runGame(args.str());
        std::ifstream in(tree);
        const json dump = json::parse(in, nullptr, false);
        if (!dump.is_discarded()) {
            o.marked = 0;
            for (const auto& child : dump["stage"]["children"])
                if (child.value("name", "") == "scratchCell" && child.value("isHitTestable", true) == false)
                    ++o.marked;
        }
        for (const auto& e : readLines(analytics))
            if (e.value("category", "") == "Scratch" && e.value("action", "") == "Completed") ++o.completed;
        o.audio = readLines(audio);
        // Whatever the run played: the scratching loop turned down, nothing else.
        for (const auto& [play, volume] : testing_support::playsWithVolume(o.audio))
            EXPECT_DOUBLE_EQ(volume, testing_support::isScratchLoop(play.value("path", "")) ? 0.3 : 1.0)
                << play;
        return o;
    }

  private:
    std::vector<json> m_lines;
    double m_at = kFirstTouchMs;
};

// Cell (column, row)'s centre; rows 1 to 9 lie below the game screen's buttons.
std::pair<double, double> centre(int column, int row) {
    return {(column + 0.5) * kContentW / 10, (row + 0.5) * kContentH / 10};
}

// Eight strokes across the screen at y 15, 55, ... 295: the finger crosses eight rows of cells,
// the brush clears the two between. Before, they marked 80 cells and never completed.
TEST(Uncovered, BroadStrokesABrushWidthApartCompleteThePictureOnce) {
    Script s;
    for (double y = 15; y <= 295; y += 40) {
        // From just right of the home button, so the top stroke does not press it.
        s.touch("began", 50, y);
        for (double x = 90; x <= 565; x += 40) s.touch("moved", x, y);
        s.touch("ended", 565, y);
    }
    const Outcome o = s.run(6000);
    ASSERT_EQ(o.code, 0) << o.console;
    // Completed on the way: the picture takes the last strokes, whose fingers still mark rows.
    EXPECT_GT(o.marked, 84);
    EXPECT_EQ(o.completed, 1);
    bool spoken = false;
    for (const auto& e : o.audio)
        spoken = spoken || (e.value("op", "") == "play" &&
                            e.value("path", "") == "Resource/Sounds/Game/voice_truck.mp3");
    EXPECT_TRUE(spoken) << "the name is said";
}

// A tap at a cell's centre uncovers that centre only.
TEST(Uncovered, SeventyFourTapsAtCellCentresDoNotCompleteTheSeventyFifthDoes) {
    for (const int taps : {74, 75}) {
        Script s;
        for (int i = 0; i < taps; ++i) {
            auto [x, y] = centre(i % 10, 1 + i / 10);
            s.tap(x, y);
        }
        const Outcome o = s.run(500);
        ASSERT_EQ(o.code, 0) << o.console;
        EXPECT_EQ(o.marked, taps);
        EXPECT_EQ(o.completed, taps == 75 ? 1 : 0) << taps;
    }
}

// One drag from centre to centre, down the rows in a snake: its stamps fill the path between
// centres and reach no other cell's centre.
TEST(Uncovered, ADragAlongCellCentresCompletesOnTheEightyFifthCell) {
    for (const int cells : {84, 85}) {
        Script s;
        for (int n = 0; n < cells; ++n) {
            const int row = 1 + n / 10, column = row % 2 == 1 ? n % 10 : 9 - n % 10;
            auto [x, y] = centre(column, row);
            s.touch(n == 0 ? "began" : "moved", x, y);
        }
        s.touch("ended", 0, 0);
        const Outcome o = s.run(500);
        ASSERT_EQ(o.code, 0) << o.console;
        EXPECT_EQ(o.marked, cells);
        EXPECT_EQ(o.completed, cells == 85 ? 1 : 0) << cells;
    }
}

// Six quick moves of 80 units leave one continuous path, which the screenshot shows.
TEST(Uncovered, AFastStrokeOfSixLongMovesWritesItsScreenshot) {
    Script s;
    s.touch("began", 45, 200);
    for (int i = 1; i <= 6; ++i) s.touch("moved", 45 + 80 * i, 200);
    s.touch("ended", 525, 200);
    testing_support::TempDir dir;
    const auto shot = dir.path() / "stroke.png";
    const Outcome o = s.run(100, &shot);
    ASSERT_EQ(o.code, 0) << o.console;
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
    // Rows 5 and 6 hold the path: the cells along it, nothing far from it.
    EXPECT_GE(o.marked, 9);
    EXPECT_LE(o.marked, 20);
    EXPECT_EQ(o.completed, 0);
}

}  // namespace
