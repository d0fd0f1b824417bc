// The whole app's analytics and counters on the wire: every endpoint of the test settings points
// at a local HTTP server, and the tests read what reached it. The app runs on the manual clock;
// between frames the tests give the real sockets a moment, so nothing here waits on time it
// cannot see.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "engine/net/url.hpp"
#include "engine/scene/scene_manager.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/persistence/user_data.hpp"
#include "game/scratch/scratch_engine.hpp"
#include "support/app_harness.hpp"
#include "support/local_http_server.hpp"

namespace {

using testing_support::AppHarness;
using testing_support::LocalHttpServer;
using Answer = LocalHttpServer::Answer;
namespace fs = std::filesystem;

// The game's resource tree with tests/data/telemetry/settings.json, its endpoints at the server,
// in place of the shipped settings; change edits the settings first.
class TelemetryTree {
  public:
    explicit TelemetryTree(const LocalHttpServer& server,
                           const std::function<void(nlohmann::json&)>& change = {}) {
        // A copy, not links: the storage refuses links that lead out of the resource folder.
        const fs::path res = SCRATCH_RESOURCE_DIR;
        const auto how = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        std::error_code linked;
        fs::copy(res, root(), how | fs::copy_options::create_hard_links, linked);
        if (linked) fs::copy(res, root(), how);
        fs::remove(root() / "Classes/Config/settings.json");
        std::ifstream in(fs::path(SCRATCH_TEST_DATA) / "telemetry/settings.json");
        std::string text{std::istreambuf_iterator<char>(in), {}};
        const std::string port = std::to_string(server.port());
        for (size_t at = text.find("{port}"); at != std::string::npos; at = text.find("{port}"))
            text.replace(at, 6, port);
        auto settings = nlohmann::json::parse(text);
        if (change) change(settings);
        std::ofstream(root() / "Classes/Config/settings.json") << settings.dump(2);
    }
    fs::path root() const { return m_dir.path(); }

  private:
    testing_support::TempDir m_dir;
};

// The value of key in a form body, "" when absent.
std::string field(const std::string& body, const std::string& key) {
    const std::string from = "&" + body;
    const size_t at = from.find("&" + key + "=");
    if (at == std::string::npos) return "";
    const size_t start = at + key.size() + 2;
    return from.substr(start, from.find('&', start) - start);
}

class TelemetryTest : public ::testing::Test {
  protected:
    TelemetryTest() {
        server.route("POST", "/collect", {.status = 200});
        server.route("POST", "/ez", {.status = 200, .body = R"({"status":200,"msg":"ok"})"});
    }

