/*
 * Brings the app up from an almost empty context to its first scene. run() puts services into the
 * shared AppContext, where later steps find them: settings feed the logger options, the platform
 * picks the package name, and the state store must exist before sound and the counters read it.
 * Afterwards control passes to the registered handlers, which save player data, stop the sound and
 * follow the screen size. On Android run() returns with the splash scene still pending, and
 * onResize opens it, called by a resize or by the start timer; m_once keeps that to a single time.
 */
#include "foundation/startup/main.hpp"

#include "foundation/config/app_settings.hpp"
#include "foundation/text/fonts.hpp"
#include "foundation/startup/globals.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/audio/sound.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/persistence/user_data.hpp"

namespace foundation {

namespace {
const char* const kAdChannels[] = {"AdsBase", "AdsManager", "AdsKidoz", "AdsAppodeal"};
}

Startup::Startup(AppContext& ctx) : m_ctx(ctx), m_scope(ctx.engine) {}

Startup::~Startup() = default;

// The platform is JSON false when nothing matched, so the text becomes "false" and a counter is
// then named "false - Sessions".
std::string Startup::platformText() const {
    return m_ctx.platform.is_string() ? m_ctx.platform.get<std::string>() : "false";
}

// Debug logging is on in the simulator or when the device ID appears in developerDeviceIds. An
// empty device ID matches nothing, even an empty entry in that list, and a section that is not an
// array is ignored.
nlohmann::json Startup::loggerOptions() const {
    bool developer = m_ctx.onSimulator;
    const auto& ids = m_ctx.settings ? m_ctx.settings->get("developerDeviceIds") : nlohmann::json();
    if (ids.is_array())
        for (const auto& id : ids)
            if (id.is_string() && !m_ctx.device.deviceId.empty() && id.get<std::string>() == m_ctx.device.deviceId)
                developer = true;
    nlohmann::json levels = {{"global", developer ? Logger::DEBUG : Logger::WARNING}};
    if (developer)
        for (const char* ch : kAdChannels) levels[ch] = Logger::DUMP;
    return {{"highlight_errors", true}, {"highlight_warnings", true}, {"log_levels", levels}};
}

void Startup::run() {
    AppContext& ctx = m_ctx;
    Logger& log = ctx.logger;
    auto& engine = ctx.engine;
    if (!ctx.settings) ctx.settings = std::make_unique<Settings>(ctx.storage, log, ctx.print);
    const Settings& settings = *ctx.settings;

    // 2. The environment.
    ctx.native.setStatusBarHidden(true);
    // Must come before the logger, whose options depend on onSimulator.
    loadGlobals(ctx);

    // 3. The logger.
    log.init(loggerOptions());

    // 4. Flags again; the simulator poses as the Amazon store.
    ctx.rateApp = false;
    ctx.configurationLib = "lib.configuration";
    ctx.configurationDir = "configuration";
    ctx.debugEnabled = ctx.onSimulator;
    // Runs after loadGlobals, so the store flags set there are replaced: onAndroid becomes true
    // and the simulator takes the delayed route to the first scene. The package name below is then
    // looked up under "amazon".
    if (ctx.onSimulator) simulateStore(ctx, "amazon");

    // 5. Screen globals from the content area.
    ctx.w = engine.contentWidth();
    ctx.h = engine.contentHeight();
    ctx.centerX = ctx.w / 2;
    ctx.centerY = ctx.h / 2;
    log.log("main", "w: ", ctx.w);
    log.log("main", "h: ", ctx.h);
    log.log("main", "centerX: ", ctx.centerX);
    log.log("main", "centerY: ", ctx.centerY);

    // 6. Paths again (already loaded: nothing changes).
    ctx.lib = "lib";
    ctx.utilities = "lib.utilities";

    // 7. Player data.
    engine.scenes().state() = nlohmann::json::object();
    ctx.userData = std::make_unique<UserData>(ctx);
    ctx.userData->init();
    log.debug("main", "_G.packageName: ", ctx.packageName);

    // 8. State store, app settings and the package name for this store.
    ctx.state = std::make_unique<StateStore>(ctx);
    ctx.appSettings = std::make_unique<AppSettings>(log);
    ctx.appSettings->init(settings.get("app"));
    const auto& packageName = ctx.appSettings->get("packageName");
    if (packageName.is_object()) {
        log.debug("main", "package name is a table");
        // With {"amazon": "a", "apple": "b"} and platform "amazon" the result is "a"; a platform
        // without an entry gives null.
        auto it = packageName.find(platformText());
        ctx.pkg = it == packageName.end() ? nlohmann::json() : *it;
    } else {
        log.debug("main", "package name is NOT a table");
        ctx.pkg = packageName;
    }
    ctx.state->set("packageName", ctx.pkg, false);

    // 9. Fonts.
    log.debug("Initializing fonts");
    ctx.fonts = std::make_unique<Fonts>(ctx);
    ctx.fonts->init(settings.get("fonts"));

    // 10. First-run time.
    int64_t now = engine.clock().wallSeconds();
    // Written when no time is stored and kept afterwards, so the difference logged below is the
    // age of the stored state in seconds.
    if (!ctx.state->has("creation_time")) ctx.state->set("creation_time", now);
    nlohmann::json created = ctx.state->get("creation_time");
    log.debug("main", "time now ", now);
    log.debug("main", "time created ", created);
    // In doubles: a stored time of any size (the file may be damaged) must not overflow here.
    if (created.is_number())
        log.debug("main", "diff time now - time creation ", static_cast<double>(now) - created.get<double>());

    // 11. Analytics.
    ctx.state->set("packageName", ctx.pkg, false);
    log.log("main", "Initializing analytics", settings.get("analytics"));
    if (ctx.analytics) ctx.analytics->init(settings.get("analytics"), ctx.uuid, ctx.packageName);

    // 12. Classes/Config/app.json over the app settings.
    ctx.appSettings->init(ctx.storage.readJson("Classes/Config/app.json", engine::BaseDir::Resource).value_or(nullptr));

    // 13. Sound.
    log.debug("Main", "Initializing sound assets");
    nlohmann::json music = ctx.state->get("music");
    // Nothing stored means music on; otherwise just a JSON true does, and a stored 1 or "true"
    // counts as off.
    bool musicOn = music.is_null() ? true : music == true;
    ctx.sound = std::make_unique<Sound>(ctx);
    if (settings.getSoundSettings()) ctx.sound->init(settings.soundSection(), musicOn);

    // 14. Parental-gate default, only when nothing is stored.
    if (!ctx.state->has("useParentGate"))
        ctx.state->set("useParentGate", settings.get("kids_game") == true && ctx.oniOS);

    // 15. Translations.
    if (ctx.translation) ctx.translation->load();

    // 16. Ads.
    if (ctx.makeAdsManager) ctx.adsManager = ctx.makeAdsManager(ctx, settings.getAdConfiguration());

    // 17. The scenes' shared state.
    fillSceneState();

    // 18. Launch count.
    ctx.numLaunch += 1;
    log.debug("main", "numLaunch: ", ctx.numLaunch);

    // 19. Start counters.
    countStarts();

    // 20. Popups.
    if (ctx.popupManager)
        for (const char* name : {"RatePopup", "AppSettingsPopup", "ParentGatePopup"})
            ctx.popupManager->registerPopup(name, "lib/popups");

    // 21. App-wide handlers.
    m_scope.hold(engine.systemListeners().add([this](const engine::SystemEvent& e) { onSystemEvent(e); }));
    m_scope.hold(engine.resizeListeners().add([this](const engine::ResizeEvent&) { onResize(); }));
    if (ctx.device.environment == "simulator")
        m_scope.hold(engine.keyListeners().add([this](const engine::KeyEvent& e) { return onKey(e); }));

    // 22. First scene: on Android after the first resize or 500 ms, elsewhere at once.
    if (ctx.onAndroid) {
        // A resize after 200 ms opens the scene and cancels the timer; with no resize, the timer
        // calls onResize at 500 ms. m_once stays true until then.
        m_startTimer = m_scope.performWithDelay(500, [this] { onResize(); });
    } else {
        m_once = false;
        engine.scenes().gotoScene(kSplashScene);
    }
}

void Startup::fillSceneState() {
    const Settings& settings = *m_ctx.settings;
    auto& st = m_ctx.engine.scenes().state();
    st = nlohmann::json::object();
    // Nothing when settings.json has no imageType: the floor in JPEG form.
    nlohmann::json imageType = settings.getImageType();
    st["imageType"] = imageType;
    st["bgFile"] = imageType == "png" ? "Resource/Images/Backgrounds/floor.png" : "Resource/Images/Backgrounds/floor.jpg";
    st["backgroundSplash"] = settings.showSplashImage();
    st["font"] = "LilitaOne-Regular";
    st["musicArray"] = settings.getMusicArray();
}

void Startup::countStarts() {
    if (!m_ctx.stathat) return;
    const auto& section = m_ctx.settings->get("stathat");
    // The key is read only after both checks, because operator[] on a const JSON object requires
    // the key to exist.
    nlohmann::json key = section.is_object() && section.contains("accountKey") ? section["accountKey"] : nlohmann::json();
    m_ctx.stathat->init({{"api", "ez"}, {"user_key", key}});
    m_ctx.stathat->count(platformText() + " - Sessions", 1);
    if (!m_ctx.state->has("stathat_new_user_reported")) {
        m_ctx.stathat->count(platformText() + " - New users", 1);
        m_ctx.state->set("stathat_new_user_reported", true);
    }
}

void Startup::onResize() {
    AppContext& ctx = m_ctx;
    auto& engine = ctx.engine;
    ctx.logger.log("main", "resize event time = ", engine.clock().wallSeconds(), true);
    // The timer is cancelled and its ID cleared, so it cannot call this method a second time;
    // later resizes skip the block.
    if (m_startTimer) {
        engine.timers().cancel(m_startTimer);
        m_startTimer = {};
    }
    // These are the actual content sizes, replacing the content area's sizes from run(). They are
    // set before the scene change so that the splash scene finds them in place.
    ctx.w = engine.actualContentWidth();
    ctx.h = engine.actualContentHeight();
    ctx.centerX = ctx.w / 2;
    ctx.centerY = ctx.h / 2;
    engine.display().stage().x = engine.screenOriginX();
    engine.display().stage().y = engine.screenOriginY();
    if (m_once) {
        // Cleared before the scene change, so a resize raised during it cannot start the change
        // twice.
        m_once = false;
        engine.scenes().gotoScene(kSplashScene);
    }
    ctx.logger.log("main", "w: ", ctx.w);
    ctx.logger.log("main", "h: ", ctx.h);
    ctx.logger.log("main", "centerX: ", ctx.centerX);
    ctx.logger.log("main", "centerY: ", ctx.centerY);
}

void Startup::onSystemEvent(const engine::SystemEvent& e) {
    using engine::SystemEventType;
    // Suspend is handled like exit, since a mobile system may end a suspended app without a
    // further event.
    if (e.type == SystemEventType::ApplicationExit || e.type == SystemEventType::ApplicationSuspend) {
        if (m_ctx.userData) m_ctx.userData->save();
        if (m_ctx.sound) m_ctx.sound->stopAll();
    } else if (e.type == SystemEventType::ApplicationResume && m_ctx.onAndroid) {
        m_ctx.native.setImmersiveSticky();
    }
}

bool Startup::onKey(const engine::KeyEvent& e) {
    // Acting on the release gives one capture per key press, even if the key repeats while held.
    if (e.keyName == "c" && e.phase == engine::KeyPhase::Up) {
        m_ctx.native.captureScreen();
        m_ctx.logger.debug("main", "capturing screen");
    }
    return true;
}

bool Startup::myUnhandledErrorListener(const nlohmann::json& event) {
    AppContext& ctx = m_ctx;
    ctx.logger.debug("main", " -- myUnhandledErrorListener -- ", event);
    if (ctx.stathat) ctx.stathat->count(platformText() + " - Internal error", 1);
    std::string message = event.is_object() && event.contains("errorMessage") && event["errorMessage"].is_string()
                              ? event["errorMessage"].get<std::string>()
                              : "";
    // The version and then the package name go in front: "boom" with version "1.2" and package "p"
    // becomes "p - 1.2 - boom", and an absent part leaves no separator.
    if (!ctx.device.appVersion.empty()) message = ctx.device.appVersion + " - " + message;
    if (ctx.state && ctx.state->get("packageName").is_string())
        message = ctx.state->get("packageName").get<std::string>() + " - " + message;
    // The frames of the trace, as the failing code reported them.
    std::string trace;
    if (event.is_object() && event.contains("stackTrace") && event["stackTrace"].is_array())
        for (const auto& frame : event["stackTrace"])
            if (frame.is_string()) trace += frame.get<std::string>() + " <-- ";
    // Added even when the trace is empty, so the marker is present in each report.
    message += " <-- STACKTRACE: " + trace;
    ctx.native.showAlert({"Error",
                          "Sorry about this, you have found an error.  We will do our best to fix it in our next update.",
                          {}},
                         [](int) {});
    if (ctx.analytics) ctx.analytics->event("Error", message, platformText());
    ctx.logger.debug(trace);
    return true;
}

}  // namespace foundation
