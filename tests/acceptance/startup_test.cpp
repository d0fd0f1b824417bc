// The whole app's start-up, headless: the order of its log lines, the start path per store,
// the once-only entry into the splash, and what the first and later launches store.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "foundation/audio/sound.hpp"
#include "foundation/config/app_settings.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/persistence/user_data.hpp"
#include "foundation/startup/stand_ins.hpp"
#include "foundation/startup/startup.hpp"
#include "game/scenes/splash_scene.hpp"
#include "runner_process.hpp"
#include "support/app_harness.hpp"

namespace {

using testing_support::runGame;

using testing_support::AppHarness;
// The name is compared with the scene manager's answer and with the tree dumps of the runner
// process, so both must spell it alike.
constexpr const char* kSplashScene = "Classes.Scenes.splash";

// The cast gives null when there is no current scene or when it is another one, so 0 also means
// that the splash is not on show. A result of 1 therefore proves two things at once: the splash is
// current, and this scene object was shown a single time.
int splashEntries(app::GameApp& g) {
    auto* splash = dynamic_cast<game::SplashScene*>(g.engine().scenes().currentScene());
    return splash ? splash->timesShown() : 0;
}

// A resource tree holding only the two configuration files.
class ConfigTree {
  public:
    // An empty argument leaves its file out altogether, which differs from passing "{}", a file
    // that decodes to an empty table. The text is written unchecked, so a test can pass broken
    // JSON on purpose.
    ConfigTree(const std::string& settings, const std::string& appJson) {
        auto dir = m_dir.path() / "Classes/Config";
        std::filesystem::create_directories(dir);
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the app is launched.
        if (!settings.empty()) std::ofstream(dir / "settings.json") << settings;
        if (!appJson.empty()) std::ofstream(dir / "app.json") << appJson;
        // Without its configuration the UI kit stops start-up.
        std::filesystem::create_directories(m_dir.path() / "lib/ui");
        // This overload throws when the source cannot be copied, so a broken setup ends the test
        // here and does not show up later as a start-up failure.
        std::filesystem::copy_file(std::filesystem::path(SCRATCH_RESOURCE_DIR) / "lib/ui/uiConfig.json",
                                   m_dir.path() / "lib/ui/uiConfig.json");
    }
    std::filesystem::path path() const { return m_dir.path(); }