    app::GameApp* launch(const TelemetryTree& tree, const char* device = "google-phone") {
        return harness.launch({.device = device, .resources = tree.root()});
    }
    // Runs frames until pred holds or two seconds of real time have passed.
    bool pumpUntil(const std::function<bool()>& pred) {
        auto& g = harness.game();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // At least one frame: what was just asked for starts in the next one.
        do {
            if (std::chrono::steady_clock::now() > end) return false;
            g.advance(g.engine().frameMs());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (!pred());
        return true;
    }
    // The same with the clock held still: the frames only deliver what the sockets bring.
    bool waitInPlace(const std::function<bool()>& pred) {
        auto& g = harness.game();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            if (std::chrono::steady_clock::now() > end) return false;
            g.engine().frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (!pred());
        return true;
    }
    // Runs frames, the clock held still, until the app has no request under way.
    bool settle() {
        return waitInPlace([this] { return harness.game().http().pendingCount() == 0; });
    }
    std::vector<LocalHttpServer::Logged> hits() const {
        std::vector<LocalHttpServer::Logged> out;
        for (auto& r : server.requests())
            if (r.target.starts_with("/collect")) out.push_back(r);
        return out;
    }
    // "tid ec/ea/el" of each hit after the first `from`.
    std::vector<std::string> summary(size_t from = 0) const {
        std::vector<std::string> out;
        const auto all = hits();
        for (size_t i = from; i < all.size(); ++i) {
            const auto& b = all[i].body;
            out.push_back(field(b, "tid") + " " + field(b, "t") + " " + field(b, "ec") + "/" +
                          field(b, "ea") + "/" + field(b, "el") +
                          (field(b, "ev").empty() ? "" : "/" + field(b, "ev")));
        }
        return out;
    }
    telemetry::Analytics& analytics() { return *harness.game().services().telemetry.analytics; }

    LocalHttpServer server;
    AppHarness harness;
};

const std::function<void(nlohmann::json&)> kAppOnly = [](nlohmann::json& s) {
    s["analytics"]["ga_crosspromo"]["active"] = false;
};

TEST_F(TelemetryTest, EventAndScreenViewGoOutAsExactFormBodiesWithoutTheirFragment) {
    TelemetryTree tree(server);
    auto* g = launch(tree);
    ASSERT_TRUE(g);
    ASSERT_TRUE(settle());
    const size_t before = hits().size();
    analytics().event("Scratch", "Level 1", "a&b=c d/\xC3\xA9");
    ASSERT_TRUE(settle());
    analytics().scene("Classes.Scenes.MenuScene");
    ASSERT_TRUE(settle());
    const auto all = hits();
    ASSERT_EQ(all.size(), before + 3) << "the event to both trackers, the screen view to the app's";
    const std::string defaults =
        "tid=UA-TEST-APP&v=1&cid=" + engine::urlEscape(g->ctx().userData->uuid) +
        "&an=Mottlebay%20Scratch&aid=com.Tarnwhistle.Mottlebay&av=1.0&sr=1080x1920&vp=569x320"
        "&ul=en&aip=1&";
    const std::string promo = std::regex_replace(defaults, std::regex("UA-TEST-APP"), "UA-TEST-PROMO");
    // The two trackers' copies travel side by side and may arrive in either order.
    std::vector<std::string> event = {all[before].body, all[before + 1].body};
    std::sort(event.begin(), event.end());
    EXPECT_EQ(event[0], defaults + "t=event&ec=Scratch&ea=Level%201&el=a%26b%3Dc%20d%2F%C3%A9&");
    EXPECT_EQ(event[1], promo + "t=event&ec=Scratch&ea=Level%201&el=a%26b%3Dc%20d%2F%C3%A9&");
    EXPECT_EQ(all[before + 2].body, defaults + "t=screenview&cd=Classes.Scenes.MenuScene&");
    for (const auto& hit : all) {
        EXPECT_EQ(hit.target, "/collect") << "no fragment, no query on the wire";
        EXPECT_EQ(hit.header("Content-Type"), "application/x-www-form-urlencoded");
    }
}

TEST_F(TelemetryTest, TheTrackingIdFollowsLiveAndTheRunEnvironment) {
    struct Case {
        bool live;
        const char* device;
        const char* tid;
    };
    const Case cases[] = {
        {false, "google-phone", "UA-TEST-APP"},
        {true, "google-phone", "UA-PROD-APP"},
        {false, "simulator", "UA-TEST-APP"},
        {true, "simulator", "UA-TEST-APP"},
    };
    for (const auto& c : cases) {
        TelemetryTree tree(server, [&](nlohmann::json& s) {
            kAppOnly(s);
            s["analytics"]["ga_app"]["isLive"] = c.live;
        });
        const size_t before = hits().size();
        ASSERT_TRUE(launch(tree, c.device));
        ASSERT_TRUE(settle());
        const auto all = hits();
        ASSERT_GT(all.size(), before);
        for (size_t i = before; i < all.size(); ++i)
            EXPECT_EQ(field(all[i].body, "tid"), c.tid) << c.device << c.live;
        harness.quit();
    }
}

TEST_F(TelemetryTest, SessionHitsMarkEachPeriodOfUse) {
    TelemetryTree tree(server);
    auto* g = launch(tree);
    ASSERT_TRUE(g);
    ASSERT_TRUE(settle());
    // Each tracker's Session reaches every client built so far; then each client starts its period.
    // The hits travel side by side, so the server sees them in any order.
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    const auto launchHits = sorted(summary());
    ASSERT_EQ(launchHits.size(), 5u);
    const std::string hour = launchHits[2].substr(launchHits[2].rfind('/') + 1);
    EXPECT_TRUE(std::regex_match(hour, std::regex("[0-2][0-9]"))) << hour;
    const std::string session = "event Session/com.Tarnwhistle.Mottlebay/com.Tarnwhistle.Mottlebay";
    const std::string start = "event Sessions/Session%20control/start/" + hour;
    EXPECT_EQ(launchHits, (std::vector<std::string>{"UA-TEST-APP " + session, "UA-TEST-APP " + session,
                                                    "UA-TEST-APP " + start, "UA-TEST-PROMO " + session,
                                                    "UA-TEST-PROMO " + start}));
    g->advance(5500);
    // The menu has appeared by now and sent its screen view; the period's hits come after it.
    ASSERT_TRUE(settle());
    const size_t atSuspend = hits().size();
    g->engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationSuspend});
    ASSERT_TRUE(settle());
    EXPECT_EQ(sorted(summary(atSuspend)),
              (std::vector<std::string>{"UA-TEST-APP event Sessions/Session%20control/end/5",
                                        "UA-TEST-PROMO event Sessions/Session%20control/end/5"}));
    const size_t atResume = hits().size();
    g->engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationResume});
    ASSERT_TRUE(settle());
    EXPECT_EQ(sorted(summary(atResume)),
              (std::vector<std::string>{"UA-TEST-APP " + start, "UA-TEST-PROMO " + start}));
    for (const auto& h : hits()) {
        if (field(h.body, "ec") == "Sessions") {
            EXPECT_EQ(field(h.body, "sc"), field(h.body, "el"));
        }
    }
}

