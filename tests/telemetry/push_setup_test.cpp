// The push-notification set-up against a recording SDK: which devices start the service and in
// what order the calls go, the tag set, how a notification's data is read, and that the handler
// the SDK keeps reaches nobody once the set-up has gone.
#include "telemetry/push_setup.hpp"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "foundation/startup/stand_ins.hpp"
#include "support/engine_fixture.hpp"

namespace {

using nlohmann::json;
using telemetry::PushSetup;

// Every call as one line of text; the handler is kept for the test to call.
struct RecordingSdk final : telemetry::PushSdk {
    // Keeps the handler beyond the call, as the set-up must expect of an SDK; a test can then
    // deliver a notification at a moment of its choosing, even after the set-up is destroyed.
    void init(const std::string& appId, const std::string& projectNumber, telemetry::PushHandler h) override {
        calls.push_back("Init " + appId + " " + projectNumber);
        handler = std::move(h);
    }
    void setLogLevel(int a, int b) override {
        calls.push_back("SetLogLevel " + std::to_string(a) + " " + std::to_string(b));
    }
    // The call list gets the bare name and the tags are kept apart, so tests of the call order do
    // not depend on the tag set. A later call replaces the tags of an earlier one.
    void sendTags(const json& tags) override {
        calls.push_back("SendTags");
        sent = tags;
    }
    void sendTag(const std::string& key, const std::string& value) override {
        calls.push_back("sendTag " + key + " " + value);
    }
    std::vector<std::string> calls;
    telemetry::PushHandler handler;
    json sent;
};

// The amazon id is a number, to be refused as no text, and "win" has no entry at all. The tag age
// is a number too, which shows that configured tags keep their type while the device's own go out
// as text.
const json kConfig = {{"app_id", {{"google", "G-ID"}, {"apple", "A-ID"}, {"amazon", 7}}},
                      {"google_project_number", "12345"},
                      {"tags", {{"game", "scratch"}, {"age", 3}}}};

// load() has to come before make(), which dereferences the configuration and state that load()
// builds. The SDK, the analytics and the device live for the whole test, so their contents carry
// over from one set-up to the next unless cleared.
class PushSetupTest : public ::testing::Test {
  protected:
    // The resource tree holds the configuration (when given) and nothing else.
    void load(const json& config = kConfig) {
        std::filesystem::create_directories(resources.path() / "configuration");
        // A null config writes no file, which is the missing-file case. Otherwise the temporary
        // stream closes at the end of the statement, so the file is complete before the engine
        // below starts on the folder.
        if (!config.is_null())
            std::ofstream(resources.path() / "configuration/onesignalConfig.json") << config.dump();
        // Both were built on the old engine's storage, and the state on its listeners too, so they
        // go before the fixture is replaced.
        state.reset();
        configuration.reset();
        fixture = std::make_unique<testing_support::EngineFixture>(
            engine::EngineConfig{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false},
            resources.path());
        configuration = std::make_unique<foundation::Configuration>(fixture->storage(), logger);
        state = std::make_unique<foundation::StateStore>(fixture->engine().systemListeners(),
                                                         fixture->storage(), logger, rng);
        // Drops what loading logged; said() then answers for the set-up alone.
        lines.clear();
    }
    std::unique_ptr<PushSetup> make() {
        return std::make_unique<PushSetup>(telemetry::PushSetupParts{.configuration = *configuration,
                                                                     .state = *state,
                                                                     .device = device,
                                                                     .pkg = pkg,
                                                                     .logger = logger,
                                                                     .analytics = &analytics,
                                                                     .sdk = sdk});
    }
    // Looks for a part of a line, in any line since the last clear.
    bool said(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // The locale is in capitals while the tags are expected in lower case: "PT-BR" gives the
    // country "br" and "PT" the language "pt".
    static foundation::DeviceInfo androidPhone() {
        foundation::DeviceInfo d;
        d.platform = "google";
        d.onGoogle = d.onAndroid = true;
        d.localeLanguage = "PT";
        d.localeLanguageAndCountry = "PT-BR";
        return d;
    }

    // Members are destroyed from the last to the first, so state and configuration go before the
    // engine fixture, and the folder is removed after all of them. The logger likewise comes after
    // the lines it writes to.
    testing_support::TempDir resources;
    std::unique_ptr<testing_support::EngineFixture> fixture;
    std::vector<std::string> lines;
    foundation::Logger logger{[this](const std::string& line) { lines.push_back(line); }};
    engine::Rng rng{3};
    std::unique_ptr<foundation::Configuration> configuration;
    std::unique_ptr<foundation::StateStore> state;
    foundation::DeviceInfo device = androidPhone();
    json pkg = "com.me.self";
    foundation::StandInAnalytics analytics{logger};
    RecordingSdk sdk;
};

// The cases fix the order of the checks. The id comes first: without a usable one even a debug run
// makes no call. Then debug raises the log level, and after that a device that is not Android
// stops, so "apple, debug" has the single call SetLogLevel 4 4.
TEST_F(PushSetupTest, OnlyAnAndroidDeviceWithAnAppIdStartsTheService) {
    struct Case {
        const char* what;
        json config;
        json platform;
        bool android, debug;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"android", kConfig, "google", true, false, {"Init G-ID 12345", "SetLogLevel 0 0", "SendTags"}},
        {"android, debug",
         kConfig,
         "google",
         true,
         true,
         {"SetLogLevel 4 4", "Init G-ID 12345", "SetLogLevel 0 0", "SendTags"}},
        {"apple, debug", kConfig, "apple", false, true, {"SetLogLevel 4 4"}},
        {"apple", kConfig, "apple", false, false, {}},
        {"no id for the platform", kConfig, "win", true, true, {}},
        {"an id that is no text", kConfig, "amazon", true, false, {}},
        {"no configuration file", nullptr, "google", true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case without a configuration writes nothing, so the file of the case before it would
        // still be found.
        std::filesystem::remove_all(resources.path() / "configuration");
        load(c.config);
        sdk.calls.clear();
        device.platform = c.platform;
        device.onAndroid = c.android;
        device.debugEnabled = c.debug;
        make()->init();
        EXPECT_EQ(sdk.calls, c.calls);
        // A full start makes three calls, or four in debug. Fewer means the service was not
        // started, and the same line is expected whether the id, the file or Android was lacking.
        EXPECT_EQ(said("onesignal config not found. Not being initialized."), c.calls.size() < 3);
        if (c.config.is_null()) {
            EXPECT_TRUE(said("File onesignal.json doesn't exist"));
        }
    }
}

TEST_F(PushSetupTest, TheTagSetDescribesTheDeviceAndThePlayer) {
    load();
    device.onTablet = true;
    state->set("numLaunch", 3);
    make()->init();
    // A value not in the state goes out as the text "nil", as hasRated does here, and numLaunch 3
    // becomes sessions "3". The whole object is compared, so an extra tag fails too.
    EXPECT_EQ(sdk.sent, json({{"game", "scratch"},
                              {"age", 3},
                              {"packageName", "com.me.self"},
                              {"country", "br"},
                              {"language", "pt"},
                              {"platform", "google"},
                              {"onTablet", "true"},
                              {"hasRated", "nil"},
                              {"sessions", "3"}}));
    EXPECT_TRUE(said("onesignal app id: G-ID"));
    EXPECT_TRUE(said("onesignal google_project_number: 12345"));

    // Once marked, only what changes from start to start goes; debug runs say so.
    state->set("onesignal_has_added_tags", true);
    // A stored false is sent as "false", which keeps "not rated" apart from the "nil" of a value
    // that was not set.
    state->set("hasRatedGame", false);
    device.debugEnabled = true;
    make()->init();
    // Unlike the other tags made by the set-up, debug is a boolean and not text.
    EXPECT_EQ(sdk.sent, json({{"hasRated", "false"}, {"sessions", "3"}, {"debug", true}}));
}

// One set-up serves all cases, and init is not called: reading a notification does not need the
// service to be started.
TEST_F(PushSetupTest, TheFirstKindSetInANotificationDecides) {
    load();
    auto push = make();
    struct Case {
        json data;
        const char* line;  // null: no kind line
        bool event;
    };
    // With newLevels present playGame is passed over and no kind is logged. A kind need not be the
    // boolean true, as newGame "x" shows, but one that is false is skipped: playGame false leaves
    // the choice to badgeAchievement. The reminder sends its event when it decides, not when
    // playGame is there as well.
    const Case cases[] = {
        {nullptr, nullptr, false},
        {{{"newLevels", true}, {"playGame", true}}, nullptr, false},
        {{{"reminderToPlay", 1}, {"playGame", true}}, "Play game notification received", false},
        {{{"newGame", "x"}}, "Play game notification received", false},
        {{{"playGame", false}, {"badgeAchievement", true}}, "Badge achievement notification received", false},
        {{{"levelAchievement", true}}, "Level achievement notification received", false},
        {{{"reminderToPlay", true}}, "Reminder to play notification received", true},
        {{{"actionSelected", "open"}}, "Action button pressed", false},
    };
    const char* kindLines[] = {"Play game", "Badge achievement", "Level achievement", "Reminder to play",
                               "Action button"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.dump());
        // The set-up, the lines and the analytics are shared by the rounds, so the marks of the
        // last one must go first.
        lines.clear();
        analytics.calls.clear();
        push->onNotification("Come back!", c.data, false);
        EXPECT_TRUE(said("Notification received: "));
        EXPECT_TRUE(said("message: Come back!"));
        EXPECT_TRUE(said("isActive: false"));
        int kinds = 0;
        // Adds one for each kind found, so a second kind logged beside the expected one makes the
        // sum 2 and fails. The texts have spaces, so a key such as playGame in a logged line does
        // not count.
        for (const char* k : kindLines) kinds += said(k);
        EXPECT_EQ(kinds, c.line ? 1 : 0);
        if (c.line) {
            EXPECT_TRUE(said(c.line));
        }
        // The label is null because the event is reported without one.
        const std::vector<json> events = {{{"op", "event"},
                                           {"category", "notification"},
                                           {"action", "reminderToPlay"},
                                           {"label", nullptr}}};
        EXPECT_EQ(analytics.calls, c.event ? events : std::vector<json>{});
    }
}

TEST_F(PushSetupTest, TheHandlerTheSdkKeepsReachesNobodyOnceTheSetUpHasGone) {
    load();
    auto push = make();
    push->init();
    ASSERT_TRUE(sdk.handler);
    // Shows first that the stored handler does reach the set-up; without this the silence after
    // the reset would prove nothing.
    sdk.handler("hi", {{"reminderToPlay", true}}, true);
    EXPECT_EQ(analytics.calls.size(), 1u);
    EXPECT_TRUE(said("isActive: true"));
    push.reset();
    lines.clear();
    // The SDK still holds the handler, so it must notice by itself that its set-up is gone. The
    // event count stays at the 1 from before and no line is logged.
    sdk.handler("hi", {{"reminderToPlay", true}}, true);
    EXPECT_EQ(analytics.calls.size(), 1u);
    EXPECT_TRUE(lines.empty());
}

// Tags can be sent without init, since no Init is in the list. Five calls leave four entries: the
// empty key is dropped, while a null value is still sent, as the text "nil".
TEST_F(PushSetupTest, SetTagSendsTheTextFormAndNothingWithoutAKey) {
    load();
    auto push = make();
    push->setTag("", "x");
    push->setTag("level", 3);
    push->setTag("won", true);
    push->setTag("name", "Ada");
    push->setTag("gone", nullptr);
    EXPECT_EQ(sdk.calls, (std::vector<std::string>{"sendTag level 3", "sendTag won true", "sendTag name Ada",
                                                   "sendTag gone nil"}));
}

// Four calls through four different methods leave one line, so the notice is shared by the whole
// object and not given per method. The handler passed to init is not called.
TEST(DecliningPushSdk, SaysOnceThatThereIsNoPushService) {
    std::vector<std::string> lines;
    foundation::Logger logger{[&lines](const std::string& line) { lines.push_back(line); }};
    telemetry::DecliningPushSdk sdk(logger);
    bool called = false;
    sdk.init("id", "1", [&called](const std::string&, const json&, bool) { called = true; });
    sdk.setLogLevel(0, 0);
    sdk.sendTags(json::object());
    sdk.sendTag("k", "v");
    // Ends the test when there is no line, because the next check reads the first one.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no push service on this platform"), std::string::npos) << lines[0];
    EXPECT_FALSE(called);
}

}  // namespace
