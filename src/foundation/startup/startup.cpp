#include "foundation/startup/startup.hpp"

#include <filesystem>
#include <source_location>

#include "engine/engine.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/storage/json_file.hpp"
#include "foundation/audio/sound.hpp"
#include "foundation/config/app_settings.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/persistence/user_data.hpp"
#include "foundation/startup/content_area.hpp"
#include "foundation/text/fonts.hpp"

namespace foundation {

namespace {
const char* const kAdChannels[] = {"AdsBase", "AdsManager", "AdsKidoz", "AdsAppodeal"};
}

std::vector<std::string> Startup::rootSourceFiles() {
    // Their paths from the source tree on ("foundation/startup/..."): the logger's root is the
    // folder in front of them, so every module's position reads from the source tree, the
    // start-up modules' and the persistence modules' alike.
    auto fromTree = [](std::string_view file) {
        // The last match is used, so a parent folder with the same name does not matter:
        // "/a/foundation/startup/startup.cpp" becomes "foundation/startup/startup.cpp". A path
        // without the folder is returned whole.
        const std::size_t at = file.rfind("foundation/startup/");
        return std::string(at == std::string_view::npos ? file : file.substr(at));
    };
    return {fromTree(std::source_location::current().file_name()), fromTree(contentAreaSourceFile())};
}

Startup::Startup(AppContext& ctx) : m_ctx(ctx), m_scope(ctx.engine) {}

Startup::~Startup() = default;

// A simulator, or a device whose ID is in developerDeviceIds, gets DEBUG overall and DUMP on the
// ad channels; other devices get WARNING and no channel entries.
nlohmann::json Startup::loggerOptions() const {
    const auto& device = m_ctx.device;
    bool developer = device.onSimulator;
    const auto& ids = m_ctx.settings ? m_ctx.settings->get("developerDeviceIds") : nlohmann::json();
    // An empty ID must not match, or an empty string in the list would turn a device without an ID
    // into a developer's.
    const std::string& id = device.profile.deviceId;
    if (ids.is_array())
        for (const auto& candidate : ids)
            if (candidate.is_string() && !id.empty() && candidate.get<std::string>() == id) developer = true;
    nlohmann::json levels = {{"global", developer ? Logger::DEBUG : Logger::WARNING}};
    if (developer)
        for (const char* ch : kAdChannels) levels[ch] = Logger::DUMP;
    return {{"highlight_errors", true}, {"highlight_warnings", true}, {"log_levels", levels}};
}

void Startup::run() {
    if (!m_ctx.settings)
        m_ctx.settings = std::make_unique<Settings>(m_ctx.storage, m_ctx.logger, m_ctx.print);
    setEnvironment();
    loadLogger();
    publishScreen();
    loadPlayerData();
    loadStateAndAppSettings();
    loadFonts();
    stampCreationTime();
    startAnalytics();
    mergeAppJson();
    startSound();
    defaultParentGate();
    loadTranslations();
    buildAds();
    fillSceneState();
    countLaunch();
    countStarts();
    registerPopups();
    installHandlers();
    enterFirstScene();
}

// The status bar, the path globals and, on an Android store, sticky immersive mode. The
// device flags and the locale were derived when the context was made.
void Startup::setEnvironment() {
    m_ctx.native.setStatusBarHidden(true);
    m_ctx.paths = {.lib = "lib",
                   .utilities = "lib.utilities",
                   .configurationDir = "configuration",
                   .configurationLib = "lib.configuration",
                   .engines = "engines",
                   .scenes = "scenes"};
    if (m_ctx.device.androidStore) {
        m_ctx.print("Setting immersive sticky");
        m_ctx.native.setImmersiveSticky();
        m_ctx.print("Setting immersiveSticky at time = " +
                    std::to_string(m_ctx.engine.clock().wallSeconds()));
    }
}

void Startup::loadLogger() {
    m_ctx.logger.printBanner();
    m_ctx.logger.init(loggerOptions());
}

void Startup::publishScreen() {
    m_ctx.screen.setSize(m_ctx.engine.contentWidth(), m_ctx.engine.contentHeight());
    logScreen();
}

void Startup::logScreen() {
    const ScreenMetrics& s = m_ctx.screen;
    m_ctx.logger.log("main", "w: ", s.w);
    m_ctx.logger.log("main", "h: ", s.h);
    m_ctx.logger.log("main", "centerX: ", s.centerX);
    m_ctx.logger.log("main", "centerY: ", s.centerY);
}

// The package name comes from the content tables, loaded by the callback that UserData's init is
// given; without a loader it keeps its earlier value. startAnalytics reads it, so this step has to
// come first.
void Startup::loadPlayerData() {
    m_ctx.engine.scenes().state() = nlohmann::json::object();
    m_ctx.userData = std::make_unique<UserData>(m_ctx.storage, m_ctx.logger, m_ctx.rng, m_ctx.print);
    const auto& load = m_ctx.layers.loadContentTables;
    m_ctx.userData->init([this, &load] {
        if (load) m_ctx.packageName = load();
    });
    m_ctx.logger.debug("main", "_G.packageName: ", m_ctx.packageName);
}

// The state store, the app settings from settings.json and this store's package name.
void Startup::loadStateAndAppSettings() {
    Logger& log = m_ctx.logger;
    m_ctx.state = std::make_unique<StateStore>(m_ctx.engine.systemListeners(), m_ctx.storage, log, m_ctx.rng);
    m_ctx.appSettings = std::make_unique<AppSettings>(log);
    m_ctx.appSettings->init(m_ctx.settings->get("app"));
    const auto& packageName = m_ctx.appSettings->get("packageName");
    if (packageName.is_object()) {
        log.debug("main", "package name is a table");
        auto it = packageName.find(m_ctx.device.platformText());
        m_ctx.pkg = it == packageName.end() ? nlohmann::json() : *it;
    } else {
        log.debug("main", "package name is NOT a table");
        m_ctx.pkg = packageName;
    }
    m_ctx.state->set("packageName", m_ctx.pkg, false);
}

void Startup::loadFonts() {
    m_ctx.logger.debug("Initializing fonts");
    m_ctx.fonts = std::make_unique<Fonts>(m_ctx.engine.platform().renderer(), m_ctx.screen, m_ctx.logger);
    m_ctx.fonts->init(m_ctx.settings->get("fonts"));
}

// The time is set just when none exists, so a stored one is kept. It is read back rather than
// taken from now, because the stored value may be old or not a number at all; in that last case no
// difference is logged.
void Startup::stampCreationTime() {
    Logger& log = m_ctx.logger;
    const int64_t now = m_ctx.engine.clock().wallSeconds();
    if (!m_ctx.state->has("creation_time")) m_ctx.state->set("creation_time", now);
    const nlohmann::json created = m_ctx.state->get("creation_time");
    log.debug("main", "time now ", now);
    log.debug("main", "time created ", created);
    // In doubles: a stored time of any size (the file may be damaged) must not overflow here.
    if (created.is_number())
        log.debug("main", "diff time now - time creation ", static_cast<double>(now) - created.get<double>());
}

// Analytics gets the content tables' package name, not this store's.
void Startup::startAnalytics() {
    const auto& section = m_ctx.settings->get("analytics");
    m_ctx.state->set("packageName", m_ctx.pkg, false);
    // The log line gets a copy with its keys hidden, while init below receives the section
    // unchanged.
    m_ctx.logger.log("main", "Initializing analytics", withoutSecrets(section));
    if (m_ctx.layers.analytics)
        m_ctx.layers.analytics->init(section, m_ctx.userData->uuid, m_ctx.packageName);
}

void Startup::mergeAppJson() {
    m_ctx.appSettings->init(
        engine::readJson(m_ctx.storage, "Classes/Config/app.json", engine::BaseDir::Resource)
            .value_or(nullptr));
}

void Startup::startSound() {
    m_ctx.logger.debug("Main", "Initializing sound assets");
    const nlohmann::json music = m_ctx.state->get("music");
    // Absent means on, and a stored value must be JSON true to keep it on: false, 0, 1 and "yes"
    // give off.
    const bool musicOn = music.is_null() ? true : music == true;
    // The Sound object is created even without sound settings, and just its init is skipped then.
    // It takes the state store's pointer, so loadStateAndAppSettings must have run before.
    m_ctx.sound = std::make_unique<Sound>(m_ctx.engine, m_ctx.audio.get(), m_ctx.state.get(), m_ctx.locale,
                                          m_ctx.logger, m_ctx.rng);
    if (m_ctx.settings->getSoundSettings()) m_ctx.sound->init(m_ctx.settings->soundSection(), musicOn);
}

// Only when nothing is stored: a stored false survives.
void Startup::defaultParentGate() {
    if (!m_ctx.state->has("useParentGate"))
        m_ctx.state->set("useParentGate", m_ctx.settings->get("kids_game") == true && m_ctx.device.oniOS);
}

void Startup::loadTranslations() {
    if (m_ctx.layers.translation) m_ctx.layers.translation->load();
}

void Startup::buildAds() {
    if (m_ctx.layers.buildAdsManager) m_ctx.layers.buildAdsManager(m_ctx.settings->getAdConfiguration());
}

void Startup::fillSceneState() {
    const Settings& settings = *m_ctx.settings;
    auto& st = m_ctx.engine.scenes().state();
    // Discards whatever was put in the table since loadPlayerData cleared it, so other scene
    // values belong after this step.
    st = nlohmann::json::object();
    // Nothing when settings.json has no imageType: the floor in JPEG form.
    nlohmann::json imageType = settings.getImageType();
    st["imageType"] = imageType;
    st["bgFile"] = imageType == "png" ? "Resource/Images/Backgrounds/floor.png"
                                      : "Resource/Images/Backgrounds/floor.jpg";
    st["backgroundSplash"] = settings.showSplashImage();
    st["font"] = "LilitaOne-Regular";
    st["musicArray"] = settings.getMusicArray();
}

void Startup::countLaunch() {
    m_ctx.userData->numLaunch += 1;
    m_ctx.logger.debug("main", "numLaunch: ", m_ctx.userData->numLaunch);
}

// The new-user mark is stored only once that count has arrived: a count lost on the way is
// tried again at the next launch.
void Startup::countStarts() {
    StatHatService* stathat = m_ctx.layers.stathat;
    if (!stathat) return;
    const std::string platform = m_ctx.device.platformText();
    const auto& section = m_ctx.settings->get("stathat");
    nlohmann::json key =
        section.is_object() && section.contains("accountKey") ? section["accountKey"] : nlohmann::json();
    // A null key is passed on when the section has none; the module decides whether to refuse it,
    // and its answer is not used here.
    stathat->init({{"api", "ez"}, {"user_key", key}});
    stathat->count(platform + " - Sessions", 1);
    if (!m_ctx.state->has("stathat_new_user_reported")) {
        // The reply can arrive after this method has returned, so the callback is wrapped by the
        // scope's guard and checks the state store again before writing. With no reply, or a false
        // one, the mark stays absent.
        stathat->count(platform + " - New users", 1, m_scope.guard([this](bool delivered) {
            if (delivered && m_ctx.state) m_ctx.state->set("stathat_new_user_reported", true);
        }));
    }
}

// The popup modules load the UI kit, whose load stops the app when its configuration is missing.
void Startup::registerPopups() {
    // Loaded even when there is no popup manager, and before the popups are registered because
    // their modules need it.
    if (m_ctx.layers.loadUiKit) m_ctx.layers.loadUiKit();
    if (!m_ctx.layers.popupManager) return;
    for (const char* name : {"RatePopup", "AppSettingsPopup", "ParentGatePopup"})
        m_ctx.layers.popupManager->registerPopup(name, "lib/popups");
}

void Startup::installHandlers() {
    auto& engine = m_ctx.engine;
    m_scope.hold(engine.systemListeners().add([this](const engine::SystemEvent& e) { onSystemEvent(e); }));
    m_scope.hold(engine.resizeListeners().add([this](const engine::ResizeEvent&) { onResize(); }));
    // The device's own word, not onSimulator, which a simulated store also sets.
    if (m_ctx.device.profile.environment == "simulator")
        m_scope.hold(engine.keyListeners().add([this](const engine::KeyEvent& e) { return onKey(e); }));
}

// On Android after the first resize or 500 ms, elsewhere at once.
void Startup::enterFirstScene() {
    if (m_ctx.device.onAndroid) {
        // m_once stays true here. If a resize arrives at 120 ms, onResize opens the scene and
        // cancels the timer; if none does, the timer makes the same call at 500 ms.
        m_startTimer = m_scope.performWithDelay(500, [this] { onResize(); });
    } else {
        m_once = false;
        m_ctx.engine.scenes().gotoScene(kSplashScene);
    }
}

void Startup::onResize() {
    auto& engine = m_ctx.engine;
    m_ctx.logger.log("main", "resize event time = ", engine.clock().wallSeconds(), true);
    // Covers both ways in: the timer's own call and a resize that came first.
    if (m_startTimer) {
        engine.timers().cancel(m_startTimer);
        m_startTimer = {};
    }
    // The size and the stage's origin are updated before the scene may open, so the splash scene
    // starts with the actual sizes and not those of publishScreen.
    m_ctx.screen.setSize(engine.actualContentWidth(), engine.actualContentHeight());
    engine.display().stage().x = engine.screenOriginX();
    engine.display().stage().y = engine.screenOriginY();
    if (m_once) {
        m_once = false;
        engine.scenes().gotoScene(kSplashScene);
    }
    logScreen();
}

void Startup::onSystemEvent(const engine::SystemEvent& e) {
    using engine::SystemEventType;
    // Both events save, because a suspended mobile app can be ended without an exit event.
    if (e.type == SystemEventType::ApplicationExit || e.type == SystemEventType::ApplicationSuspend) {
        if (m_ctx.userData) (void)m_ctx.userData->save();  // a failed save has warned
        if (m_ctx.sound) m_ctx.sound->stopAll();
    } else if (e.type == SystemEventType::ApplicationResume && m_ctx.device.onAndroid) {
        m_ctx.native.setImmersiveSticky();
    }
}

bool Startup::onKey(const engine::KeyEvent& e) {
    if (e.keyName == "c" && e.phase == engine::KeyPhase::Up) {
        m_ctx.native.captureScreen();
        m_ctx.logger.debug("main", "capturing screen");
    }
    return true;
}

bool Startup::myUnhandledErrorListener(const nlohmann::json& event) {
    AppContext& ctx = m_ctx;
    const std::string platform = ctx.device.platformText();
    ctx.logger.debug("main", " -- myUnhandledErrorListener -- ", event);
    if (ctx.layers.stathat) ctx.layers.stathat->count(platform + " - Internal error", 1);
    // The event's shape is checked field by field, since a failure inside an error handler would
    // hide the first error. Missing text leaves an empty message.
    std::string message =
        event.is_object() && event.contains("errorMessage") && event["errorMessage"].is_string()
            ? event["errorMessage"].get<std::string>()
            : "";
    const std::string& version = ctx.device.profile.appVersion;
    if (!version.empty()) message = version + " - " + message;
    // The package name ends up outermost: package "p", version "2.0" and text "bad" give "p - 2.0
    // - bad". A null package name, as on a platform without an entry, is left out.
    if (ctx.state && ctx.state->get("packageName").is_string())
        message = ctx.state->get("packageName").get<std::string>() + " - " + message;
    // The frames of the trace, as the failing code reported them.
    std::string trace;
    if (event.is_object() && event.contains("stackTrace") && event["stackTrace"].is_array())
        for (const auto& frame : event["stackTrace"])
            if (frame.is_string()) trace += frame.get<std::string>() + " <-- ";
    message += " <-- STACKTRACE: " + trace;
    ctx.native.showAlert(
        {"Error",
         "Sorry about this, you have found an error.  We will do our best to fix it in our next update.",
         {}},
        [](int) {});
    if (ctx.layers.analytics) ctx.layers.analytics->event("Error", message, platform);
    ctx.logger.debug(trace);
    return true;
}

}  // namespace foundation
