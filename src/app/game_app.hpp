// The composition root: builds the logger, storage, device profile, platform (a window or the
// headless twin), engine, native services and the app context, registers the scenes, runs
// start-up and then the frame loop. The runner and the acceptance tests both drive the app
// through this class.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/backends.hpp"
#include "app/options.hpp"
#include "app/script_player.hpp"
#include "app/services.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/native/web_view.hpp"
#include "engine/net/http_client.hpp"
#include "engine/platform/headless/recording_native_services.hpp"
#include "engine/storage/folder_lock.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/startup/app_context.hpp"
#include "foundation/startup/startup.hpp"

namespace foundation {
class Speech;
}

namespace app {

class GameApp {
  public:
    // Null, with a one-line reason, when the options cannot be met (unknown profile, bad
    // script, no window). console receives every line the app prints; empty prints to stdout.
    static std::unique_ptr<GameApp> create(const RunOptions& options, std::string* error,
                                           foundation::Logger::Sink console = {});
    ~GameApp();

    // Runs the loop as the options say; returns the process exit code.
    int run();

    // Headless only: runs frames on the manual clock until ms have passed, applying the script.
    void advance(double ms);
    // Ends the run: the exit system event, as the runner sends it.
    void exit();
    [[nodiscard]] bool takeScreenshot(const std::filesystem::path& file);
    // Opens a popup as the game's screens do (scripts, tests): a registered popup's name, or
    // "ParentLock" for the window gate. False when there is no such popup (logged).
    bool openPopup(const std::string& name);
    [[nodiscard]] bool writeTreeDump(const std::filesystem::path& file);
    // The audio record as JSON lines (the runner's --audio-log).
    [[nodiscard]] bool writeAudioLog(const std::filesystem::path& file);
    // The analytics calls as JSON lines (the runner's --analytics-log).
    [[nodiscard]] bool writeAnalyticsLog(const std::filesystem::path& file);

    engine::Engine& engine() { return *m_backends.engine; }
    engine::HttpClient& http() { return *m_http; }
    foundation::AppContext& ctx() { return *m_ctx; }
    // The layers' modules above the foundation.
    Services& services() { return m_services; }
    foundation::Startup& startup() { return *m_startup; }
    foundation::Logger& logger() { return *m_logger; }
    engine::Storage& storage() { return *m_storage; }
    // The headless twin's record of native calls; null on the desktop.
    engine::RecordingNativeServices* recordedNative() { return m_backends.recording; }

  private:
    GameApp() = default;
    // Builds the layers' modules and points the context's hooks at them.
    void buildServices();
    void sayWhenReady(const std::string& text);
    void print(const std::string& line);

    // Declared first, so it is released last: the saves at exit run while it is held.
    std::optional<engine::FolderLock> m_folderLock;
    RunOptions m_options;
    foundation::Logger::Sink m_console;
    engine::Log m_log;
    std::unique_ptr<foundation::Logger> m_logger;
    std::unique_ptr<engine::Storage> m_storage;
    // The clock, platform, engine and native services; the context takes its audio and speech.
    Backends m_backends;
    std::unique_ptr<foundation::AppContext> m_ctx;
    // Before the modules that send through them, which go first.
    std::unique_ptr<engine::HttpClient> m_http;
    std::unique_ptr<engine::WebView> m_webView;
    // After the context: the layers' modules refer to it, so they go first.
    Services m_services;
    std::unique_ptr<foundation::Startup> m_startup;
    std::unique_ptr<ScriptPlayer> m_player;
    bool m_exited = false;
    std::unique_ptr<foundation::Speech> m_say;
    engine::Subscription m_sayStep;
    bool m_sayDone = false;
};

}  // namespace app
