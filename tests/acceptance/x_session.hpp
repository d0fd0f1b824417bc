// What the real-window tests share: the programs they start (a virtual X server of its own, the
// game, xdotool and xwd), the window dumps they read back and the pictures they compare them with.
// Xvfb, xdotool and xwd come from scripts/packages; without them the tests fail, unless
// SCRATCH_NO_X_TESTS=1 asks to skip.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern "C" char** environ;

namespace testing_support {

// The screen the window tests pose (the default device), in pixels.
inline constexpr int kScreenWidth = 1138, kScreenHeight = 640;

namespace x_detail {
using namespace std::chrono_literals;
}  // namespace x_detail

inline bool onPath(const std::string& tool) {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    std::string dir;
    while (std::getline(path, dir, ':'))
        if (!dir.empty() && access((std::filesystem::path(dir) / tool).c_str(), X_OK) == 0) return true;
    return false;
}

// The first of the X tools that is not installed; empty when all are.
inline std::string missingXTool() {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
        if (!onPath(tool)) return tool;
    return {};
}

// SCRATCH_NO_X_TESTS=1: a machine without the X tools skips the real-window tests.
inline bool xTestsMaySkip() {
    const char* skip = std::getenv("SCRATCH_NO_X_TESTS");
    return skip && std::string(skip) == "1";
}

// This process's environment with the given variables set over it.
inline std::vector<std::string> environment(const std::vector<std::pair<std::string, std::string>>& set) {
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
        using namespace x_detail;
        for (auto deadline = std::chrono::steady_clock::now() + timeout;
             m_pid > 0 && std::chrono::steady_clock::now() < deadline;) {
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
        using namespace x_detail;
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

struct ToolRun {
    bool ok = false;  // exited with 0 within the timeout
    std::string out;  // stdout (and stderr when asked)
};

// Runs a tool to its end; one that outlives the timeout is ended and counts as failed.
inline ToolRun runTool(std::vector<std::string> argv, const std::vector<std::string>& env,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10),
                       bool withStderr = false) {
    using namespace x_detail;
    ToolRun run;
    int out[2];
    if (pipe(out) != 0) return run;
    Child child;
    bool open = child.start(std::move(argv), env, out[1], withStderr ? out[1] : -1);
    close(out[1]);
    char buf[65536];
    for (auto deadline = std::chrono::steady_clock::now() + timeout;
         open && std::chrono::steady_clock::now() < deadline;) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n > 0)
            run.out.append(buf, static_cast<size_t>(n));
        else
            open = false;
    }
    close(out[0]);
    run.ok = !open && child.waitFor(5s) == std::optional<int>(0);
    return run;  // a child still running is ended as it goes
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pixels as 0xRRGGBB.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const {
        return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// An X window dump (xwd) of 32-bit pixels: a header of big-endian words, a colour table, the pixels.
inline std::optional<Picture> decodeXwd(const std::string& bytes) {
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
    pic.rgb.reserve(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* b = data + start + y * bytesPerLine + x * 4;
            const uint32_t v = byteOrder == 0
                                   ? uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0]
                                   : uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
            uint32_t out = 0;
            for (uint32_t m : masks) {
                const int shift = m ? __builtin_ctz(m) : 0;
                out = (out << 8) | (((v & m) >> shift) & 0xff);
            }
            pic.rgb.push_back(out);
        }
    return pic;
}

inline std::optional<Picture> loadPicture(const std::filesystem::path& file) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return std::nullopt;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s) return std::nullopt;
    Picture pic{s->w, s->h, {}};
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            pic.rgb.push_back(static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] & 0xffffff);
    SDL_FreeSurface(s);
    return pic;
}

// The environment the game runs in: its leaks fail the run, the system libraries' own (named
// in lsan.supp) do not.
inline std::pair<std::string, std::string> lsanOptions() {
    return {"LSAN_OPTIONS", std::string("suppressions=") + SCRATCH_LSAN_SUPPRESSIONS};
}

// A virtual X server of its own, on a display number it picks itself, so tests run at once never
// share one; declared before the game, so the game ends before its display does.
class XServer {
  public:
    // The display; empty when the server does not start.
    std::string start() {
        using namespace x_detail;
        int fds[2];
        if (pipe(fds) != 0) return {};
        bool ok = m_server.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                  "1600x1000x24", "-nolisten", "tcp", "-noreset"},
                                 environment({}), -1, -1, fds[1]);
        close(fds[1]);
        std::string number;
        for (auto deadline = std::chrono::steady_clock::now() + 10s;
             ok && std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos;) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c[16];
            const ssize_t n = read(fds[0], c, sizeof c);
            if (n <= 0) break;
            number.append(c, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) return {};
        m_display = ":" + number.substr(0, number.find('\n'));
        return m_display;
    }
    const std::string& display() const { return m_display; }
    // The environment of a program shown on this display.
    std::vector<std::string> env() const {
        return environment(
            {{"DISPLAY", m_display}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}});
    }
    // The game's: the Mesa leak in lsan.supp is matched by name only on a whole stack.
    std::vector<std::string> gameEnv() const {
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        asan += std::string(asan.empty() ? "" : ":") + "fast_unwind_on_malloc=0";
        return environment({{"DISPLAY", m_display},
                            {"SDL_VIDEODRIVER", "x11"},
                            {"SDL_AUDIODRIVER", "dummy"},
                            lsanOptions(),
                            {"ASAN_OPTIONS", asan}});
    }
    ToolRun tool(std::vector<std::string> argv,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return runTool(std::move(argv), env(), timeout);
    }

  private:
    Child m_server;
    std::string m_display;
};

}  // namespace testing_support
