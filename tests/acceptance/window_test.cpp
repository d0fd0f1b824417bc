// The real desktop window, run under a virtual X server of its own (Xvfb, no window manager, so
// a resize is the X server's own and reaches the game as the user's would). The window is a view
// of the device's screen: resized on the menu, the chooser and the game screen, to a landscape,
// a portrait and a square size, what the X server holds in it (read back with xwd, the pixels a
// user would see) is the picture of a headless run that was never resized, scaled to fit and
// centred with black bars, and the game hears of no resize. A click through a resized window
// opens the thumbnail it points at. The game is ended as a user ends it (the window is asked to
// close) and must exit with 0, so a leak of ours (the system libraries' own are named in
// tests/lsan.supp) fails the test. Xvfb, xdotool and xwd come from scripts/packages; without
// them the test fails, unless SCRATCH_NO_X_TESTS=1 asks to skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "acceptance/x11_close.hpp"
#include "acceptance/x_session.hpp"
#include "support/engine_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The share of pixels where some channel differs by more than a fifth of its range. The window's
// renderer (OpenGL on Mesa, or SDL's software one) rounds text edges and the rounded corners'
// triangles a little differently from the headless one: measured about 0.3 % of the pixels.
// A picture left at the old size, clipped or moved by its letterbox bars is off by a quarter
// or more.
constexpr int kChannelTolerance = 51;
constexpr double kMaxDifferentShare = 0.02;

bool sameColour(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) >
            kChannelTolerance)
            return false;
    return true;
}

// A pixel of a differs when no pixel of b at its place or one pixel beside it has its colour:
// the two renderers may put a turned picture's edge a pixel apart, and a layout fault moves
// whole pictures much further than that.
double differentShare(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return 1;
    size_t bad = 0;
    const auto at = [&b](int x, int y) {
        return b.rgb[static_cast<size_t>(y) * static_cast<size_t>(b.width) + static_cast<size_t>(x)];
    };
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint32_t colour =
                a.rgb[static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)];
            bool matched = false;
            for (int dy = -1; dy <= 1 && !matched; ++dy)
                for (int dx = -1; dx <= 1 && !matched; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    matched =
                        nx >= 0 && ny >= 0 && nx < b.width && ny < b.height && sameColour(colour, at(nx, ny));
                }
            bad += !matched;
        }
    return static_cast<double>(bad) / static_cast<double>(a.rgb.size());
}

// Waits until the file, after its first from bytes, matches the pattern; returns the groups.
std::optional<std::vector<std::string>> waitForLine(const fs::path& file, const std::regex& pattern,
                                                    size_t from, std::chrono::milliseconds timeout = 15s) {
    auto deadline = Clock::now() + timeout;
    do {
        std::string text = readFile(file);
        std::smatch m;
        if (text.size() > from &&
            std::regex_search(text.cbegin() + static_cast<long>(from), text.cend(), m, pattern))
            return std::vector<std::string>(m.begin(), m.end());
        std::this_thread::sleep_for(50ms);
    } while (Clock::now() < deadline);
    return std::nullopt;
}

// The window's screen shown in an output of width by height pixels as the window shows it: fitted
// whole, centred, bars black, scaled with bilinear filtering.
Picture fitted(const Picture& screen, int width, int height) {
    const double scale =
        std::min(static_cast<double>(width) / screen.width, static_cast<double>(height) / screen.height);
    const int fw = std::clamp(static_cast<int>(std::lround(screen.width * scale)), 1, width);
    const int fh = std::clamp(static_cast<int>(std::lround(screen.height * scale)), 1, height);
    const int fx = (width - fw) / 2, fy = (height - fh) / 2;
    Picture out{width, height,
                std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
    auto at = [&screen](int x, int y) {
        x = std::clamp(x, 0, screen.width - 1), y = std::clamp(y, 0, screen.height - 1);
        return screen
            .rgb[static_cast<size_t>(y) * static_cast<size_t>(screen.width) + static_cast<size_t>(x)];
    };
    for (int y = fy; y < fy + fh; ++y)
        for (int x = fx; x < fx + fw; ++x) {
            const double sx = (x - fx + 0.5) * screen.width / fw - 0.5;
            const double sy = (y - fy + 0.5) * screen.height / fh - 0.5;
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const double ax = sx - x0, ay = sy - y0;
            uint32_t v = 0;
            for (int shift : {16, 8, 0}) {
                auto c = [&](int px, int py) { return static_cast<double>((at(px, py) >> shift) & 0xff); };
                const double top = c(x0, y0) * (1 - ax) + c(x0 + 1, y0) * ax;
                const double bottom = c(x0, y0 + 1) * (1 - ax) + c(x0 + 1, y0 + 1) * ax;
                v |= static_cast<uint32_t>(std::lround(top * (1 - ay) + bottom * ay)) << shift;
            }
            out.rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = v;
        }
    return out;
}

// A content point's place in a window of width by height pixels showing a screen of screenWidth by
// screenHeight pixels, at screenScale screen pixels a content unit, fitted and centred.
std::pair<int, int> windowPoint(double x, double y, int width, int height, int screenWidth, int screenHeight,
                                double screenScale) {
    const double scale =
        std::min(static_cast<double>(width) / screenWidth, static_cast<double>(height) / screenHeight);
    const double fx = (width - screenWidth * scale) / 2, fy = (height - screenHeight * scale) / 2;
    return {static_cast<int>(std::lround(fx + x * screenScale * scale)),
            static_cast<int>(std::lround(fy + y * screenScale * scale))};
}

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{1200, 500}, {500, 800}, {900, 900}};
// The headless run's screen, and the window's first size: twice the content area of 569 by 320.
using testing_support::kScreenHeight;
using testing_support::kScreenWidth;
constexpr double kScreenScale = 2;
// The play button in the content's middle, and the chooser's taxi (second column, bottom row).
constexpr double kPlayX = 569 / 2.0, kPlayY = 160, kTaxiX = 240, kTaxiY = 218;
constexpr uint64_t kSeed = 7;