TEST_F(TelemetryTest, HitsFailedWhileRefusedComeBackOneAfterEachAnswerWithTheirAge) {
    TelemetryTree tree(server, kAppOnly);
    auto* g = launch(tree);
    ASSERT_TRUE(g);
    ASSERT_TRUE(settle());
    server.refuse(true);
    for (int i = 1; i <= 3; ++i) {
        analytics().event("c", "a", "h" + std::to_string(i));
        ASSERT_TRUE(settle());
        g->advance(1000);
    }
    auto* ga = analytics().client("ga_app");
    ASSERT_TRUE(ga);
    EXPECT_EQ(ga->queue().offlineCount(), 3u);
    // Back, and answering with an error status: an answer is an answer.
    server.route("POST", "/collect", {.status = 500});
    server.refuse(false);
    const size_t before = hits().size();
    analytics().event("c", "a", "h4");
    ASSERT_TRUE(waitInPlace([&] { return hits().size() == before + 4 && g->http().pendingCount() == 0; }));
    g->advance(500);
    ASSERT_TRUE(settle());
    const auto all = hits();
    ASSERT_EQ(all.size(), before + 4) << "each answer pulls exactly one, until none waits";
    std::vector<std::string> order;
    std::vector<int> ages;
    for (size_t i = before; i < all.size(); ++i) {
        order.push_back(field(all[i].body, "el"));
        const std::string qt = field(all[i].body, "qt");
        ages.push_back(qt.empty() ? -1 : std::stoi(qt));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"h4", "h1", "h2", "h3"}));
    EXPECT_EQ(ages[0], -1);
    EXPECT_GT(ages[1], ages[2]);
    EXPECT_GT(ages[2], ages[3]);
    EXPECT_GE(ages[3], 990);
    EXPECT_EQ(ga->queue().offlineCount(), 0u);
}

TEST_F(TelemetryTest, AHitWhoseRequestsAlwaysFailIsSentFiveTimes) {
    TelemetryTree tree(server, kAppOnly);
    auto* g = launch(tree);
    ASSERT_TRUE(g);
    ASSERT_TRUE(settle());
    // The doomed hit's connections are dropped; every other hit is answered.
    const Answer drop{.drop = true}, ok{.status = 200};
    server.routeSequence("POST", "/collect", {drop, ok, drop, ok, drop, ok, drop, ok, drop, ok});
    analytics().event("c", "a", "doomed");
    ASSERT_TRUE(settle());
    for (int i = 0; i < 5; ++i) {
        analytics().event("c", "a", "ok" + std::to_string(i));
        ASSERT_TRUE(settle());
    }
    size_t doomed = 0;
    for (const auto& h : hits()) doomed += field(h.body, "el") == "doomed";
    EXPECT_EQ(doomed, 5u);
    EXPECT_EQ(analytics().client("ga_app")->queue().offlineCount(), 0u);
}

