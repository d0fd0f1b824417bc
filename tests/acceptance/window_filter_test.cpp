// Scaled and turned pictures are filtered, in the real desktop window (under a virtual X server
// of its own, as in window_test.cpp) and headless: the chooser's shrunk thumbnail, the reward's
// zoomed and tilted picture, and the window's screen fitted to a resized window. Nearest sampling
// copies source pixels, so a step from one flat colour to another is never softer on the screen
// than in the picture it came from, and wherever a step lands it keeps the source's hard steps
// hard (more of them, as some in-between pixels are skipped). Filtering blends the pixels on
// either side of each step: most of the source's hard steps show a pixel in between. One run of
// the game per output: the chooser, then the truck scratched clean and its reward.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acceptance/runner_process.hpp"
#include "acceptance/x11_close.hpp"
#include "acceptance/x_session.hpp"
#include "support/engine_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// A picture's channels one by one, as the step scan compares them.
struct Channels {
    int width = 0, height = 0;
    std::vector<std::array<int, 3>> rgb;
    const std::array<int, 3>& at(int x, int y) const {
        return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

std::optional<Channels> channels(const std::optional<Picture>& pic) {
    if (!pic) return std::nullopt;
    Channels out{pic->width, pic->height, {}};
    out.rgb.reserve(pic->rgb.size());
    for (const uint32_t v : pic->rgb)
        out.rgb.push_back({int(v >> 16 & 0xff), int(v >> 8 & 0xff), int(v & 0xff)});
    return out;
}

std::optional<Channels> load(const fs::path& file) {
    return channels(loadPicture(file));
}

struct Box {
    int x0, y0, x1, y1;  // x1 and y1 outside
};

// Steps along the rows and columns of a box: a flat run of three pixels, up to four pixels,
// another flat run of a colour at least 100 away on some channel. The share of such steps with
// no pixel between the two colours (at least a tenth of the way from each).
double hardStepShare(const Channels& p, Box box) {
    auto flat = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[c] - b[c]) > 12) return false;
        return true;
    };
    int steps = 0, hard = 0;
    auto scan = [&](const std::vector<std::array<int, 3>>& line) {
        const int n = static_cast<int>(line.size());
        for (int i = 0; i + 3 < n; ++i) {
            if (!flat(line[i], line[i + 1]) || !flat(line[i + 1], line[i + 2])) continue;
            const auto& a = line[i + 2];
            for (int j = i + 3; j < std::min(i + 8, n - 2); ++j) {
                if (flat(a, line[j])) break;
                if (!flat(line[j], line[j + 1]) || !flat(line[j + 1], line[j + 2])) continue;
                const auto& b = line[j];
                int c = 0;
                for (int k = 1; k < 3; ++k)
                    if (std::abs(a[k] - b[k]) > std::abs(a[c] - b[c])) c = k;
                const int lo = std::min(a[c], b[c]), hi = std::max(a[c], b[c]);
                const double margin = 0.1 * (hi - lo);
                bool within = hi - lo >= 100, between = false;
                for (int k = i + 3; k < j; ++k) {
                    within = within && line[k][c] >= lo - margin && line[k][c] <= hi + margin;
                    between = between || (line[k][c] > lo + margin && line[k][c] < hi - margin);
                }
                if (within) ++steps, hard += !between;
                i = j - 1;
                break;
            }
        }
    };
    std::vector<std::array<int, 3>> line;
    for (int y = box.y0; y < box.y1; y += 3) {
        line.clear();
        for (int x = box.x0; x < box.x1; ++x) line.push_back(p.at(x, y));
        scan(line);
    }
    for (int x = box.x0; x < box.x1; x += 3) {
        line.clear();
        for (int y = box.y0; y < box.y1; ++y) line.push_back(p.at(x, y));
        scan(line);
    }
    // Too few steps: the box does not hold the picture looked for (another screen shows).
    return steps < 200 ? 1.0 : static_cast<double>(hard) / steps;
}