  private:
    // Tests declare their tree before the harness. Locals are destroyed in reverse order, so the
    // harness goes first and this folder outlives the app that reads from it.
    testing_support::TempDir m_dir;
};

// One console line as the logger wrote it: level, channel and the text with its runs of blanks
// folded to one, without the position. Lines the logger did not write have an empty level.
struct LogLine {
    std::string level, channel, text;
};

// For example "/DEBUG:  [main] time  now 5 (a/b.cpp:run:7)" becomes level "DEBUG", channel "main"
// and text "time now 5".
LogLine parseLine(const std::string& line) {
    // The text group is lazy so that the optional last group can claim the position; a greedy one
    // would swallow it. Only the last pair of parentheses at the very end is dropped, so "f (x)
    // (a.cpp:run:7)" keeps "f (x)". Being static, the pattern is compiled once.
    static const std::regex kLine(
        R"(^/(ERROR|WARNING|LOG|DEBUG|DUMP):\s+\[([^\]]*)\](.*?)(?: \([^()]*\))?$)");
    std::smatch m;
    // The line goes back whole, blanks included. Its empty level equals none of the expected ones,
    // so expectInOrder passes over it.
    if (!std::regex_match(line, m, kLine)) return {"", "", line};
    std::string text;
    std::istringstream words(m[3].str());
    // Reading word by word drops leading and trailing blanks as well; the separator is added only
    // once there is a word before it.
    for (std::string w; words >> w;) text += (text.empty() ? "" : " ") + w;
    return {m[1].str(), m[2].str(), text};
}

// Each expected line is found after the one before it: same level and channel, the text
// beginning with the expected one.
void expectInOrder(const std::vector<std::string>& console, const std::vector<LogLine>& expected) {
    // The position is kept across the expected lines, so one console line can satisfy only one of
    // them. Other lines may stand in between, and an entry listed twice, such as "Init app", needs
    // two separate lines.
    size_t at = 0;
    for (const LogLine& e : expected) {
        bool found = false;
        // The increment runs before the condition is tested again, so after a match the index
        // already stands on the next line and the search for the next entry starts there.
        for (; at < console.size() && !found; ++at) {
            const LogLine l = parseLine(console[at]);
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. An empty expected text matches any text, so for those entries just
            // level and channel count.
            found = l.level == e.level && l.channel == e.channel && l.text.rfind(e.text, 0) == 0;
        }
        // A failed search has used up the whole console, so each later entry would fail too; the
        // assertion stops at the first. It returns from this helper only, and the calling test
        // carries on with its own checks.
        ASSERT_TRUE(found) << "missing or out of order: /" << e.level << " [" << e.channel << "] " << e.text;
    }
}

// Launching without a device name gives the simulator, and the checks on the device flags show
// which store it then stands for.
TEST(Startup, SimulatorLogsItsStepsInOrderAndPosesAsAmazon) {
    AppHarness h;
    auto* g = h.launch();
    ASSERT_TRUE(g);
    // The banner comes once settings.json is read, when the logger loads; on the simulator
    // (no Android store of its own) there are no immersive lines before it.
    ASSERT_FALSE(h.console().empty());
    // The banner is compared as a raw line, since it carries no level or channel for parseLine to
    // find.
    EXPECT_EQ(h.console()[0], "LOGGER version 1.1 (2018-05-23)");
    EXPECT_TRUE(h.linesWith("immersive").empty());
    // The clock has not been advanced since the launch, so this is the same second that start-up
    // logged. That is why the time now and the creation time are both expected to equal it, with a
    // difference of 0.
    const int64_t now = g->engine().clock().wallSeconds();
    expectInOrder(h.console(), {
                                   {"LOG", "main", "w: 569"},
                                   {"LOG", "main", "h: 320"},
                                   {"LOG", "main", "centerX: 284.5"},
                                   {"LOG", "main", "centerY: 160"},
                                   {"DEBUG", "main", "_G.packageName: com.Tarnwhistle.Mottlebay"},
                                   {"LOG", "Init app", ""},
                                   {"DEBUG", "main", "package name is a table"},
                                   {"DEBUG", "Initializing fonts", ""},
                                   {"DEBUG", "main", "time now " + std::to_string(now)},
                                   {"DEBUG", "main", "time created " + std::to_string(now)},
                                   {"DEBUG", "main", "diff time now - time creation 0"},
                                   {"LOG", "main", "Initializing analytics"},
                                   {"LOG", "Init app", ""},
                                   {"DEBUG", "Main", "Initializing sound assets"},
                                   {"DEBUG", "main", "numLaunch: 2"},
                               });
    // Positions print from the source tree on, for the start-up modules and every other one.
    const auto w = h.linesWith("[main] w: ");
    // This has to be an assertion: the next check indexes the first element, which must exist.
    ASSERT_EQ(w.size(), 1u);
    // The path must follow the opening parenthesis directly, so a position printed with the build
    // machine's absolute path would fail.
    EXPECT_TRUE(
        std::regex_search(w[0], std::regex(R"( \(foundation/startup/startup\.cpp:[A-Za-z]+:[0-9]+\)$)")))
        << w[0];
    const auto state = h.linesWith("[state] initialize state");
    ASSERT_EQ(state.size(), 1u);
    EXPECT_TRUE(std::regex_search(
        state[0], std::regex(R"( \(foundation/persistence/state\.cpp:initializeState:[0-9]+\)$)")))
        << state[0];
    auto& ctx = g->ctx();
    EXPECT_EQ(ctx.device.platform, "amazon");
    // The store flag does not replace the platform flag: an Amazon device has both set, and only
    // the other stores' flags stay false.
    EXPECT_TRUE(ctx.device.onAndroid);
    EXPECT_TRUE(ctx.device.onAmazon);
    EXPECT_FALSE(ctx.device.onGoogle);
    EXPECT_FALSE(ctx.device.oniOS);
    EXPECT_TRUE(ctx.device.debugEnabled);
    // The simulator speaks Swedish, but voices are recorded in English only: the sound module
    // turns the app to English.
    EXPECT_EQ(ctx.locale.localeLanguageAndCountry, "en-US");
    EXPECT_EQ(ctx.pkg, "com.Tarnwhistle.Mottlebay");
    EXPECT_EQ(ctx.state->get("packageName"), "com.Tarnwhistle.Mottlebay");
    // The shipped settings carry no account key: the counter client refuses it, and both of
    // the first launch's counts (sessions, new users) are refused in turn.
    auto* stathat = g->services().telemetry.stathat.get();
    ASSERT_TRUE(stathat);
    EXPECT_FALSE(stathat->initialised());
    EXPECT_EQ(h.linesWith("STATHAT: Cannot initialize with provided user_key").size(), 1u);
    EXPECT_EQ(h.linesWith("STATHAT: Plugin has not yet been initialized").size(), 2u);
    auto* popups = g->services().ui.popupManager.get();
    ASSERT_TRUE(popups);
    // Comparing whole vectors checks the order of registration and the absence of extra entries,
    // as well as the names.
    EXPECT_EQ(popups->registered(),
              (std::vector<std::string>{"lib/popups/RatePopup", "lib/popups/AppSettingsPopup",
                                        "lib/popups/ParentGatePopup"}));
    auto& st = g->engine().scenes().state();
    EXPECT_EQ(st["bgFile"], "Resource/Images/Backgrounds/floor.jpg");
    EXPECT_EQ(st["font"], "LilitaOne-Regular");
}

TEST(Startup, AndroidPrintsItsImmersiveLinesBeforeTheBanner) {
    AppHarness h;
    auto* g = h.launch({.device = "google-phone"});
    ASSERT_TRUE(g);
    // The three lines indexed below must exist before they are read.
    ASSERT_GE(h.console().size(), 3u);
    EXPECT_EQ(h.console()[0], "Setting immersive sticky");
    // The time in this line varies, so only the text before it is compared.
    EXPECT_EQ(h.console()[1].rfind("Setting immersiveSticky at time = ", 0), 0u) << h.console()[1];
    EXPECT_EQ(h.console()[2], "LOGGER version 1.1 (2018-05-23)");
    EXPECT_EQ(h.linesWith("LOGGER version").size(), 1u);
}

TEST(Startup, UndecodableSettingsStillReachesTheSplashWithItsOneLine) {
    // The text breaks off after "app":, so it cannot be decoded. The kids_game in front of the
    // break is lost with the rest, which the parent gate check at the end relies on.
    ConfigTree tree(R"({"kids_game": true, "app": )", "");
    AppHarness h;
    auto* g = h.launch({.device = "iphone", .resources = tree.path()});
    ASSERT_TRUE(g);
    // Any line that names the file is counted here, and the exact message next. One of each means
    // it is the same line and nothing else mentions the file.
    EXPECT_EQ(h.linesWith("settings.json").size(), 1u);
    EXPECT_EQ(h.linesWith("Couldn't parse settings.json").size(), 1u);
    EXPECT_TRUE(h.linesWith("/ERROR:").empty());
    g->advance(100);
    EXPECT_EQ(g->engine().scenes().getSceneName("current"), kSplashScene);
    EXPECT_EQ(g->ctx().state->get("useParentGate"), false) << "no kids_game without a table";
}

TEST(Startup, ResizeMovesTheStageToTheScreenOriginOnBothAxes) {
    struct Case {
        // The content area is about 16:9, as the 569 by 320 in the start-up log. 1600x600 is wider
        // (2.67 to 1), so the spare room is at the sides and x goes negative; 1000x1000 is
        // narrower, so it is above and below and y goes negative.
        int width, height;
        bool barsLeftRight;
    } cases[] = {{1600, 600, true}, {1000, 1000, false}};
    for (const auto& c : cases) {
        AppHarness h;
        auto* g = h.launch({.device = "iphone"});
        ASSERT_TRUE(g);
        g->engine().inject(engine::ResizeEvent{c.width, c.height});
        g->advance(34);
        auto& e = g->engine();
        const auto& stage = e.display().stage();
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_DOUBLE_EQ(stage.x, e.screenOriginX());
        EXPECT_DOUBLE_EQ(stage.y, e.screenOriginY());
        // Without this check the two equalities above would also hold for a stage and an origin
        // that both stayed at 0.
        EXPECT_LT(c.barsLeftRight ? stage.x : stage.y, 0);
        const auto& screen = g->ctx().screen;
        EXPECT_DOUBLE_EQ(screen.w, e.actualContentWidth());
        EXPECT_DOUBLE_EQ(screen.h, e.actualContentHeight());
        EXPECT_DOUBLE_EQ(screen.centerY, screen.h / 2);
    }
}

TEST(Startup, SuspendAndExitStopTheSoundsThatPlay) {
    using engine::SystemEventType;
    // Each event gets an app of its own, so a sound stopped by one event cannot make the other
    // look as if it worked.
    for (SystemEventType event : {SystemEventType::ApplicationSuspend, SystemEventType::ApplicationExit}) {
        SCOPED_TRACE(event == SystemEventType::ApplicationExit ? "exit" : "suspend");
        AppHarness h;
        auto* g = h.launch({.device = "iphone"});
        ASSERT_TRUE(g);
        auto& ctx = g->ctx();
        ASSERT_TRUE(ctx.sound->loadAndPlaySound("Game", "truck", true));
        // The channel must be seen playing first; otherwise the check after the event would pass
        // even if no sound had ever started.
        ASSERT_TRUE(ctx.audio->isChannelActive(foundation::Sound::kExclusiveChannel));
        g->engine().inject(engine::SystemEvent{event});
        g->advance(34);
        EXPECT_FALSE(ctx.audio->isChannelActive(foundation::Sound::kExclusiveChannel));
    }
}

TEST(Startup, ResumeSetsImmersiveModeAgainOnAndroidOnly) {
    struct Case {
        const char* device;
        bool immersive;
    } cases[] = {{"google-phone", true}, {"amazon-tablet", true}, {"simulator", true}, {"iphone", false}};
    for (const auto& c : cases) {
        AppHarness h;
        auto* g = h.launch({.device = c.device});
        ASSERT_TRUE(g);
        auto countImmersive = [g] {
            int n = 0;
            // The comparison adds 1 for each matching record and 0 for the others.
            for (const auto& r : g->recordedNative()->record()) n += r["op"] == "immersive";
            return n;
        };
        // Start-up sets immersive mode on Android as well, so only the records added after the
        // resume are counted.
        const int before = countImmersive();
        g->engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationResume});
        g->advance(34);
        EXPECT_EQ(countImmersive() - before, c.immersive ? 1 : 0) << c.device;
    }
}