TEST_F(TelemetryTest, AStalledHitIsResentAfterTenSecondsNotBefore) {
    TelemetryTree tree(server, kAppOnly);
    auto* g = launch(tree);
    ASSERT_TRUE(g);
    ASSERT_TRUE(settle());
    server.routeSequence("POST", "/collect", {Answer{.stall = true}, Answer{.status = 200}});
    analytics().event("c", "a", "stalled");
    const double sentAt = g->engine().clock().nowMs();
    auto count = [&] {
        size_t n = 0;
        for (const auto& h : hits()) n += field(h.body, "el") == "stalled";
        return n;
    };
    ASSERT_TRUE(waitInPlace([&] { return count() == 1; })) << "the server holds it before the next comes";
    // Another hit delivered while the stalled one is not older than 10 s pulls nothing; the clock
    // stands still while its answer comes.
    for (double age : {5000.0, 9900.0}) {
        g->advance(sentAt + age - g->engine().clock().nowMs());
        analytics().event("c", "a", "at" + std::to_string(static_cast<int>(age)));
        ASSERT_TRUE(waitInPlace([&] { return g->http().pendingCount() == 1; })) << age;
        EXPECT_EQ(count(), 1u) << "not resent at " << age;
    }
    g->advance(sentAt + 10'100 - g->engine().clock().nowMs());
    analytics().event("c", "a", "later");
    ASSERT_TRUE(pumpUntil([&] { return count() == 2; }));
    EXPECT_GE(std::stoi(field(hits().back().body, "qt")), 10'000);
}

TEST_F(TelemetryTest, AnAppleDeviceWaitsForTheWebViewsUserAgentAndSendsItOnce) {
    TelemetryTree tree(server, kAppOnly);
    auto* g = launch(tree, "iphone");
    ASSERT_TRUE(g);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(pumpUntil([&] { return hits().size() >= 2; }));
    ASSERT_TRUE(settle());
    const std::string agent = g->ctx().device.profile.userAgent;
    ASSERT_FALSE(agent.empty());
    for (const auto& h : hits()) EXPECT_EQ(field(h.body, "ua"), engine::urlEscape(agent));
}

TEST_F(TelemetryTest, CountsSessionsAndNewUsersAndMarksTheNewUserOnlyOnceDelivered) {
    TelemetryTree tree(server);
    // The counts of one launch travel side by side: each launch's are compared sorted.
    size_t seen = 0;
    auto counts = [&] {
        std::vector<std::string> out;
        const auto all = server.requests();
        for (; seen < all.size(); ++seen)
            if (all[seen].target.starts_with("/ez")) out.push_back(all[seen].method + " " + all[seen].target);
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::string sessions = "POST /ez?ezkey=TEST-EZ-KEY&stat=amazon+-+Sessions&count=1";
    const std::string newUsers = "POST /ez?ezkey=TEST-EZ-KEY&stat=amazon+-+New+users&count=1";
    // A count answered with an error leaves the mark unset: the next launch counts the new
    // user again, and only a delivered count sets it.
    server.route("POST", "/ez", {.status = 503});
    ASSERT_TRUE(launch(tree, "simulator"));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(harness.game().ctx().state->has("stathat_new_user_reported"));
    harness.quit();
    EXPECT_EQ(counts(), (std::vector<std::string>{newUsers, sessions}));
    server.route("POST", "/ez", {.status = 200, .body = R"({"status":200,"msg":"ok"})"});
    ASSERT_TRUE(launch(tree, "simulator"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(harness.game().ctx().state->get("stathat_new_user_reported"), true);
    harness.quit();
    EXPECT_EQ(counts(), (std::vector<std::string>{newUsers, sessions}));
    ASSERT_TRUE(launch(tree, "iphone"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(counts(),
              (std::vector<std::string>{"POST /ez?ezkey=TEST-EZ-KEY&stat=apple+-+Sessions&count=1"}));
    EXPECT_TRUE(harness.linesWith("TEST-EZ-KEY").empty()) << "the key is never printed";
}

TEST_F(TelemetryTest, TheAnalyticsLogHasEveryFacadeCallAsAJsonLine) {
    TelemetryTree tree(server, kAppOnly);
    const fs::path log = tree.root() / "out/analytics.jsonl";
    ASSERT_TRUE(harness.launch({.device = "google-phone", .resources = tree.root(), .analyticsLog = log}));
    ASSERT_TRUE(settle());
    analytics().event("Scratch", "Completed");
    analytics().event("AdsHouse", "1x1", "com.other", "ga_crosspromo", 2);  // a tracker that is off
    analytics().scene("Classes.Scenes.MenuScene");
    harness.quit();
    std::ifstream in(log);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    EXPECT_EQ(lines, (std::vector<nlohmann::json>{
                         {{"call", "event"},
                          {"category", "Scratch"},
                          {"action", "Completed"},
                          {"label", nullptr},
                          {"tracker", "ga_app"},
                          {"value", nullptr}},
                         {{"call", "event"},
                          {"category", "AdsHouse"},
                          {"action", "1x1"},
                          {"label", "com.other"},
                          {"tracker", "ga_crosspromo"},
                          {"value", 2.0}},
                         {{"call", "scene"}, {"name", "Classes.Scenes.MenuScene"}, {"tracker", "ga_app"}},
                     }));
}

// A scripted run of the whole app as it stands (launch, the splash, the game screen on the
// first pack scratched to completion, back to the splash as home, a suspend and a resume, the
// exit) and everything it sent, in the order each request was started.
TEST_F(TelemetryTest, AScriptedRunSendsTheseHitsAndCounts) {
    TelemetryTree tree(server);
    const fs::path script = tree.root() / "run.jsonl";
    {
        std::ofstream out(script);
        out << nlohmann::json{{"at", 1000},
                              {"goto", {{"scene", "Classes.Scenes.GameScene"}, {"scratchId", 1}}}}
            << "\n";
        // A tap on each of the 75 cells of the grid's first rows completes the picture; the top
        // row is tapped above the game screen's buttons.
        for (int i = 0; i < 75; ++i) {
            const double x = (i % 10 + 0.5) * 569 / 10, y = i < 10 ? 2 : (i / 10 + 0.5) * 320 / 10;
            for (const char* phase : {"began", "ended"})
                out << nlohmann::json{{"at", 1200 + 20 * i + (phase[0] == 'e' ? 10 : 0)},
                                      {"touch", {{"phase", phase}, {"x", x}, {"y", y}}}}
                    << "\n";
        }
        out << nlohmann::json{{"at", 5000}, {"goto", {{"scene", "Classes.Scenes.splash"}}}} << "\n"
            << nlohmann::json{{"at", 6000}, {"system", "suspend"}} << "\n"
            << nlohmann::json{{"at", 7000}, {"system", "resume"}} << "\n";
    }
    auto* g = harness.launch({.resources = tree.root(), .script = script});
    ASSERT_TRUE(g);
    std::vector<std::string> sent;
    size_t seen = 0;
    auto collect = [&] {
        const auto all = server.requests();
        std::vector<std::string> batch;
        for (; seen < all.size(); ++seen) {
            const auto& r = all[seen];
            const std::string what = field(r.body, "t") == "screenview"
                                         ? field(r.body, "cd")
                                         : field(r.body, "ec") + "/" + field(r.body, "ea") + "/" +
                                               field(r.body, "el") + "/" + field(r.body, "ev");
            batch.push_back(r.target.starts_with("/collect")
                                ? field(r.body, "tid") + " " + field(r.body, "t") + " " + what
                                : r.method + " " + r.target);
        }
        // Requests started in one frame travel side by side: sorted within the batch.
        std::sort(batch.begin(), batch.end());
        sent.insert(sent.end(), batch.begin(), batch.end());
    };
    for (double until : {500.0, 1100.0, 3000.0, 5100.0, 6100.0, 7100.0, 8000.0}) {
        ASSERT_TRUE(
            pumpUntil([&] { return g->engine().clock().nowMs() >= until && g->http().pendingCount() == 0; }));
        collect();
        if (until == 3000.0) {
            ASSERT_TRUE(g->services().game.scratchEngine);
            EXPECT_TRUE(g->services().game.scratchEngine->manager().completed());
        }
    }
    EXPECT_EQ(g->engine().scenes().getSceneName("current"), "Classes.Scenes.splash");
    harness.quit();
    collect();
    std::string hour;
    for (const auto& h : hits())
        if (hour.empty() && field(h.body, "el") == "start") hour = field(h.body, "ev");
    const std::string session = "event Session/com.Tarnwhistle.Mottlebay/com.Tarnwhistle.Mottlebay/";
    const std::string start = "event Sessions/Session%20control/start/" + hour;
    const std::string end = "event Sessions/Session%20control/end/";
    std::string list;
    for (const auto& line : sent) list += "  " + line + "\n";
    // The period began in the first frame and the suspend came at 6 s: it lasted 5 whole seconds.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "POST /ez?ezkey=TEST-EZ-KEY&stat=amazon+-+New+users&count=1",
                        "POST /ez?ezkey=TEST-EZ-KEY&stat=amazon+-+Sessions&count=1",
                        "UA-TEST-APP " + session,
                        "UA-TEST-APP " + session,
                        "UA-TEST-APP " + start,
                        "UA-TEST-PROMO " + session,
                        "UA-TEST-PROMO " + start,
                        "UA-TEST-APP event Game/Level%201/com.Tarnwhistle.Mottlebay/",
                        "UA-TEST-APP screenview Classes.Scenes.GameScene",
                        "UA-TEST-PROMO event Game/Level%201/com.Tarnwhistle.Mottlebay/",
                        "UA-TEST-APP event Scratch/Completed/com.Tarnwhistle.Mottlebay/",
                        "UA-TEST-PROMO event Scratch/Completed/com.Tarnwhistle.Mottlebay/",
                        "UA-TEST-APP " + end + "5",
                        "UA-TEST-PROMO " + end + "5",
                        "UA-TEST-APP " + start,
                        "UA-TEST-PROMO " + start,
                    }))
        << list;
}

}  // namespace
