// Scaled and turned pictures are filtered, in the real desktop window (under a virtual X server
// of its own, as in window_test.cpp) and headless: the chooser's shrunk thumbnail, the reward's
// zoomed and tilted picture, and the window's screen fitted to a resized window. Nearest sampling
// copies source pixels, so a step from one flat colour to another is never softer on the screen
// than in the picture it came from, and wherever a step lands it keeps the source's hard steps
// hard (more of them, as some in-between pixels are skipped). Filtering blends the pixels on
// either side of each step: most of the source's hard steps show a pixel in between. One run of
// the game per output: the chooser, then the truck scratched clean and its reward.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "acceptance/runner_process.hpp"
#include "acceptance/x11_close.hpp"
#include "support/engine_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

extern "C" char** environ;

bool onPath(const std::string& tool) {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    std::string dir;
    while (std::getline(path, dir, ':'))
        if (!dir.empty() && access((fs::path(dir) / tool).c_str(), X_OK) == 0) return true;
    return false;
}

std::vector<std::string> environment(const std::vector<std::pair<std::string, std::string>>& set) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        bool replaced = false;
        for (auto& [k, v] : set) replaced = replaced || kv.rfind(k + "=", 0) == 0;
        if (!replaced) env.push_back(kv);
    }
    for (auto& [k, v] : set) env.push_back(k + "=" + v);
    return env;
}

// A program started by the test and ended (by its own id) when the test ends, pass or fail.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    // stdout goes to outFd, stderr to errFd (-1: nowhere); keepFd stays open in the child.
    bool start(std::vector<std::string> argv, std::vector<std::string> env, int outFd, int errFd,
               int keepFd = -1) {
        std::vector<char*> args, envp;
        for (auto& a : argv) args.push_back(a.data());
        for (auto& e : env) envp.push_back(e.data());
        args.push_back(nullptr);
        envp.push_back(nullptr);
        m_pid = fork();
        if (m_pid < 0) return false;
        if (m_pid == 0) {
            int sink = open("/dev/null", O_WRONLY);
            dup2(outFd >= 0 ? outFd : sink, 1);
            dup2(errFd >= 0 ? errFd : sink, 2);
            for (int fd = 3; fd < 256; ++fd)
                if (fd != keepFd) close(fd);
            execvpe(args[0], args.data(), envp.data());
            _exit(127);
        }
        return true;
    }
    pid_t pid() const { return m_pid; }
    // Waits up to the timeout for the end: the exit status, -1 for a signal, nothing if it runs on.
    std::optional<int> waitFor(std::chrono::milliseconds timeout) {
        for (auto deadline = Clock::now() + timeout; m_pid > 0 && Clock::now() < deadline;) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }
    void stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        if (!waitFor(3s)) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

  private:
    pid_t m_pid = -1;
};

// Runs a tool to its end and returns its stdout; nothing when it fails or outlives the timeout.
std::optional<std::string> runTool(std::vector<std::string> argv, const std::vector<std::string>& env,
                                   std::chrono::milliseconds timeout = 10s) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    Child child;
    bool open = child.start(std::move(argv), env, out[1], -1);
    close(out[1]);
    std::string text;
    char buf[65536];
    for (auto deadline = Clock::now() + timeout; open && Clock::now() < deadline;) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n > 0)
            text.append(buf, static_cast<size_t>(n));
        else
            open = false;
    }
    close(out[0]);
    if (open || child.waitFor(5s) != 0) return std::nullopt;
    return text;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<std::array<int, 3>> rgb;
    const std::array<int, 3>& at(int x, int y) const {
        return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

std::optional<Picture> load(const fs::path& file) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return std::nullopt;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s) return std::nullopt;
    Picture pic{s->w, s->h, {}};
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const uint32_t v = static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
            pic.rgb.push_back({int(v >> 16 & 0xff), int(v >> 8 & 0xff), int(v & 0xff)});
        }
    SDL_FreeSurface(s);
    return pic;
}

// An X window dump (xwd) of 32-bit pixels: a header of big-endian words, a colour table, the pixels.
std::optional<Picture> decodeXwd(const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    auto word = [&](size_t i) {
        const auto* b = data + 4 * i;
        return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | uint32_t{b[3]};
    };
    if (bytes.size() < 100) return std::nullopt;
    const uint32_t width = word(4), height = word(5), byteOrder = word(7), bytesPerLine = word(12);
    const uint32_t masks[3] = {word(14), word(15), word(16)};
    const size_t start = size_t{word(0)} + size_t{word(19)} * 12;
    if (word(2) != 2 || word(11) != 32 || bytes.size() < start + size_t{bytesPerLine} * height)
        return std::nullopt;
    Picture pic{static_cast<int>(width), static_cast<int>(height), {}};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* b = data + start + y * bytesPerLine + x * 4;
            const uint32_t v = byteOrder == 0
                                   ? uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0]
                                   : uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
            std::array<int, 3> c{};
            for (int i = 0; i < 3; ++i) c[i] = static_cast<int>((v & masks[i]) >> __builtin_ctz(masks[i]));
            pic.rgb.push_back(c);
        }
    return pic;
}

struct Box {
    int x0, y0, x1, y1;  // x1 and y1 outside
};