TEST(Startup, AnalyticsGetsTheContentTablesPackageNameAndTheInstallationId) {
    // This store's name from the app settings differs from the content tables' one.
    // Port 9 refuses: the tracker's hits simply wait offline.
    ConfigTree tree(R"({"app": {"packageName": "com.example.store"}, "analytics": {
        "collectUrl": "http://127.0.0.1:9/collect",
        "ga_app": {"active": true, "isLive": false, "testID": "UA-T"}}})",
                    "");
    AppHarness h;
    auto* g = h.launch({.device = "iphone", .resources = tree.path()});
    ASSERT_TRUE(g);
    // The two names part here: the context takes the one from the settings, while the tracker's
    // "aid" below comes from the content tables.
    EXPECT_EQ(g->ctx().pkg, "com.example.store");
    const auto* ga = g->services().telemetry.analytics->client("ga_app");
    ASSERT_TRUE(ga);
    EXPECT_EQ(ga->defaultParams()["aid"], "com.Tarnwhistle.Mottlebay");
    EXPECT_EQ(ga->defaultParams()["cid"], g->ctx().userData->uuid);
}

TEST(Startup, FirstLaunchStoresTheStartTimeToTheSecond) {
    AppHarness h;
    auto* g = h.launch({.device = "iphone"});
    ASSERT_TRUE(g);
    // Start-up runs at time 0 of the manual clock: nothing has moved it yet.
    const int64_t started = g->engine().clock().wallSeconds();
    EXPECT_EQ(g->ctx().state->get("creation_time"), started);
    // The clock moves on by more than two whole seconds, so a creation time written anew at the
    // exit would differ from the first one.
    g->advance(2500);
    h.quit();
    std::ifstream in(h.dataDir() / "application-support/state.json");
    const auto saved = nlohmann::json::parse(in, nullptr, false);
    EXPECT_EQ(saved["creation_time"], started) << "the exit, seconds later, keeps the first time";
}