// The picture the game screen shows, from a tree dump.
std::string scratchPicture(const fs::path& dump) {
    std::smatch m;
    const std::string text = readFile(dump);
    static const std::regex pattern(R"re("image": "([^"]*)",[^{}]*"name": "scratchPicture")re");
    return std::regex_search(text, m, pattern) ? m[1].str() : std::string();
}

TEST(Window, AResizedWindowShowsTheWholeScreenFittedAndClicksLandOnWhatTheyPointAt) {
    if (const std::string tool = missingXTool(); !tool.empty()) {
        if (xTestsMaySkip())
            GTEST_SKIP() << tool
                         << " is not installed and SCRATCH_NO_X_TESTS=1: the real window is not tried";
        FAIL() << tool << " is not installed: apt-get install xvfb xdotool x11-apps (see scripts/packages), "
               << "or set SCRATCH_NO_X_TESTS=1 to skip this test on a machine without them";
    }
    testing_support::TempDir dir;

    // The headless reference, never resized: the menu once its buttons have faded in (the splash
    // leads to it 4700 ms after it is entered, 500 ms after start; the buttons take 750 ms), the
    // chooser its play button opens, and the game screen of the taxi.
    auto script = dir.path() / "script.jsonl";
    auto shot = [&](const char* screen) { return dir.path() / (std::string("headless-") + screen + ".png"); };
    {
        std::ofstream s(script);
        auto tap = [&s](int at, double x, double y) {
            for (const char* phase : {"began", "ended"})
                s << "{\"at\": " << (at += 33) << ", \"touch\": {\"phase\": \"" << phase << "\", \"x\": " << x
                  << ", \"y\": " << y << "}}\n";
        };
        s << "{\"at\": 6100, \"screenshot\": \"" << shot("menu").string() << "\"}\n";
        tap(6200, kPlayX, kPlayY);
        s << "{\"at\": 7500, \"screenshot\": \"" << shot("chooser").string() << "\"}\n";
        tap(7600, kTaxiX, kTaxiY);
        s << "{\"at\": 9500, \"screenshot\": \"" << shot("game").string() << "\"}\n";
        s << "{\"at\": 9600, \"dumpTree\": \"" << (dir.path() / "headless-tree.json").string() << "\"}\n";
    }
    auto headless = runTool(
        {SCRATCH_GAME_BIN, "--headless", "--seed", std::to_string(kSeed), "--script", script.string(),
         "--data-dir", (dir.path() / "headless-data").string()},
        environment({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, lsanOptions()}), 60s, true);
    ASSERT_TRUE(headless.ok) << "the headless run failed:\n" << headless.out;
    const std::string taxi = scratchPicture(dir.path() / "headless-tree.json");
    ASSERT_FALSE(taxi.empty()) << "the headless run opened no picture";

    XServer x;
    std::string display = x.start();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    auto gameLog = dir.path() / "window.log";
    auto windowTree = dir.path() / "window-tree.json";
    int logFd = open(gameLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(logFd, 0);
    Child game;
    ASSERT_TRUE(game.start({SCRATCH_GAME_BIN, "--seed", std::to_string(kSeed), "--dump-tree",
                            windowTree.string(), "--data-dir", (dir.path() / "window-data").string()},
                           x.gameEnv(), logFd, logFd));
    close(logFd);
    auto found =
        x.tool({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(game.pid())}, 20s);
    ASSERT_TRUE(found.ok && !found.out.empty()) << "no window appeared on " << display << ":\n"
                                                << readFile(gameLog);
    std::string window = found.out.substr(0, found.out.find('\n'));
    // At the screen's corner every size tried fits on it: xwd reads only what is on the screen.
    ASSERT_TRUE(x.tool({"xdotool", "windowmove", window, "0", "0"}).ok);
    // The splash is laid out when the start timer runs the resize handler: once, for good.
    ASSERT_TRUE(waitForLine(gameLog, std::regex("resize event time"), 0)) << readFile(gameLog);
    ASSERT_TRUE(waitForLine(gameLog, std::regex("ui.createIconButton"), 0)) << readFile(gameLog);
    std::this_thread::sleep_for(1000ms);  // the menu's buttons fade in

    auto resizeTo = [&](Size size) {
        return x
            .tool({"xdotool", "windowsize", window, std::to_string(size.width), std::to_string(size.height)})
            .ok;
    };
    // Frames after a resize take a moment to reach the X server: look until they match.
    auto expectShows = [&](const Picture& screen, Size size) {
        const Picture want = fitted(screen, size.width, size.height);
        double share = 1;
        std::optional<Picture> shown;
        for (auto deadline = Clock::now() + 10s; share > kMaxDifferentShare && Clock::now() < deadline;) {
            std::this_thread::sleep_for(100ms);
            auto dump = x.tool({"xwd", "-id", window, "-silent"});
            if (dump.ok && (shown = decodeXwd(dump.out))) share = differentShare(*shown, want);
        }
        ASSERT_TRUE(shown) << "xwd could not read the window";
        EXPECT_LE(share, kMaxDifferentShare)
            << "the window (" << shown->width << "x" << shown->height
            << ") differs from the fitted screen in " << share * 100 << " % of its pixels";
    };
    // A click through the window at a content point: it lands on the screen pixel of that point.
    auto clickAt = [&](double cx, double cy, Size size) {
        auto [wx, wy] =
            windowPoint(cx, cy, size.width, size.height, kScreenWidth, kScreenHeight, kScreenScale);
        size_t seen = readFile(gameLog).size();
        ASSERT_TRUE(x.tool({"xdotool", "mousemove", "--window", window, std::to_string(wx),
                            std::to_string(wy), "click", "1"})
                        .ok);
        auto began =
            waitForLine(gameLog, std::regex(R"(mouse began at (\d+),(\d+) px of (\d+)x(\d+))"), seen);
        ASSERT_TRUE(began) << readFile(gameLog);
        EXPECT_NEAR(std::stoi((*began)[1]), cx * kScreenScale, 2 * kScreenScale);
        EXPECT_NEAR(std::stoi((*began)[2]), cy * kScreenScale, 2 * kScreenScale);
        EXPECT_EQ(std::stoi((*began)[3]), kScreenWidth) << "the screen changed size";
        EXPECT_EQ(std::stoi((*began)[4]), kScreenHeight) << "the screen changed size";
        EXPECT_TRUE(waitForLine(gameLog, std::regex("mouse ended at"), seen)) << readFile(gameLog);
    };

    struct Screen {
        const char* name;
        std::function<void(Size)> leave;  // goes on to the next screen from a window of the size given
    };
    const Screen screens[] = {
        {"menu", [&](Size size) { clickAt(kPlayX, kPlayY, size); }},
        // The taxi through the portrait window, where the screen sits in a band across its middle.
        {"chooser",
         [&](Size) {
             ASSERT_TRUE(resizeTo(kSizes[1]));
             clickAt(kTaxiX, kTaxiY, kSizes[1]);
         }},
        {"game", nullptr},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        auto reference = loadPicture(shot(screen.name));
        ASSERT_TRUE(reference) << headless.out;
        ASSERT_EQ(reference->width, kScreenWidth);
        ASSERT_EQ(reference->height, kScreenHeight);
        for (const Size& size : kSizes) {
            SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
            ASSERT_TRUE(resizeTo(size));
            expectShows(*reference, size);
        }
        if (screen.leave) screen.leave(kSizes[2]);
        std::this_thread::sleep_for(1500ms);  // the next screen settles
    }
    const std::string log = readFile(gameLog);
    size_t resizes = 0;
    for (size_t at = log.find("resize event time"); at != std::string::npos;
         at = log.find("resize event time", at + 1))
        ++resizes;
    EXPECT_EQ(resizes, 1u) << "a window resize reached the game's resize handler";

    // Closed as a user closes it: the game ends by itself, with 0, and shows the taxi to the end.
    ASSERT_TRUE(testing_support::askWindowToClose(display, std::stoul(window)));
    EXPECT_EQ(game.waitFor(30s), std::optional<int>(0))
        << "the game did not end by itself with 0 when its window closed:\n"
        << readFile(gameLog);
    EXPECT_EQ(scratchPicture(windowTree), taxi) << "the click through the window opened another picture";
}

}  // namespace