// Steps along the rows and columns of a box: a flat run of three pixels, up to four pixels,
// another flat run of a colour at least 100 away on some channel. The share of such steps with
// no pixel between the two colours (at least a tenth of the way from each).
double hardStepShare(const Picture& p, Box box) {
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
constexpr int kScreenWidth = 1138, kScreenHeight = 640;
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

bool skipped(std::string& why) {
    const bool skip =
        std::getenv("SCRATCH_NO_X_TESTS") && std::string(std::getenv("SCRATCH_NO_X_TESTS")) == "1";
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
        if (!onPath(tool)) {
            why = std::string(tool) + " is not installed";
            return skip;
        }
    return false;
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
    std::string why;
    if (skipped(why)) GTEST_SKIP() << why << " and SCRATCH_NO_X_TESTS=1: the real window is not tried";
    ASSERT_TRUE(why.empty()) << why << ": apt-get install xvfb xdotool x11-apps (see scripts/packages), "
                             << "or set SCRATCH_NO_X_TESTS=1 to skip this test on a machine without them";
    testing_support::TempDir dir;
    const Shots shots{dir.path() / "chooser.png", dir.path() / "reward.png"};
    writeScript(dir.path() / "script.jsonl", shots);

    // A virtual X server on a display number it picks itself; declared before the game, so the
    // game ends before its display does.
    Child server;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_TRUE(server.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1000x24",
                              "-nolisten", "tcp", "-noreset"},
                             environment({}), -1, -1, fds[1]));
    close(fds[1]);
    std::string number;
    for (auto deadline = Clock::now() + 10s;
         Clock::now() < deadline && number.find('\n') == std::string::npos;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char c[16];
        const ssize_t n = read(fds[0], c, sizeof c);
        if (n <= 0) break;
        number.append(c, static_cast<size_t>(n));
    }
    close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start";
    const std::string display = ":" + number.substr(0, number.find('\n'));
    const auto xenv = environment({{"DISPLAY", display}});

    const auto gameLog = dir.path() / "window.log";
    const int logFd = open(gameLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(logFd, 0);
    // The Mesa leak in lsan.supp is matched by name only on a whole stack.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    asan += std::string(asan.empty() ? "" : ":") + "fast_unwind_on_malloc=0";
    Child game;
    ASSERT_TRUE(
        game.start({SCRATCH_GAME_BIN, "--seed", "1", "--script", (dir.path() / "script.jsonl").string(),
                    "--data-dir", (dir.path() / "data").string()},
                   environment({{"DISPLAY", display},
                                {"SDL_VIDEODRIVER", "x11"},
                                {"SDL_AUDIODRIVER", "dummy"},
                                {"LSAN_OPTIONS", std::string("suppressions=") + SCRATCH_LSAN_SUPPRESSIONS},
                                {"ASAN_OPTIONS", asan}}),
                   logFd, logFd));
    close(logFd);
    const auto log = [&gameLog] {
        std::ifstream in(gameLog);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    auto found = runTool(
        {"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(game.pid())}, xenv, 20s);
    ASSERT_TRUE(found && !found->empty()) << "no window appeared:\n" << log();
    const std::string window = found->substr(0, found->find('\n'));
    ASSERT_TRUE(runTool({"xdotool", "windowmove", window, "0", "0"}, xenv));
    auto waitForFile = [](const fs::path& file, std::chrono::seconds timeout) {
        for (auto deadline = Clock::now() + timeout; Clock::now() < deadline;
             std::this_thread::sleep_for(100ms))
            if (fs::exists(file)) return true;
        return false;
    };

    // On the chooser, the window made square: what the X server shows is the screen shrunk.
    ASSERT_TRUE(waitForFile(shots.chooser, 30s)) << log();
    const auto side = std::to_string(kFitted);
    ASSERT_TRUE(runTool({"xdotool", "windowsize", window, side, side}, xenv));
    std::this_thread::sleep_for(1000ms);
    const auto dump = runTool({"xwd", "-id", window, "-silent"}, xenv);
    ASSERT_TRUE(dump) << "xwd could not read the window";
    const auto shown = decodeXwd(*dump);
    ASSERT_TRUE(shown && shown->width == kFitted && shown->height == kFitted) << "the window was not resized";

    ASSERT_TRUE(waitForFile(shots.reward, 60s)) << log();
    ASSERT_TRUE(testing_support::askWindowToClose(display, std::stoul(window)));
    EXPECT_EQ(game.waitFor(30s), std::optional<int>(0)) << "the game did not end with 0:\n" << log();
    expectFiltered(shots);

    // The fitted thumbnail: the screen's box scaled by the fit, in the band's place.
    const double scale = static_cast<double>(kFitted) / kScreenWidth;
    const int top = (kFitted - static_cast<int>(std::lround(kScreenHeight * scale))) / 2;
    const Box fittedThumbnail{
        static_cast<int>(kThumbnail.x0 * scale), top + static_cast<int>(kThumbnail.y0 * scale),
        static_cast<int>(kThumbnail.x1 * scale), top + static_cast<int>(kThumbnail.y1 * scale)};
    const auto thumbnail = load(kResources / "menu@2x.png");
    ASSERT_TRUE(thumbnail);
    EXPECT_LT(hardStepShare(*shown, fittedThumbnail),
              (1 - kSoftened) * hardStepShare(*thumbnail, {0, 0, thumbnail->width, thumbnail->height}))
        << "the window's fit is not filtered";
}

}  // namespace