TEST(Startup, SimulatorEntersTheSplashOnceThroughTheAndroidTimer) {
    AppHarness h;
    auto* g = h.launch();
    ASSERT_TRUE(g);
    // The two steps bracket the timer: at 450 ms no scene is current yet, and by 600 ms the splash
    // is.
    g->advance(450);
    EXPECT_EQ(g->engine().scenes().getSceneName("current"), "");
    g->advance(150);
    EXPECT_EQ(g->engine().scenes().getSceneName("current"), kSplashScene);
    EXPECT_GE(h.find("[main] resize event time = "), 0);
    // A resize after the splash is entered must not enter it again. The long advance gives a
    // second entry time to happen before the count is read.
    g->engine().inject(engine::ResizeEvent{1280, 720});
    g->advance(1000);
    EXPECT_EQ(splashEntries(*g), 1);
}

TEST(Startup, AppleEntersTheSplashAtOnceAndResizeOnlyRefreshesTheScreen) {
    AppHarness h;
    auto* g = h.launch({.device = "iphone"});
    ASSERT_TRUE(g);
    g->advance(34);
    EXPECT_EQ(g->engine().scenes().getSceneName("current"), kSplashScene);
    EXPECT_FALSE(g->startup().splashPending());
    // A wider screen than the content area: bars left and right.
    g->engine().inject(engine::ResizeEvent{1600, 600});
    g->advance(100);
    EXPECT_EQ(splashEntries(*g), 1);
    auto& ctx = g->ctx();
    // On a screen wider than the content the height stays the content's own and only the width
    // grows, which is why one check is an equality and the other an inequality.
    EXPECT_DOUBLE_EQ(ctx.screen.h, g->engine().contentHeight());
    EXPECT_GT(ctx.screen.w, g->engine().contentWidth());
    EXPECT_DOUBLE_EQ(ctx.screen.centerX, ctx.screen.w / 2);
    EXPECT_DOUBLE_EQ(g->engine().display().stage().x, g->engine().screenOriginX());
    EXPECT_LT(g->engine().display().stage().x, 0);
}

