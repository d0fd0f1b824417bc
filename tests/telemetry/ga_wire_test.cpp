// A measurement client on the real HTTP transport, sending to a server on 127.0.0.1: the screen
// name each hit carries, and the offline queue while the server is down, then slow, then
// failing the resends, with several deliveries overlapping. The frame clock stands still, so no
// hit times out: every resend here is one that a delivery pulled.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "engine/net/curl_transport.hpp"
#include "support/local_http_server.hpp"
#include "telemetry/ga_test_bed.hpp"

namespace {

using telemetry_test::field;
using Answer = testing_support::LocalHttpServer::Answer;

class GaWire : public ::testing::Test {
  protected:
    GaWire() {
        http = std::make_unique<engine::HttpClient>(fixture.engine().frameSteps(), fixture.engine().log(),
                                                    std::make_unique<engine::CurlTransport>());
        ga = std::make_unique<telemetry::GaClient>(telemetry::GaServices{.engine = fixture.engine(),
                                                                         .http = *http,
                                                                         .storage = fixture.storage(),
                                                                         .logger = logger,
                                                                         .print = {},
                                                                         .openWebView = {},
                                                                         .hourOfDay = [] { return 9; }},
                                                   telemetry_test::phone(), server.baseUrl() + "/collect");
        auto refused = ga->init({{"testTrackingID", "UA-TEST-1"}, {"isLive", false}, {"clientID", "c1"}});
        EXPECT_FALSE(refused) << *refused;
    }
    ~GaWire() override {
        ga.reset();
        http.reset();
    }

    void hit(const std::string& label) { ga->event("c", "a", label); }
    // Frames in real time until no request is under way.
    void settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            fixture.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (http->pendingCount() > 0 && std::chrono::steady_clock::now() < end);
        ASSERT_EQ(http->pendingCount(), 0u);
    }
    // How many requests of each hit reached the server.
    std::map<std::string, int> reached() const {
        std::map<std::string, int> out;
        for (const auto& r : server.requests()) ++out[field(r.body, "el")];
        return out;
    }

    testing_support::LocalHttpServer server;
    testing_support::EngineFixture fixture;
    foundation::Logger logger{[](const std::string&) {}};
    std::unique_ptr<engine::HttpClient> http;
    std::unique_ptr<telemetry::GaClient> ga;
};

TEST_F(GaWire, AHitsOwnScreenNameWinsOverTheCurrentOne) {
    server.route("POST", "/collect", {.status = 200});
    ga->enterScene("MenuScene");
    ga->event("c", "a", "own", nullptr, {{"cd", "ChooserScene"}});
    ga->event("c", "a", "later");
    settle();
    std::map<std::string, std::string> screens;
    for (const auto& r : server.requests())
        screens[field(r.body, "t") + " " + field(r.body, "el")] = field(r.body, "cd");
    EXPECT_EQ(screens, (std::map<std::string, std::string>{{"screenview ", "MenuScene"},
                                                           {"event own", "ChooserScene"},
                                                           {"event later", "MenuScene"}}));
}

TEST_F(GaWire, ASlowServerAfterAnOutageAcceptsEachWaitingHitOnce) {
    server.refuse(true);
    for (int i = 1; i <= 6; ++i) hit("h" + std::to_string(i));
    settle();
    ASSERT_EQ(ga->queue().offlineCount(), 6u);

    server.refuse(false);
    server.route("POST", "/collect", {.status = 200, .delayMs = 400});
    // Three deliveries at once, each pulling a waiting hit while the others are still answered.
    for (int i = 1; i <= 3; ++i) hit("f" + std::to_string(i));
    settle();

    const auto got = reached();
    int accepted = 0;
    for (const auto& [label, n] : got) {
        EXPECT_EQ(n, 1) << label << " accepted more than once";
        accepted += n;
    }
    EXPECT_EQ(got.size(), 9u) << "every hit made arrives";
    EXPECT_EQ(ga->queue().offlineCount(), 0u);
    // Made 9; sent 6 refused + 9 accepted; accepted 9.
    RecordProperty("hits_made", 9);
    RecordProperty("sends", 6 + accepted);
    RecordProperty("accepted", accepted);
}

TEST_F(GaWire, ResendsThatKeepFailingGoOutAtMostFiveTimesInAll) {
    server.route("POST", "/collect", {.delayMs = 100, .drop = true});
    for (int i = 1; i <= 6; ++i) hit("h" + std::to_string(i));
    settle();
    ASSERT_EQ(ga->queue().offlineCount(), 6u);

    // Each round: three fresh hits answered, and every resend they pull dropped after a while.
    const Answer ok{.status = 200, .delayMs = 100}, slowDrop{.delayMs = 400, .drop = true};
    for (int round = 0; round < 6; ++round) {
        server.routeSequence("POST", "/collect", {ok, ok, ok, slowDrop});
        for (int i = 1; i <= 3; ++i) hit("r" + std::to_string(round) + "f" + std::to_string(i));
        settle();
    }
    const auto got = reached();
    for (int i = 1; i <= 6; ++i) {
        const std::string label = "h" + std::to_string(i);
        const int sends = got.contains(label) ? got.at(label) : 0;
        EXPECT_LE(sends, 5) << label;
        EXPECT_GE(sends, 2) << label << " was resent";
    }
    // The first three were sent once and resent four times, then dropped.
    for (const char* label : {"h1", "h2", "h3"}) EXPECT_EQ(got.at(label), 5) << label;
    EXPECT_EQ(ga->queue().offlineCount(), 3u);
}

}  // namespace
