#include "app/game_app.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ads_wiring.hpp"
#include "app/telemetry_wiring.hpp"
#include "app/tree_dump.hpp"
#include "engine/native/stand_in_web_view.hpp"
#include "engine/net/curl_transport.hpp"
#include "engine/platform/headless/recording_audio.hpp"
#include "engine/platform/headless/recording_text_to_speech.hpp"
#include "engine/platform/sdl/desktop_native_services.hpp"
#include "engine/platform/sdl/espeak_text_to_speech.hpp"
#include "engine/platform/sdl/sdl_audio.hpp"
#include "engine/platform/sdl/sdl_platform.hpp"
#include "engine/storage/file_reader.hpp"
#include "foundation/audio/speech.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/startup/content_area.hpp"
#include "game/content/scratch_config.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scenes/level_scene.hpp"
#include "game/scenes/menu_scene.hpp"
#include "game/scenes/more_games_scene.hpp"
#include "game/scenes/splash_scene.hpp"
#include "ui/translation/translation_module.hpp"

namespace app {

namespace {

const char* kAppFolder = "scratch-game";

// A font is named by its file name (without extension) in the resource fonts folders, never by
// a path: a name from a settings table must not open a file elsewhere (a pipe would hang the
// first text drawn). A name that is not found, or not a plain name, draws in the game's own
// default font, so the renderer never falls back to opening the name as it was given.
std::filesystem::path findFont(const engine::Storage& storage, foundation::Logger& logger,
                               std::set<std::string>& refused, const std::string& name) {
    const auto fallback = storage.pathFor("fonts/DejaVuSans.ttf", engine::BaseDir::Resource);
    if (name.empty()) return fallback;
    if (name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
        if (refused.insert(name).second)
            logger.warning("fonts", "refusing the font name \"" + name +
                                        "\": a font is named by its file name in the resource fonts folders");
        return fallback;
    }
    for (const char* dir : {"fonts", "lib/fonts", "Resource/Fonts"})
        for (const char* ext : {".ttf", ".otf"}) {
            auto p = storage.pathFor(std::string(dir) + "/" + name + ext, engine::BaseDir::Resource);
            std::error_code ec;
            if (!p.empty() && std::filesystem::is_regular_file(p, ec)) return p;
        }
    return fallback;
}

// A PNG ends with its IEND chunk. The image writer does not report every failed write (a full
// disk loses the tail when the file is closed), so a screenshot counts once its end is there.
bool holdsWholePng(const std::filesystem::path& file) {
    auto opened = engine::openRegularFile(file, std::size_t{1} << 30, nullptr);
    if (!opened) return false;
    static const unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    unsigned char tail[12] = {};
    const bool whole =
        opened->size >= sizeof tail &&
        ::pread(opened->fd, tail, sizeof tail, static_cast<off_t>(opened->size - sizeof tail)) ==
            static_cast<ssize_t>(sizeof tail) &&
        std::equal(std::begin(kEnd), std::end(kEnd), tail);
    ::close(opened->fd);
    return whole;
}

// The capture key ("c") writes capture-N.png into the temporary folder, numbered on across
// runs; only the newest few are kept, as a key held down or pressed all session would fill
// the disk.
constexpr std::size_t kCapturesKept = 10;
constexpr std::string_view kCapturePrefix = "capture-";
constexpr std::string_view kCaptureSuffix = ".png";

// N of "capture-N.png", or nothing for any other name.
std::optional<uint64_t> captureNumber(std::string_view name) {
    if (name.size() <= kCapturePrefix.size() + kCaptureSuffix.size() || !name.starts_with(kCapturePrefix) ||
        !name.ends_with(kCaptureSuffix))
        return std::nullopt;
    const auto digits =
        name.substr(kCapturePrefix.size(), name.size() - kCapturePrefix.size() - kCaptureSuffix.size());
    if (digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::stoull(std::string(digits));
}

std::vector<std::pair<uint64_t, std::string>> capturesIn(const engine::Storage& storage) {
    std::vector<std::pair<uint64_t, std::string>> captures;
    for (const auto& name : storage.listDir(storage.pathFor("", engine::BaseDir::Temporary)))
        if (auto n = captureNumber(name)) captures.emplace_back(*n, name);
    std::sort(captures.begin(), captures.end());
    return captures;
}

std::string nextCaptureName(const engine::Storage& storage) {
    const auto captures = capturesIn(storage);
    const uint64_t next = captures.empty() ? 1 : captures.back().first + 1;
    return std::string(kCapturePrefix) + std::to_string(next) + std::string(kCaptureSuffix);
}

void keepNewestCaptures(const engine::Storage& storage) {
    auto captures = capturesIn(storage);
    if (captures.size() <= kCapturesKept) return;
    captures.resize(captures.size() - kCapturesKept);
    for (const auto& [n, name] : captures)
        (void)storage.removeFile(storage.pathFor(name, engine::BaseDir::Temporary));
}

}  // namespace

void GameApp::print(const std::string& line) {
    if (m_console) {
        m_console(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::unique_ptr<GameApp> GameApp::create(const RunOptions& options, std::string* error,
                                         foundation::Logger::Sink console) {
    std::unique_ptr<GameApp> app(new GameApp());
    GameApp& a = *app;
    a.m_options = options;
    a.m_console = std::move(console);
    // Positions print relative to the folder of the start-up modules, whatever their file names.
    a.m_logger = std::make_unique<foundation::Logger>(
        [&a](const std::string& text) { a.print(text); },
        foundation::LoggerDef{.rootFiles = foundation::Startup::rootSourceFiles()});
    // The engine's own diagnostics go to the same console, on their channels.
    // A line names the position the engine was called from (the module that read a file, say).
    a.m_log.setHook([&a](engine::LogLevel level, std::string_view channel, std::string_view message,
                         const std::source_location& where) {
        const std::string ch(channel), msg(message);
        const foundation::Channel at(ch, where);
        switch (level) {
            case engine::LogLevel::Error:
                a.m_logger->error(at, msg);
                break;
            case engine::LogLevel::Warning:
                a.m_logger->warning(at, msg);
                break;
            case engine::LogLevel::Info:
                a.m_logger->log(at, msg);
                break;
            case engine::LogLevel::Debug:
                a.m_logger->debug(at, msg);
                break;
        }
    });

    std::string why;
    std::vector<std::string> profileWarnings;
    auto profile = engine::DeviceProfile::load(options.device, &why, &profileWarnings);
    if (!profile) {
        if (error) *error = why.empty() ? "unknown device profile " + options.device : why;
        return nullptr;
    }
    if (options.script) {
        auto script = loadScript(*options.script, &why);
        if (!script) {
            if (error) *error = why;
            return nullptr;
        }
        a.m_script = std::move(*script);
    }
    auto dirs = options.dataDir ? engine::StorageDirs::forDataDir(options.resources, *options.dataDir)
                                : engine::StorageDirs::forUser(options.resources, kAppFolder);
    a.m_storage = std::make_unique<engine::Storage>(dirs, a.m_log);
    const bool dirsMade = a.m_storage->ensureDirs();
    // One run at a time on a player's files: two runs each read the launch count, add one and
    // write it back, and one of them is lost. A second run stops instead of running with its
    // saves off: a game that looks normal but forgets everything played in it loses the
    // player's progress without a word, while a refusal to start is seen at once, and the
    // usual cause (a second click on the icon) needs no second window.
    const auto dataFolder = options.dataDir ? *options.dataDir : dirs.documents.parent_path();
    engine::FolderLockFailure lockFailure;
    a.m_folderLock = engine::lockFolder(dataFolder, &lockFailure);
    if (!a.m_folderLock && lockFailure.kind == engine::FolderLockFailure::Kind::Held) {
        if (error)
            *error = "the data folder " + dataFolder.string() + " is in use by another run of the game";
        return nullptr;
    }
    // The banner waits for start-up, which loads the logger after settings.json.
    for (const auto& line : profileWarnings) a.m_logger->warning("device", line);
    if (!dirsMade) a.m_logger->warning("main", "cannot create the data folders");
    // A folder that cannot be locked (read-only, say) cannot be saved to either: the run goes
    // on and its saves say why they fail.
    if (!a.m_folderLock) a.m_logger->warning("main", lockFailure.message + "; running without the lock");
    // Only with the lock held: another run's temporary file is still on its way to its rename.
    if (a.m_folderLock) a.m_storage->removeStaleTempFiles();

    // The content area comes from the device's pixels; settings.json is read now, once.
    auto settings = std::make_unique<foundation::Settings>(*a.m_storage, *a.m_logger,
                                                           [&a](const std::string& line) { a.print(line); });
    foundation::ContentArea area = foundation::contentAreaFor(profile->pixels.width, profile->pixels.height);
    engine::EngineConfig config{.contentWidth = area.landscapeWidth(),
                                .contentHeight = area.landscapeHeight(),
                                .fps = area.fps,
                                .drawEveryFrame = !options.headless};
    // Twice the content area, but never more than a screen can be: a narrow profile's content
    // area is long enough to need gigabytes at twice its size.
    const auto surface =
        engine::OutputBounds::fit(int64_t{config.contentWidth} * 2, int64_t{config.contentHeight} * 2);

    engine::RenderBackend* renderer = nullptr;
    if (options.headless) {
        auto manual = std::make_unique<engine::ManualClock>();
        a.m_manualClock = manual.get();
        a.m_clock = std::move(manual);
        a.m_headless = engine::HeadlessPlatform::create(surface.width, surface.height, a.m_log);
        if (!a.m_headless) {
            if (error) *error = "cannot make the headless renderer";
            return nullptr;
        }
        a.m_headless->sdlRenderer().setFontResolver(
            [&a, refused = std::set<std::string>()](const std::string& n) mutable {
                return findFont(*a.m_storage, *a.m_logger, refused, n);
            });
        renderer = &a.m_headless->renderer();
        a.m_engine =
            std::make_unique<engine::Engine>(*a.m_clock, *a.m_headless, *a.m_storage, a.m_log, config);
    } else {
        a.m_clock = std::make_unique<engine::RealClock>();
        a.m_window = engine::SdlPlatform::create(profile->appName, surface.width, surface.height, a.m_log);
        if (!a.m_window) {
            if (error) *error = "cannot open a window (no display?): run with --headless";
            return nullptr;
        }
        a.m_window->sdlRenderer().setFontResolver(
            [&a, refused = std::set<std::string>()](const std::string& n) mutable {
                return findFont(*a.m_storage, *a.m_logger, refused, n);
            });
        renderer = &a.m_window->renderer();
        a.m_engine = std::make_unique<engine::Engine>(*a.m_clock, *a.m_window, *a.m_storage, a.m_log, config);
    }

    auto capture = [&a, renderer]() -> std::string {
        auto file = a.m_storage->pathFor(nextCaptureName(*a.m_storage), engine::BaseDir::Temporary);
        const bool written = a.takeScreenshot(file);
        keepNewestCaptures(*a.m_storage);
        return written ? file.string() : std::string();
    };
    (void)renderer;
    if (options.headless) {
        auto rec = std::make_unique<engine::RecordingNativeServices>(a.m_engine->completions(), capture);
        a.m_recording = rec.get();
        a.m_native = std::move(rec);
    } else {
        a.m_native =
            std::make_unique<engine::DesktopNativeServices>(a.m_engine->completions(), a.m_log, capture);
    }

    a.m_native->setInstalledApps(profile->installedApps);
    a.m_ctx = std::make_unique<foundation::AppContext>(*a.m_engine, *a.m_storage, *a.m_native, *profile,
                                                       *a.m_logger);
    a.m_ctx->print = [&a](const std::string& line) { a.print(line); };
    if (options.seed) a.m_ctx->rng.seed(*options.seed);
    a.m_ctx->screen.aspectRatio = area.aspectRatio;
    a.m_ctx->settings = std::move(settings);
    a.buildServices();
    // A phone's back key that the app leaves alone leaves the app.
    if (a.m_ctx->device.onAndroid)
        a.m_engine->setKeyDefaultAction([&a](const engine::KeyEvent& key) {
            if (key.keyName != "back") return;
            a.print("back key not taken: leaving the app");
            a.m_engine->dispatchSystem({engine::SystemEventType::ApplicationExit});
        });
    a.buildAudio();
    a.registerScenes();

    a.m_startup = std::make_unique<foundation::Startup>(*a.m_ctx);
    a.m_startup->run();
    // The app has started: listeners hear it in the first frame.
    a.m_engine->inject(engine::SystemEvent{engine::SystemEventType::ApplicationStart});
    if (options.say) a.sayWhenReady(*options.say);
    return app;
}

void GameApp::buildServices() {
    auto& ctx = *m_ctx;
    auto& s = m_services;
    m_http = std::make_unique<engine::HttpClient>(m_engine->frameSteps(), m_engine->log(),
                                                  std::make_unique<engine::CurlTransport>());
    m_webView = std::make_unique<engine::StandInWebView>(m_engine->completions(), m_engine->storage(),
                                                         m_engine->log(), ctx.device.profile.userAgent);
    buildTelemetry({.ctx = ctx,
                    .http = *m_http,
                    .webView = *m_webView,
                    .print = [this](const std::string& line) { print(line); },
                    .keepCalls = m_options.analyticsLog.has_value()},
                   s.telemetry);
    s.ui.translation = std::make_unique<ui::TranslationModule>(ctx);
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
                  .loadUiKit = [this] { buildPopups(); }};
}

// The popup modules load the UI kit; the popup manager, its sheets and the window gate come
// with it, and start-up registers the popups with the manager right after.
void GameApp::buildPopups() {
    auto& ctx = *m_ctx;
    auto& s = m_services.ui;
    s.kit =
        std::make_unique<ui::Ui>(*m_engine, *m_logger, ctx.sound.get(), ctx.screen, ctx.device, *m_native);
    s.sheets = std::make_unique<ui::SheetHandler>(*m_logger, *m_storage, m_engine->display());
    // The gates' generators are their own, seeded once from the context's source (so a run
    // with a fixed seed asks the same sums).
    s.popupManager = std::make_unique<ui::PopupManager>(
        ui::PopupParts{.engine = *m_engine,
                       .logger = *m_logger,
                       .sound = ctx.sound.get(),
                       .state = *ctx.state,
                       .appSettings = *ctx.appSettings,
                       .screen = ctx.screen,
                       .fonts = ctx.fonts.get(),
                       .kit = *s.kit,
                       .sheets = *s.sheets,
                       .print = [this](const std::string& line) { print(line); }},
        ctx.rng.next());
    s.parentLock = std::make_unique<ui::ParentLock>(
        *m_engine, *m_logger, [this](const std::string& line) { print(line); }, ctx.rng.next());
    s.kitGate = std::make_unique<ui::KitParentGate>(*m_engine, *m_logger, ctx.sound.get(), ctx.screen,
                                                    ctx.fonts.get(), *s.kit, ctx.rng.next());
    ctx.layers.popupManager = s.popupManager.get();
}

GameApp::~GameApp() {
    // The app's modules hold listeners on the engine: they go first.
    m_startup.reset();
    m_sayStep.reset();
    m_say.reset();
    // Every scene, the current one too, is destroyed while the context it uses is there.
    if (m_engine) m_engine->scenes().removeAll();
    m_services = {};
    m_webView.reset();
    m_http.reset();
    m_ctx.reset();
    m_engine.reset();
    m_native.reset();
}

void GameApp::buildAudio() {
    auto& ctx = *m_ctx;
    if (m_options.headless) {
        ctx.audio = std::make_unique<engine::RecordingAudio>(m_engine->loop(), m_engine->storage());
        // The record grows with every call: it is kept only for the --audio-log it is written to.
        ctx.audio->keepRecord(m_options.audioLog.has_value());
        ctx.textToSpeech = std::make_unique<engine::RecordingTextToSpeech>(m_engine->loop());
        return;
    }
    std::string why;
    ctx.audio = engine::SdlAudio::create(m_engine->loop(), m_engine->storage(), &why);
    if (!ctx.audio) {
        // The game runs on without sound; the recorder keeps the channels' rules and timing.
        m_logger->warning("audio", "no sound: " + why);
        ctx.audio = std::make_unique<engine::RecordingAudio>(m_engine->loop(), m_engine->storage());
    }
    ctx.audio->keepRecord(m_options.audioLog.has_value());
    ctx.textToSpeech =
        std::make_unique<engine::EspeakTextToSpeech>(m_engine->completions(), m_log, *ctx.audio);
}

void GameApp::sayWhenReady(const std::string& text) {
    m_say = std::make_unique<foundation::Speech>(m_ctx->textToSpeech.get(),
                                                 m_ctx->device.profile.locale.language, *m_logger);
    m_say->init();
    m_sayStep = m_engine->frameSteps().add([this, text](double) {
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
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::string lines;
    if (m_services.telemetry.analytics)
        for (const auto& call : m_services.telemetry.analytics->calls()) lines += call.dump() + "\n";
    if (!m_storage->writeFileAtomic(file, lines)) {
        m_logger->warning("main", "cannot write the analytics log to ", file.string());
        return false;
    }
    return true;
}

bool GameApp::writeAudioLog(const std::filesystem::path& file) {
    std::string lines = m_ctx->audio ? m_ctx->audio->eventsAsJsonLines() : std::string();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!m_storage->writeFileAtomic(file, lines)) {
        m_logger->warning("main", "cannot write the audio log to ", file.string());
        return false;
    }
    return true;
}

void GameApp::registerScenes() {
    auto& ctx = *m_ctx;
    auto& scenes = m_engine->scenes();
    // The kit is made during start-up, after the scenes are registered, and before any is made.
    scenes.registerScene(foundation::Startup::kSplashScene, [this, &ctx] {
        return std::make_unique<game::SplashScene>(ctx, m_services.ui.kit.get());
    });
    scenes.registerScene(game::MenuScene::kName, [this, &ctx]() -> std::unique_ptr<engine::Scene> {
        auto& s = m_services;
        if (!s.ui.kit) return nullptr;
        if (!s.storeRating) s.storeRating = std::make_unique<game::menu::StandInStoreRating>(*m_logger);
        if (!s.storeHosts) s.storeHosts = game::menu::readStoreHosts(ctx.settings->table(), *m_logger);
        return std::make_unique<game::MenuScene>(ctx, game::MenuParts{.game = s.game,
                                                                      .kit = *s.ui.kit,
                                                                      .popups = s.ui.popupManager.get(),
                                                                      .ads = s.ads.adsManager.get(),
                                                                      .storeRating = *s.storeRating,
                                                                      .hosts = *s.storeHosts,
                                                                      .translation = s.ui.translation.get()});
    });
    scenes.registerScene(game::GameScene::kName,
                         [this, &ctx] { return std::make_unique<game::GameScene>(ctx, m_services.game); });
    // The ad layer is built during start-up: the chooser takes whatever is there at each entry.
    scenes.registerScene(game::LevelScene::kName, [this, &ctx]() -> std::unique_ptr<engine::Scene> {
        auto& s = m_services;
        if (!s.ui.kit) return nullptr;
        return std::make_unique<game::LevelScene>(ctx, s.game, *s.ui.kit, s.levelSounds,
                                                  s.ads.adsManager.get());
    });
    // The house apps and the window gate as they stand at each entry.
    scenes.registerScene(game::MoreGamesScene::kName, [this, &ctx]() -> std::unique_ptr<engine::Scene> {
        auto& s = m_services;
        if (!s.storeHosts) s.storeHosts = game::menu::readStoreHosts(ctx.settings->table(), *m_logger);
        return std::make_unique<game::MoreGamesScene>(
            ctx, game::MoreGamesParts{.game = s.game,
                                      .ads = s.ads.adsManager.get(),
                                      .parentLock = s.ui.parentLock.get(),
                                      .hosts = *s.storeHosts});
    });
}

void GameApp::applyDue(double nowMs) {
    while (m_nextAction < m_script.actions.size() && m_script.actions[m_nextAction].at <= nowMs)
        apply(m_script.actions[m_nextAction++]);
}

void GameApp::apply(const ScriptAction& a) {
    const auto& j = a.action;
    if (j.contains("touch")) {
        const auto& t = j["touch"];
        // The script's reader has checked the phase.
        auto phase = engine::touchPhaseFromString(t["phase"].get<std::string>())
                         .value_or(engine::TouchPhase::Cancelled);
        m_engine->inject(engine::TouchInput{phase, t["x"], t["y"], t.value("id", int64_t{1}), true});
    } else if (j.contains("key")) {
        const auto& k = j["key"];
        std::string name = k["name"];
        if (k.contains("phase") && k["phase"].is_string()) {
            auto phase =
                engine::keyPhaseFromString(k["phase"].get<std::string>()).value_or(engine::KeyPhase::Up);
            m_engine->inject(engine::KeyEvent{name, phase});
        } else {
            m_engine->inject(engine::KeyEvent{name, engine::KeyPhase::Down});
            m_engine->inject(engine::KeyEvent{name, engine::KeyPhase::Up});
        }
    } else if (j.contains("system")) {
        std::string s = j["system"];
        using engine::SystemEventType;
        SystemEventType type = s == "suspend"  ? SystemEventType::ApplicationSuspend
                               : s == "resume" ? SystemEventType::ApplicationResume
                                               : SystemEventType::ApplicationExit;
        m_engine->inject(engine::SystemEvent{type});
    } else if (j.contains("resize")) {
        m_engine->inject(engine::ResizeEvent{j["resize"]["width"], j["resize"]["height"]});
    } else if (j.contains("screenshot")) {
        // Either writer has logged why it failed; the script goes on.
        (void)takeScreenshot(j["screenshot"].get<std::string>());
    } else if (j.contains("dumpTree")) {
        (void)writeTreeDump(j["dumpTree"].get<std::string>());
    } else if (j.contains("goto")) {
        // As the chooser does: the pack first, then the scene, which reads it when it is made.
        const auto& g = j["goto"];
        if (g.contains("scratchId")) m_services.game.scratchId = g["scratchId"].get<int>();
        m_engine->scenes().gotoScene(g["scene"].get<std::string>());
    } else if (j.contains("popup")) {
        openPopup(j["popup"].get<std::string>());
    }
}

bool GameApp::openPopup(const std::string& name) {
    auto& s = m_services.ui;
    if (name == "ParentLock" && s.parentLock) {
        s.parentLock->create();
        return true;
    }
    if (!s.popupManager) return false;
    // The popup names and boxes the game's screens use.
    const bool rate = name == "RatePopup";
    const std::string popupName = rate ? "rate" : name == "AppSettingsPopup" ? "appSettings" : "parentGate";
    ui::PopupWrapper* popup = s.popupManager->newPopup(name, popupName);
    if (!popup) return false;  // the manager has said why
    const auto& screen = m_ctx->screen;
    const double share = rate ? 0.8 : 0.9;
    popup->show(share * screen.w, share * screen.h, screen.centerX, screen.centerY);
    return true;
}

bool GameApp::takeScreenshot(const std::filesystem::path& file) {
    auto& r = m_engine->platform().renderer();
    if (m_engine->platform().isHeadless()) {
        m_engine->draw();
        if (!r.savePng(file)) return false;  // the renderer has said why
        if (!holdsWholePng(file)) {
            m_logger->warning("main", "cannot write the screenshot to " + file.string() +
                                          ": the file is not a whole PNG (is the disk full?)");
            return false;
        }
        return true;
    }
    // A window's frame is read back while it is drawn.
    bool ok = r.savePng(file);
    m_engine->draw();
    return ok;
}

bool GameApp::writeTreeDump(const std::filesystem::path& file) {
    std::string text = dumpTree(*m_engine).dump(2);
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!m_storage->writeFileAtomic(file, text)) {
        m_logger->warning("main", "cannot write the tree dump to ", file.string());
        return false;
    }
    return true;
}

void GameApp::advance(double ms) {
    if (!m_manualClock) return;
    double end = m_manualClock->nowMs() + ms;
    while (m_manualClock->nowMs() < end - 1e-9 && !m_engine->exitRequested()) {
        m_manualClock->advance(std::min(m_engine->frameMs(), end - m_manualClock->nowMs()));
        applyDue(m_manualClock->nowMs());
        m_engine->frame();
    }
}

void GameApp::exit() {
    if (m_exited) return;
    m_exited = true;
    if (!m_engine->exitRequested()) m_engine->dispatchSystem({engine::SystemEventType::ApplicationExit});
    if (m_options.audioLog) (void)writeAudioLog(*m_options.audioLog);              // a failure is logged
    if (m_options.analyticsLog) (void)writeAnalyticsLog(*m_options.analyticsLog);  // so is this one
}

int GameApp::run() {
    double frameMs = m_engine->frameMs();
    double end = m_options.runMs             ? *m_options.runMs
                 : !m_script.actions.empty() ? m_script.endMs() + frameMs
                 : m_manualClock             ? 3000.0
                                             : -1;  // the desktop runs until the window closes
    // Frame 0 runs at time 0, the start-up's scene change with it.
    applyDue(m_clock->nowMs());
    m_engine->frame();
    while (!m_engine->exitRequested() && (end < 0 || m_clock->nowMs() + 1e-9 < end)) {
        if (m_manualClock) {
            advance(std::min(frameMs, end - m_manualClock->nowMs()));
        } else {
            double due = m_clock->nowMs() + frameMs;
            applyDue(m_clock->nowMs());
            m_engine->frame();
            engine::SdlPlatform::waitUntil(m_clock->nowMs(), due);
        }
    }
    if (m_options.screenshot && takeScreenshot(*m_options.screenshot))
        m_logger->log("main", "screenshot written to ", m_options.screenshot->string());
    if (m_options.dumpTree) (void)writeTreeDump(*m_options.dumpTree);  // a failure is logged
    exit();
    return 0;
}

}  // namespace app