TEST(Startup, AndroidResizeBeforeTheTimerEntersTheSplashOnce) {
    AppHarness h;
    auto* g = h.launch({.device = "google-phone"});
    ASSERT_TRUE(g);
    // This is well before the timer's moment, so the resize that follows is what enters the
    // splash.
    g->advance(200);
    EXPECT_EQ(g->engine().scenes().getSceneName("current"), "");
    // The id is taken before the resize, while the timer is still waiting, so that the same timer
    // can be looked up afterwards.
    engine::TimerId timer = g->startup().startTimer();
    g->engine().inject(engine::ResizeEvent{1920, 1080});
    g->advance(34);
    EXPECT_EQ(g->engine().scenes().getSceneName("current"), kSplashScene);
    EXPECT_FALSE(g->engine().timers().isPending(timer));
    // Time runs past the moment the timer would have fired, so a timer left alive would show up as
    // a second entry.
    g->advance(1000);
    EXPECT_EQ(splashEntries(*g), 1);
}

TEST(Startup, SecondLaunchCountsNoNewUserAndKeepsStoredValues) {
    AppHarness h;
    auto* first = h.launch({.device = "iphone"});
    ASSERT_TRUE(first);
    // Plain auto makes a copy, which is needed because the first app has ended by the time the
    // value is compared.
    auto created = first->ctx().state->get("creation_time");
    EXPECT_EQ(first->ctx().state->get("useParentGate"), true);  // a kids' game on an Apple device
    // The default for this device is true, so storing false lets the second launch show that a
    // stored value wins over the default.
    first->ctx().state->set("useParentGate", false);
    h.quit();

    // The same harness is used for both launches, so the second finds the files that the first one
    // left.
    auto* second = h.launch({.device = "iphone"});
    ASSERT_TRUE(second);
    auto& ctx = second->ctx();
    EXPECT_EQ(ctx.state->get("creation_time"), created);
    EXPECT_EQ(ctx.state->get("useParentGate"), false);
    // The counts of both launches, on the wire, are in the telemetry acceptance tests.
}

TEST(Startup, ParentalGateDefaultFollowsKidsGameAndStore) {
    ConfigTree withKids(R"({"kids_game": true})", "");
    ConfigTree withoutKids(R"({})", "");
    struct Case {
        // The cases only refer to the trees, so both trees must be declared before the array and
        // live as long as it does.
        const ConfigTree& tree;
        const char* device;
        bool expected;
    } cases[] = {
        {withKids, "iphone", true},     {withKids, "google-phone", false},
        {withKids, "simulator", false},  // poses as Amazon
        {withoutKids, "iphone", false}, {withoutKids, "amazon-tablet", false},
    };
    for (const auto& c : cases) {
        // A fresh harness per case is needed: a stored useParentGate outlives a launch and would
        // hide the default of the next case.
        AppHarness h;
        auto* g = h.launch({.device = c.device, .resources = c.tree.path()});
        ASSERT_TRUE(g);
        EXPECT_EQ(g->ctx().state->get("useParentGate"), c.expected) << c.device;
    }
}

