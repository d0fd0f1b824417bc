/*
 * Builds a run in a fixed order, drives its frames and takes it apart again. The data folder is
 * locked before settings are read, the backends come before the context, and the services and
 * scenes are in place before start-up runs. Many callbacks made on the way hold a reference to the
 * app and look up its members only when called. On the manual clock run() moves time itself
 * through advance(); on the real clock it waits out each frame. Both apply the script's due
 * actions before the frame they belong to.
 */
#include "app/game_app.hpp"

#include <utility>
#include <vector>

#include "app/ads_wiring.hpp"
#include "app/capture.hpp"
#include "app/console.hpp"
#include "app/data_folder.hpp"
#include "app/output_file.hpp"
#include "app/scene_wiring.hpp"
#include "app/telemetry_wiring.hpp"
#include "app/tree_dump.hpp"
#include "app/ui_wiring.hpp"
#include "engine/native/stand_in_web_view.hpp"
#include "engine/net/curl_transport.hpp"
#include "engine/platform/sdl/sdl_platform.hpp"
#include "engine/storage/storage.hpp"
#include "foundation/audio/speech.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/startup/content_area.hpp"
#include "game/content/scratch_config.hpp"
#include "ui/translation/translation_module.hpp"

namespace app {

void GameApp::print(const std::string& line) {
    printLine(m_console, line);
}

std::unique_ptr<GameApp> GameApp::create(const RunOptions& options, std::string* error,
                                         foundation::Logger::Sink console) {
    // The app lives on the heap from the start, so the callbacks that capture it stay good when
    // the owning pointer is returned. A failed step returns early and destroys a half-built app,
    // which is why the destructor checks for an engine.
    std::unique_ptr<GameApp> app(new GameApp());
    GameApp& a = *app;
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    a.m_options = options;
    a.m_console = std::move(console);
    // Positions print relative to the folder of the start-up modules, whatever their file names.
    a.m_logger = std::make_unique<foundation::Logger>(
        [&a](const std::string& text) { a.print(text); },
        foundation::LoggerDef{.rootFiles = foundation::Startup::rootSourceFiles()});
    forwardEngineLog(a.m_log, *a.m_logger);

    std::string why;
    std::vector<std::string> profileWarnings;
    auto profile = engine::DeviceProfile::load(options.device, &why, &profileWarnings);
    // A profile that fails without a reason is still reported by its name. Bad profiles and
    // scripts stop the run here, before the data folder is opened or locked.
    if (!profile) return fail(why.empty() ? "unknown device profile " + options.device : why);
    Script script;
    if (options.script) {
        auto loaded = loadScript(*options.script, &why);
        if (!loaded) return fail(why);
        script = std::move(*loaded);
    }
    auto folder = openDataFolder(options, a.m_log, &why);
    if (!folder) return fail(why);
    a.m_storage = std::move(folder->storage);
    a.m_folderLock = std::move(folder->lock);
    // The banner waits for start-up, which loads the logger after settings.json.
    for (const auto& line : profileWarnings) a.m_logger->warning("device", line);
    if (!folder->dirsMade) a.m_logger->warning("main", "cannot create the data folders");

    // The content area comes from the device's pixels; settings.json is read now, once.
    auto settings = std::make_unique<foundation::Settings>(*a.m_storage, *a.m_logger,
                                                           [&a](const std::string& line) { a.print(line); });
    foundation::ContentArea area = foundation::contentAreaFor(profile->pixels.width, profile->pixels.height);
    // A headless run need not draw each frame, as takeScreenshot draws for itself there before it
    // saves.
    engine::EngineConfig config{.contentWidth = area.landscapeWidth(),
                                .contentHeight = area.landscapeHeight(),
                                .fps = area.fps,
                                .drawEveryFrame = !options.headless};
    // Twice the content area, but never more than a screen can be: a narrow profile's content
    // area is long enough to need gigabytes at twice its size.
    BackendParts parts{.storage = *a.m_storage,
                       .log = a.m_log,
                       .logger = *a.m_logger,
                       .config = config,
                       .surface = engine::OutputBounds::fit(int64_t{config.contentWidth} * 2,
                                                            int64_t{config.contentHeight} * 2),
                       .windowTitle = profile->appName,
                       .keepAudioRecord = options.audioLog.has_value(),
                       .capture = [&a] { return captureScreen(a.engine(), *a.m_storage, *a.m_logger); }};
    // The capture callback in parts reaches the engine through m_backends, which is filled only
    // after this call, so it must not be called while the backends are being built.
    auto backends = options.headless ? headlessBackends(parts, &why) : desktopBackends(parts, &why);
    if (!backends) return fail(why);
    a.m_backends = std::move(*backends);
    auto& engine = a.engine();
    a.m_backends.native->setInstalledApps(profile->installedApps);

    a.m_ctx = std::make_unique<foundation::AppContext>(engine, *a.m_storage, *a.m_backends.native, *profile,
                                                       *a.m_logger);
    auto& ctx = *a.m_ctx;
    ctx.print = [&a](const std::string& line) { a.print(line); };
    // Seeded before the services, scenes and start-up get the context, so whatever they draw from
    // this generator follows from the seed.
    if (options.seed) ctx.rng.seed(*options.seed);
    ctx.screen.aspectRatio = area.aspectRatio;
    ctx.settings = std::move(settings);
    // From here the context owns audio and speech, and the pointers in m_backends are null. Code
    // that needs the sound must go through m_ctx, as writeAudioLog does.
    ctx.audio = std::move(a.m_backends.audio);
    ctx.textToSpeech = std::move(a.m_backends.textToSpeech);
    // Needs the finished context, and must come before the scenes are registered and start-up
    // runs, as both work with what it sets up.
    a.buildServices();
    // A phone's back key that the app leaves alone leaves the app.
    if (ctx.device.onAndroid)
        engine.setKeyDefaultAction([&a](const engine::KeyEvent& key) {
            if (key.keyName != "back") return;
            a.print("back key not taken: leaving the app");
            a.engine().dispatchSystem({engine::SystemEventType::ApplicationExit});
        });
    registerScenes(engine.scenes(), ctx, a.m_services, *a.m_logger);
    // Either writer logs why it failed; the script goes on.
    a.m_player = std::make_unique<ScriptPlayer>(
        engine,
        ScriptPlayer::Hooks{.screenshot = [&a](const std::filesystem::path& f) { (void)a.takeScreenshot(f); },
                            .dumpTree = [&a](const std::filesystem::path& f) { (void)a.writeTreeDump(f); },
                            .openPopup = [&a](const std::string& name) { a.openPopup(name); },
                            .setScratchId = [&a](int id) { a.m_services.game.scratchId = id; }});
    // The script is loaded here, but its actions wait for run() or advance() to apply them, after
    // start-up.
    a.m_player->load(std::move(script));

    a.m_startup = std::make_unique<foundation::Startup>(ctx);
    a.m_startup->run();
    // The app has started: listeners hear it in the first frame.
    engine.inject(engine::SystemEvent{engine::SystemEventType::ApplicationStart});
    if (options.say) a.sayWhenReady(*options.say);
    return app;
}

void GameApp::buildServices() {
    auto& ctx = *m_ctx;
    auto& s = m_services;
    // The HTTP client and the web view come first because telemetry is built over references to
    // both.
    m_http = std::make_unique<engine::HttpClient>(engine().frameSteps(), engine().log(),
                                                  std::make_unique<engine::CurlTransport>());
    m_webView = std::make_unique<engine::StandInWebView>(engine().completions(), engine().storage(),
                                                         engine().log(), ctx.device.profile.userAgent);
    buildTelemetry({.ctx = ctx,
                    .http = *m_http,
                    .webView = *m_webView,
                    .print = [this](const std::string& line) { print(line); },
                    .keepCalls = m_options.analyticsLog.has_value()},
                   s.telemetry);
    s.ui.translation = std::make_unique<ui::TranslationModule>(ctx);
    // The layers hold plain pointers, with m_services as the owner. The three callbacks only run
    // when called, so the ad manager, content tables and popups do not exist yet when this
    // function returns.
    ctx.layers = {.analytics = s.telemetry.analytics.get(),
                  .stathat = s.telemetry.stathat.get(),
                  .translation = s.ui.translation.get(),
                  .buildAdsManager =
                      [this](const nlohmann::json& adConfiguration) {
                          m_services.ads.adsManager =
                              buildAdsManager({.ctx = *m_ctx, .http = *m_http}, adConfiguration);
                      },
                  .loadContentTables =
                      [this] {
                          const auto& device = m_ctx->device;
                          m_services.game.content =
                              game::ScratchConfig::publish(device.profile.store, device.onSimulator);
                          return m_services.game.content.packageName;
                      },
                  .loadUiKit =
                      [this] {
                          buildPopups({.engine = engine(),
                                       .logger = *m_logger,
                                       .storage = *m_storage,
                                       .native = *m_backends.native,
                                       .ctx = *m_ctx,
                                       .print = [this](const std::string& line) { print(line); }},
                                      m_services.ui);
                      }};
}

GameApp::~GameApp() {
    // The app's modules hold listeners on the engine: they go first.
    m_startup.reset();
    // The step's callback reads m_say, so the step is dropped before the speech object.
    m_sayStep.reset();
    m_say.reset();
    // Every scene, the current one too, is destroyed while the context it uses is there.
    if (m_backends.engine) m_backends.engine->scenes().removeAll();
    // The services were given references to the web view, the HTTP client and the context, so they
    // go before those three.
    m_services = {};
    m_webView.reset();
    m_http.reset();
    m_ctx.reset();
    m_player.reset();
    m_backends.engine.reset();
    m_backends.native.reset();
}

// Speech may take some frames to get ready, so a frame step asks again each time. m_sayDone makes
// it speak once, or give up after a failure. The text is copied into the step because the caller's
// string may be gone by then.
void GameApp::sayWhenReady(const std::string& text) {
    m_say = std::make_unique<foundation::Speech>(m_ctx->textToSpeech.get(),
                                                 m_ctx->device.profile.locale.language, *m_logger);
    m_say->init();
    m_sayStep = engine().frameSteps().add([this, text](double) {
        if (!m_say || m_sayDone) return;
        if (m_say->ready()) {
            m_say->speak(text);
            m_sayDone = true;
        } else if (m_say->failed()) {
            m_sayDone = true;  // the speech module has said why
        }
    });
}

bool GameApp::writeAnalyticsLog(const std::filesystem::path& file) {
    // One JSON value to a line; without an analytics object the file is written empty.
    std::string lines;
    if (m_services.telemetry.analytics)
        for (const auto& call : m_services.telemetry.analytics->calls()) lines += call.dump() + "\n";
    return writeOutputFile(*m_storage, *m_logger, file, lines, "the analytics log");
}

bool GameApp::writeAudioLog(const std::filesystem::path& file) {
    const std::string lines = m_ctx->audio ? m_ctx->audio->eventsAsJsonLines() : std::string();
    return writeOutputFile(*m_storage, *m_logger, file, lines, "the audio log");
}

bool GameApp::writeTreeDump(const std::filesystem::path& file) {
    return writeOutputFile(*m_storage, *m_logger, file, dumpTree(engine()).dump(2), "the tree dump");
}

bool GameApp::takeScreenshot(const std::filesystem::path& file) {
    // The member hides the free function of the same name, so the namespace has to be spelled out.
    return app::takeScreenshot(engine(), *m_storage, *m_logger, file);
}

// ParentLock has its own object and is created directly. Other names go to the popup manager, and
// without one the answer is false.
bool GameApp::openPopup(const std::string& name) {
    auto& s = m_services.ui;
    if (name == "ParentLock" && s.parentLock) {
        s.parentLock->create();
        return true;
    }
    return s.popupManager && s.popupManager->showAsTheScreensDo(name);
}

// Moves the manual clock on by ms, a frame at a time, with the last step cut short to land on the
// end: 50 ms at 20 ms a frame gives steps of 20, 20 and 10. The small margin keeps a rounding
// remainder from adding one more frame. It does nothing on the real clock, and stops early once an
// exit is requested.
void GameApp::advance(double ms) {
    auto* clock = m_backends.manualClock;
    if (!clock) return;
    double end = clock->nowMs() + ms;
    while (clock->nowMs() < end - 1e-9 && !engine().exitRequested()) {
        clock->advance(std::min(engine().frameMs(), end - clock->nowMs()));
        // After the clock has moved and before the frame, so an action due at this time is seen by
        // this very frame.
        m_player->applyDue(clock->nowMs());
        engine().frame();
    }
}

void GameApp::exit() {
    // A second call does nothing, so the exit event is not sent again and the logs are not written
    // twice.
    if (m_exited) return;
    m_exited = true;
    // Skipped when an exit was already requested. The logs are written after this, so they cover
    // the run up to its exit event.
    if (!engine().exitRequested()) engine().dispatchSystem({engine::SystemEventType::ApplicationExit});
    if (m_options.audioLog) (void)writeAudioLog(*m_options.audioLog);              // a failure is logged
    if (m_options.analyticsLog) (void)writeAnalyticsLog(*m_options.analyticsLog);  // so is this one
}

int GameApp::run() {
    auto& clock = *m_backends.clock;
    auto* manual = m_backends.manualClock;
    double frameMs = engine().frameMs();
    // An explicit length wins over the script. Otherwise a script that ends at 1000 ms with 20 ms
    // frames runs to 1020, which leaves a frame for its last action to show.
    double end = m_options.runMs      ? *m_options.runMs
                 : !m_player->empty() ? m_player->endMs() + frameMs
                 : manual             ? 3000.0
                                      : -1;  // the desktop runs until the window closes
    // Frame 0 runs at time 0, the start-up's scene change with it.
    m_player->applyDue(clock.nowMs());
    engine().frame();
    // On the real clock a late frame may pass the script's end before its last actions were due at
    // a frame: a run that ends with its script goes on until each of them has been applied.
    const bool untilScriptEnds = !manual && !m_options.runMs && !m_player->empty();
    while (!engine().exitRequested() &&
           (end < 0 || clock.nowMs() + 1e-9 < end || (untilScriptEnds && !m_player->finished()))) {
        if (manual) {
            // Never more than a frame at once, so the loop checks for an exit between frames.
            advance(std::min(frameMs, end - manual->nowMs()));
        } else {
            // Taken before the work, so the frame's own time counts towards its period: 5 ms of
            // work in a 20 ms frame leaves 15 to wait. It is counted afresh each time round, so
            // time lost to a slow frame is not made up by the later ones.
            double due = clock.nowMs() + frameMs;
            m_player->applyDue(clock.nowMs());
            engine().frame();
            engine::SdlPlatform::waitUntil(clock.nowMs(), due);
        }
    }
    // The picture and the tree dump come before exit(), so they show the app as it stood before
    // exit() sends its event. A failed write does not change the returned 0.
    if (m_options.screenshot && takeScreenshot(*m_options.screenshot))
        m_logger->log("main", "screenshot written to ", m_options.screenshot->string());
    if (m_options.dumpTree) (void)writeTreeDump(*m_options.dumpTree);  // a failure is logged
    exit();
    return 0;
}

}  // namespace app