// The screen is twice the content area of 569 by 320. The first thumbnail (the truck, its 2x
// picture of 340 by 216 shrunk) inside its frame; the reward's picture (the 2x picture of
// 1140 by 720, zoomed by 1.15 and tilted) above the title band.
using testing_support::kScreenHeight;
using testing_support::kScreenWidth;
constexpr Box kThumbnail{25, 118, 296, 289}, kReward{0, 0, kScreenWidth, 480};
constexpr int kFitted = 900;  // a square window: the screen in a band across its middle
// Filtering softens at least this share of the source's hard steps.
constexpr double kSoftened = 0.4;

struct Shots {
    fs::path chooser, reward;
};

// Opens the chooser, then the truck, taps the 75 cell centres that complete it and shoots the
// reward once the zoom is over. Times are generous: the splash leads to the menu 5200 ms after
// start, and in a window a script's scene change before that is lost; a run under the sanitizers draws
// slowly.
void writeScript(const fs::path& file, const Shots& shots) {
    std::ofstream s(file);
    s << R"({"at": 8000, "goto": {"scene": "Classes.Scenes.LevelScene"}})"
      << "\n";
    s << "{\"at\": 9500, \"screenshot\": \"" << shots.chooser.string() << "\"}\n";
    s << R"({"at": 12000, "goto": {"scene": "Classes.Scenes.GameScene", "scratchId": 1}})"
      << "\n";
    int at = 13000;
    for (int i = 0; i < 75; ++i)
        for (const char* phase : {"began", "ended"}) {
            s << "{\"at\": " << at << ", \"touch\": {\"phase\": \"" << phase
              << "\", \"x\": " << (i % 10 + 0.5) * 56.9 << ", \"y\": " << (1 + i / 10 + 0.5) * 32 << "}}\n";
            at += 50;
        }
    s << "{\"at\": " << at + 3500 << ", \"screenshot\": \"" << shots.reward.string() << "\"}\n";
}

const fs::path kResources = fs::path(SCRATCH_RESOURCE_DIR) / "Resource" / "Scratch4";

void expectFiltered(const Shots& shots) {
    const auto thumbnail = load(kResources / "menu@2x.png"), picture = load(kResources / "color@2x.jpg");
    const auto chooser = load(shots.chooser), reward = load(shots.reward);
    ASSERT_TRUE(thumbnail && picture) << "the truck's pictures do not load";
    ASSERT_TRUE(chooser && reward) << "a screenshot is missing";
    ASSERT_EQ(chooser->width, kScreenWidth);
    ASSERT_EQ(reward->width, kScreenWidth);
    const double thumbnailHard = hardStepShare(*thumbnail, {0, 0, thumbnail->width, thumbnail->height});
    const double pictureHard = hardStepShare(*picture, {0, 0, picture->width, picture->height});
    EXPECT_LT(hardStepShare(*chooser, kThumbnail), (1 - kSoftened) * thumbnailHard)
        << "the thumbnail is not filtered";
    EXPECT_LT(hardStepShare(*reward, kReward), (1 - kSoftened) * pictureHard)
        << "the reward's picture is not filtered";
}

TEST(WindowFilter, HeadlessThumbnailAndRewardAreFiltered) {
    testing_support::TempDir dir;
    const Shots shots{dir.path() / "chooser.png", dir.path() / "reward.png"};
    writeScript(dir.path() / "script.jsonl", shots);
    const auto [code, out] = testing_support::runGame("--headless --seed 1 --run-ms 25000 --script " +
                                                      (dir.path() / "script.jsonl").string() +
                                                      " --data-dir " + (dir.path() / "data").string());
    ASSERT_EQ(code, 0) << out;
    expectFiltered(shots);
}