TEST(Startup, PackageNameOnlyInAppJsonLeavesTheRunOnlyNameEmpty) {
    ConfigTree tree(R"({"app": {"kids_game": true}})", R"({"packageName": "com.example.only"})");
    AppHarness h;
    auto* g = h.launch({.resources = tree.path()});
    ASSERT_TRUE(g);
    auto& ctx = g->ctx();
    // The name exists only in app.json, so the context and the state both hold a JSON null, while
    // the app settings below answer from both files.
    EXPECT_TRUE(ctx.pkg.is_null());
    EXPECT_TRUE(ctx.state->get("packageName").is_null());
    EXPECT_EQ(ctx.appSettings->get("packageName"), "com.example.only");
    EXPECT_EQ(ctx.appSettings->get("kids_game"), true);
}

TEST(Startup, MissingSettingsFileIsOneErrorAndTheAppStillStarts) {
    ConfigTree tree("", "");
    AppHarness h;
    auto* g = h.launch({.device = "iphone", .resources = tree.path()});
    ASSERT_TRUE(g);
    auto errors = h.linesWith("Classes/Config/settings.json");
    ASSERT_EQ(errors.size(), 1u);
    // A missing file is logged at ERROR, unlike text that cannot be decoded, which gets its one
    // line without that level.
    EXPECT_NE(errors[0].find("/ERROR:"), std::string::npos);
    g->advance(100);
    EXPECT_EQ(g->engine().scenes().getSceneName("current"), kSplashScene);
    EXPECT_EQ(g->ctx().state->get("useParentGate"), false);
}

TEST(Startup, KeysOnTheSimulatorAreAlwaysHandled) {
    AppHarness h;
    auto* sim = h.launch();
    ASSERT_TRUE(sim);
    for (const char* key : {"c", "z", "back", "deleteBack"})
        EXPECT_TRUE(sim->engine().dispatchKey({key, engine::KeyPhase::Down})) << key;
    EXPECT_TRUE(sim->engine().dispatchKey({"c", engine::KeyPhase::Up}));
    // Taking the last element of an empty record would be undefined, so it is ruled out first. The
    // capture must be the newest native call after all the keys.
    ASSERT_FALSE(sim->recordedNative()->record().empty());
    EXPECT_EQ(sim->recordedNative()->record().back()["op"], "capture");

    AppHarness phone;
    auto* g = phone.launch({.device = "iphone"});
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->engine().dispatchKey({"z", engine::KeyPhase::Down}));
}

TEST(Startup, StoredCreationTimeOfAnySizeIsLoggedAndKept) {
    // The difference of two whole seconds must not overflow whatever state.json holds.
    struct Case {
        const char* stored;
        // The current time minus the lowest signed 64-bit value is about 9.2e18, just beyond that
        // type's range. Minus the highest unsigned value it is about -1.8e19, and minus 1e300 it
        // is -1e+300. The expected starts therefore show a floating-point result.
        const char* diff;
    } cases[] = {
        {"-9223372036854775808", "creation  9.2"},
        {"18446744073709551615", "creation  -1.8"},
        {"1e300", "creation  -1e+300"},
    };
    for (const auto& c : cases) {
        AppHarness h;
        // The state file is put in place before the launch, since start-up reads it.
        std::filesystem::create_directories(h.dataDir() / "application-support");
        std::ofstream(h.dataDir() / "application-support/state.json")
            << R"({"numLaunch": 1, "creation_time": )" << c.stored << "}";
        auto* g = h.launch();  // the simulator logs at DEBUG
        ASSERT_TRUE(g);
        // The expected value is parsed from the same text, so the stored number is compared as
        // JSON and not after a conversion that could round it.
        EXPECT_EQ(g->ctx().state->get("creation_time"), nlohmann::json::parse(c.stored)) << c.stored;
        EXPECT_EQ(h.linesWith(c.diff).size(), 1u) << c.stored;
    }
}

TEST(Startup, SuspendAndExitSaveThePlayersFiles) {
    AppHarness h;
    auto* g = h.launch({.device = "iphone"});
    ASSERT_TRUE(g);
    // Removing the file first means that finding it later proves the suspend wrote it. Removing a
    // file that is not there is no error.
    std::filesystem::remove(h.dataDir() / "documents/data.json");
    g->engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationSuspend});
    g->advance(34);
    EXPECT_TRUE(std::filesystem::exists(h.dataDir() / "documents/data.json"));
    EXPECT_TRUE(std::filesystem::exists(h.dataDir() / "application-support/state.json"));
}

