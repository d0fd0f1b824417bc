#include "engine/platform/sdl/desktop_native_services.hpp"

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr std::string_view kChannel = "native";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// A URL as it may appear in a log line: control characters spelled out.
std::string printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Waits for the opener on a thread of its own, so that it never lingers as a zombie and the
// frame never waits for it. xdg-open may stay alive as long as the browser it started.
bool reapLater(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace

bool isOpenableUrl(std::string_view url) {
    if (url.empty() || url.front() == '-') return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view scheme = url.substr(0, colon);
    const std::string_view rest = url.substr(colon + 1);
    if (equalsIgnoringCase(scheme, "http") || equalsIgnoringCase(scheme, "https")) {
        // "//" and then a host.
        return rest.size() > 2 && rest.starts_with("//") && rest.find_first_of("/?#", 2) != 2;
    }
    if (equalsIgnoringCase(scheme, "mailto")) return !rest.empty();
    return false;
}

DesktopNativeServices::DesktopNativeServices(TaskQueue& tasks, const Log& log, CaptureHook capture)
    : m_tasks(tasks), m_log(log), m_capture(std::move(capture)) {}

void DesktopNativeServices::showAlert(const AlertRequest& request, AlertCallback callback) {
    const std::vector<std::string> labels =
        request.buttons.empty() ? std::vector<std::string>{"OK"} : request.buttons;
    std::vector<SDL_MessageBoxButtonData> buttons;
    buttons.reserve(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        buttons.push_back({0, static_cast<int>(i + 1), labels[i].c_str()});
    }
    buttons.front().flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;

    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
#if SDL_VERSION_ATLEAST(2, 0, 12)
    box.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
#endif
    box.title = request.title.c_str();
    box.message = request.message.c_str();
    box.numbuttons = static_cast<int>(buttons.size());
    box.buttons = buttons.data();

    int chosen = -1;
    int index = 0;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        m_log.warning(kChannel, "cannot show the alert \"" + request.title + "\": " + SDL_GetError());
    } else if (chosen >= 1 && chosen <= box.numbuttons) {
        index = chosen;  // closing the box without a button leaves 0: cancelled
    }
    if (callback) m_tasks.post([callback = std::move(callback), index] { callback(index); });
}

bool DesktopNativeServices::openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        m_log.warning(kChannel, "refusing to open \"" + printable(url) + "\"");
        return false;
    }

    // The opener gets the URL as one argument and no shell ever sees it. It starts with a clean
    // signal mask and default handlers: what this process ignores is not the opener's business.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = "xdg-open";
    std::string argument = url;
    std::array<char*, 3> argv = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        m_log.warning(kChannel, "cannot start xdg-open for " + url + ": " +
                                    std::error_code(rc, std::generic_category()).message());
        return false;
    }
    if (!reapLater(pid)) {
        m_log.warning(kChannel, "cannot watch xdg-open (pid " + std::to_string(pid) +
                                    "); it stays a zombie until the game exits");
    }
    return true;
}

std::string DesktopNativeServices::captureScreen() {
    if (!m_capture) {
        m_log.warning(kChannel, "screen capture is not available");
        return {};
    }
    return m_capture();
}

}  // namespace engine