TEST(WindowFilter, TheWindowFiltersThumbnailRewardAndItsFit) {
    const std::string missing = missingXTool();
    if (!missing.empty() && xTestsMaySkip())
        GTEST_SKIP() << missing << " is not installed and SCRATCH_NO_X_TESTS=1: the real window is not tried";
    ASSERT_TRUE(missing.empty())
        << missing << " is not installed: apt-get install xvfb xdotool x11-apps (see scripts/packages), "
        << "or set SCRATCH_NO_X_TESTS=1 to skip this test on a machine without them";
    testing_support::TempDir dir;
    const Shots shots{dir.path() / "chooser.png", dir.path() / "reward.png"};
    writeScript(dir.path() / "script.jsonl", shots);

    XServer x;
    const std::string display = x.start();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    const auto gameLog = dir.path() / "window.log";
    const int logFd = open(gameLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(logFd, 0);
    // Run on until the window is closed: a desktop run with a script ends by itself when its last
    // action is due, and a frame late past that time (a loaded machine) ends it before the last
    // screenshot is taken.
    Child game;
    ASSERT_TRUE(
        game.start({SCRATCH_GAME_BIN, "--seed", "1", "--run-ms", "600000", "--script",
                    (dir.path() / "script.jsonl").string(), "--data-dir", (dir.path() / "data").string()},
                   x.gameEnv(), logFd, logFd));
    close(logFd);
    const auto log = [&gameLog] { return readFile(gameLog); };
    const auto found =
        x.tool({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(game.pid())}, 20s);
    ASSERT_TRUE(found.ok && !found.out.empty()) << "no window appeared:\n" << log();
    const std::string window = found.out.substr(0, found.out.find('\n'));
    ASSERT_TRUE(x.tool({"xdotool", "windowmove", window, "0", "0"}).ok);
    auto waitForFile = [](const fs::path& file, std::chrono::seconds timeout) {
        for (auto deadline = Clock::now() + timeout; Clock::now() < deadline;
             std::this_thread::sleep_for(100ms))
            if (fs::exists(file)) return true;
        return false;
    };

    // The fitted thumbnail: the screen's box scaled by the fit, in the band's place.
    const double scale = static_cast<double>(kFitted) / kScreenWidth;
    const int top = (kFitted - static_cast<int>(std::lround(kScreenHeight * scale))) / 2;
    const Box fittedThumbnail{
        static_cast<int>(kThumbnail.x0 * scale), top + static_cast<int>(kThumbnail.y0 * scale),
        static_cast<int>(kThumbnail.x1 * scale), top + static_cast<int>(kThumbnail.y1 * scale)};
    const auto thumbnail = load(kResources / "menu@2x.png");
    ASSERT_TRUE(thumbnail);
    const double thumbnailHard = hardStepShare(*thumbnail, {0, 0, thumbnail->width, thumbnail->height});

    // On the chooser, the window made square: what the X server shows is the screen shrunk. The
    // first frames at the new size take a moment to reach the X server: look until they show.
    ASSERT_TRUE(waitForFile(shots.chooser, 30s)) << log();
    const auto side = std::to_string(kFitted);
    ASSERT_TRUE(x.tool({"xdotool", "windowsize", window, side, side}).ok);
    std::optional<Channels> shown;
    double fitHard = 1;
    for (auto deadline = Clock::now() + 5s;
         fitHard >= (1 - kSoftened) * thumbnailHard && Clock::now() < deadline;) {
        std::this_thread::sleep_for(200ms);
        const auto dump = x.tool({"xwd", "-id", window, "-silent"});
        if (dump.ok) shown = channels(decodeXwd(dump.out));
        if (shown && shown->width == kFitted && shown->height == kFitted)
            fitHard = hardStepShare(*shown, fittedThumbnail);
    }
    ASSERT_TRUE(shown) << "xwd could not read the window";
    ASSERT_TRUE(shown->width == kFitted && shown->height == kFitted) << "the window was not resized";
    EXPECT_LT(fitHard, (1 - kSoftened) * thumbnailHard) << "the window's fit is not filtered";

    ASSERT_TRUE(waitForFile(shots.reward, 60s))
        << (game.waitFor(100ms) ? "the game ended by itself:\n" : "") << log();
    ASSERT_TRUE(testing_support::askWindowToClose(display, std::stoul(window)));
    EXPECT_EQ(game.waitFor(30s), std::optional<int>(0)) << "the game did not end with 0:\n" << log();
    expectFiltered(shots);
}

}  // namespace