TEST(Runner, BadFlagsAndUnknownProfilesExitWithTwoAndOneLine) {
    // The four cases are an unknown flag, a flag without its value, a value that is not a number,
    // and a device profile that does not exist.
    for (const char* args :
         {"--no-such-flag", "--run-ms", "--run-ms soon", "--headless --device no-such-phone"}) {
        auto [code, out] = runGame(args);
        EXPECT_EQ(code, 2) << args;
        // Counting line breaks keeps the message to one finished line, with no usage text after
        // it.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << args << ": " << out;
        EXPECT_EQ(out.rfind("scratch-game: ", 0), 0u) << out;
    }
}

TEST(Runner, HeadlessRunWritesScreenshotAndTreeDump) {
    testing_support::TempDir dir;
    auto shot = dir.path() / "shot.png", tree = dir.path() / "tree.json";
    auto [code, out] = runGame("--headless --device iphone --run-ms 300 --data-dir " + dir.path().string() +
                               " --screenshot " + shot.string() + " --dump-tree " + tree.string());
    ASSERT_EQ(code, 0) << out;
    // The size only rules out an empty or stub image; the picture itself is not compared. A
    // missing file makes the call throw.
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
    std::ifstream in(tree);
    auto dump = nlohmann::json::parse(in, nullptr, false);
    // Parsing without exceptions returns a discarded value for broken text, which must be caught
    // before it is indexed.
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["currentScene"], kSplashScene);
    EXPECT_EQ(dump["stage"]["kind"], "group");
    // The stage's first child is the layer that holds the scenes, and the first child of that
    // layer is the current scene.
    const auto& sceneLayer = dump["stage"]["children"][0];
    EXPECT_EQ(sceneLayer["children"][0]["name"], kSplashScene);
}

TEST(Runner, ScriptDrivesSystemEventsAndDumpsTheTreeOnTime) {
    testing_support::TempDir dir;
    auto script = dir.path() / "script.jsonl", early = dir.path() / "early.json",
         late = dir.path() / "late.json";
    // Each line is one JSON step with its time in milliseconds. The touch at 700 ms is ended at
    // 740 ms, before the suspend, and the two dumps stand on either side of the splash's entry.
    std::ofstream(script) << "{\"at\": 100, \"dumpTree\": \"" << early.string() << "\"}\n"
                          << "{\"at\": 700, \"touch\": {\"phase\": \"began\", \"x\": 40, \"y\": 40}}\n"
                          << "{\"at\": 740, \"touch\": {\"phase\": \"ended\", \"x\": 40, \"y\": 40}}\n"
                          << "{\"at\": 800, \"system\": \"suspend\"}\n"
                          << "{\"at\": 900, \"system\": \"resume\"}\n"
                          << "{\"at\": 1000, \"dumpTree\": \"" << late.string() << "\"}\n";
    // The data folder is kept apart from the script and the dumps, so the files looked for at the
    // end can only be the app's own.
    auto data = dir.path() / "data";
    auto [code, out] = runGame("--headless --script " + script.string() + " --data-dir " + data.string());
    ASSERT_EQ(code, 0) << out;
    auto read = [](const std::filesystem::path& f) {
        std::ifstream in(f);
        return nlohmann::json::parse(in, nullptr, false);
    };
    // The simulator takes the Android start path: no scene at 100 ms, the splash by 1000 ms.
    EXPECT_EQ(read(early)["currentScene"], "");
    EXPECT_EQ(read(late)["currentScene"], kSplashScene);
    // Suspending saved the player's files.
    EXPECT_TRUE(std::filesystem::exists(data / "documents/data.json"));
    EXPECT_TRUE(std::filesystem::exists(data / "application-support/state.json"));
}

TEST(Runner, BadScriptLineIsOneErrorNamingTheLine) {
    testing_support::TempDir dir;
    auto script = dir.path() / "script.jsonl";
    std::ofstream(script) << "{\"at\": 100, \"system\": \"suspend\"}\n{\"at\": 200, \"touch\": {\"x\": 1}}\n";
    auto [code, out] = runGame("--headless --script " + script.string());
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find("script line 2"), std::string::npos) << out;
}

}  // namespace
