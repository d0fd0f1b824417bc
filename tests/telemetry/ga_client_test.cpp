// The measurement client on the scripted transport and the manual clock: what goes on the
// wire, how undelivered hits wait and come back, the period-of-use hits and the user agent.
#include "telemetry/ga_client.hpp"

#include <gtest/gtest.h>

#include "ga_test_bed.hpp"

namespace {

using engine::FakeTransport;
using engine::SystemEvent;
using engine::SystemEventType;
using telemetry_test::field;
using telemetry_test::GaBed;

// What a client from GaBed::ready() without options puts at the start of a hit. Bodies are
// compared as text, so the order of the keys and their escaping count. The closing '&' lets the
// hit's own parameters follow directly.
constexpr const char* kDefaults =
    "tid=UA-TEST-1&v=1&cid=c1&an=Mottlebay%20Scratch&av=1.0&sr=1080x1920&vp=569x320&ul=en&aip=1&";

TEST(GaClient, SendsEventsAndScreenViewsAsFormPostsAfterTheDefaults) {
    GaBed bed;
    auto ga = bed.ready();
    // The label holds the form's own separators and a two-byte UTF-8 letter: '&' goes as %26, '='
    // as %3D, and the letter byte by byte as %C3%A9.
    ga->event("Scratch", "Level 1", "a&b=c d/\xC3\xA9");
    ga->enterScene("Classes.Scenes.MenuScene");
    // An empty action and a false label are not sent; the screen goes with every later hit.
    ga->event("Scratch", "", false, 4);
    bed.frame();
    const auto& sent = bed.fake->requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].url, telemetry_test::kCollect) << "the payload id stays off the wire";
    EXPECT_EQ(sent[0].headers, (engine::HttpHeaders{{"Content-Type", "application/x-www-form-urlencoded"}}));
    EXPECT_EQ(sent[0].body,
              std::string(kDefaults) + "t=event&ec=Scratch&ea=Level%201&el=a%26b%3Dc%20d%2F%C3%A9&");
    EXPECT_EQ(sent[1].body, std::string(kDefaults) + "t=screenview&cd=Classes.Scenes.MenuScene&");
    // The value 4 is sent although the label was false: at this level a value needs no label,
    // unlike in the facade.
    EXPECT_EQ(sent[2].body, std::string(kDefaults) + "t=event&ec=Scratch&ev=4&cd=Classes.Scenes.MenuScene&");
}

TEST(GaClient, EachHitTypeSendsItsOwnParameters) {
    struct Case {
        std::function<void(telemetry::GaClient&)> send;
        std::string own;
    };
    // Times are cut to whole milliseconds, so 1234.9 gives 1234, and text that is no number gives
    // 0. An error counts as fatal for true and for 1, but not for "yes".
    const Case cases[] = {
        {[](auto& ga) { ga.time(1234.9, "load", "menu", "first"); },
         "t=timing&utt=1234&utc=load&utv=menu&utl=first&"},
        {[](auto& ga) { ga.time("abc", "load", "menu"); }, "t=timing&utt=0&utc=load&utv=menu&"},
        {[](auto& ga) { ga.social("net", "page", "like"); }, "t=social&sn=net&st=page&sa=like&"},
        {[](auto& ga) { ga.error("x", true); }, "t=exception&exd=x&exf=1&"},
        {[](auto& ga) { ga.error("x", 1); }, "t=exception&exd=x&exf=1&"},
        {[](auto& ga) { ga.error("x", "yes"); }, "t=exception&exd=x&exf=0&"},
        // extra replaces the hit's own keys and adds its own.
        {[](auto& ga) {
             ga.event("c", "a", "l", nullptr, {{"el", "other"}, {"cd", "Mine"}});
         },
         "t=event&ec=c&ea=a&el=other&cd=Mine&"},
    };
    // A fresh bed per case leaves one request to look at and no current screen to add a cd. No
    // frame is needed: the request reaches the transport during the call, and frames bring the
    // answers.
    for (const auto& c : cases) {
        GaBed bed;
        auto ga = bed.ready();
        c.send(*ga);
        ASSERT_EQ(bed.fake->requests().size(), 1u) << c.own;
        EXPECT_EQ(bed.fake->requests()[0].body, kDefaults + c.own);
    }
}

TEST(GaClient, ChoosesTheTrackingIdByLiveAndEnvironment) {
    struct Case {
        bool live;
        const char* environment;
        const char* tid;
        bool message;
    };
    // The production id takes both a live setting and a real device. A live simulator falls back
    // to the test id and says so in the log.
    const Case cases[] = {
        {false, "device", "UA-TEST-1", false},
        {false, "simulator", "UA-TEST-1", false},
        {true, "device", "UA-PROD-1", false},
        {true, "simulator", "UA-TEST-1", true},
    };
    for (const auto& c : cases) {
        GaBed bed;
        auto device = telemetry_test::phone();
        device.environment = c.environment;
        auto ga = bed.ready({{"isLive", c.live}, {"productionTrackingID", "UA-PROD-1"}}, device);
        EXPECT_EQ(ga->defaultParams()["tid"], c.tid) << c.live << " " << c.environment;
        EXPECT_EQ(bed.linesWith("We are doing it live but simulator still uses test tracking ID"),
                  c.message ? 1u : 0u);
    }
}

TEST(GaClient, RefusesABadConfigurationAndStaysUninitialised) {
    struct Case {
        nlohmann::json options;
        const char* message;
    };
    // An empty test id counts as a missing one, and isLive has to be a real boolean: "yes" is
    // refused like an absent value.
    const Case cases[] = {
        {{{"isLive", false}}, "Google Analytics fatal error. Test tracking ID is required."},
        {{{"testTrackingID", ""}, {"isLive", false}},
         "Google Analytics fatal error. Test tracking ID is required."},
        {{{"testTrackingID", "UA-1"}},
         "Google Analytics fatal error. isLive parameter is required. Set to true or false"},
        {{{"testTrackingID", "UA-1"}, {"isLive", "yes"}},
         "Google Analytics fatal error. isLive parameter is required. Set to true or false"},
        {{{"testTrackingID", "UA-1"}, {"isLive", true}},
         "Google Analytics fatal error. Production tracking ID is required when Live."},
    };
    for (const auto& c : cases) {
        GaBed bed;
        auto ga = bed.make();
        // init() hands back the message of the refusal. The client stays usable but inert, so the
        // event after it reaches no transport.
        EXPECT_EQ(ga->init(c.options), std::optional<std::string>(c.message)) << c.options.dump();
        EXPECT_FALSE(ga->initialised());
        ga->event("c", "a");
        EXPECT_TRUE(bed.fake->requests().empty());
    }
    GaBed bed;
    auto ga = bed.ready();
    // A second init() changes nothing: the tracking id of the first one stays in force.
    EXPECT_EQ(ga->init({{"testTrackingID", "UA-2"}, {"isLive", false}}),
              std::optional<std::string>("Google Analytics should only be initialized once"));
    EXPECT_EQ(ga->defaultParams()["tid"], "UA-TEST-1");
}

TEST(GaClient, DefaultsTakeTheOptionsOverTheDevice) {
    GaBed bed;
    // uid and aid appear just because these options give them; the usual defaults have neither. An
    // additional parameter with a known key replaces the value in its place, as aip does, and a
    // new key such as cd1 goes to the end.
    auto ga = bed.ready({{"protocolVersion", 2},
                         {"userID", "u9"},
                         {"appName", "Other"},
                         {"appID", "com.example"},
                         {"appVersion", "2.5"},
                         {"additionalDefaultParams", {{"aip", 0}, {"cd1", "kids"}}}});
    EXPECT_EQ(
        telemetry::encodeGaParams(ga->defaultParams()),
        "tid=UA-TEST-1&v=2&cid=c1&uid=u9&an=Other&aid=com.example&av=2.5&sr=1080x1920&vp=569x320&ul=en&aip=0&"
        "cd1=kids&");
}

TEST(GaClient, AnyStatusCountsAsDeliveredAndPullsAWaitingHit) {
    // Delivery means that the server answered at all. Even a 500 shows that the network is back,
    // so it releases a waiting hit just as a 200 does.
    for (int status : {200, 204, 301, 404, 500}) {
        GaBed bed;
        auto ga = bed.ready();
        bed.fake->fail("refused");
        ga->event("c", "a", "waiting");
        bed.frame();
        bed.fake->answer(status);
        ga->event("c", "a", "fresh");
        // The first frame brings the answer for "fresh" and sends "waiting" again; the second
        // brings the answer to that resend. The two sends counted are the failed one and this one.
        bed.frame();
        bed.frame();
        EXPECT_EQ(bed.sentWith("el=waiting&"), 2u) << status;
        EXPECT_EQ(ga->queue().offlineCount(), 0u) << status;
    }
}

TEST(GaClient, OfflineHitsComeBackOneAfterEachDeliveryOldestFirstWithTheirAge) {
    GaBed bed;
    auto ga = bed.ready();
    for (int i = 1; i <= 3; ++i) {
        bed.fake->fail("connection refused");
        ga->event("c", "a", "h" + std::to_string(i));
        bed.frame();
        bed.wait(100);
    }
    EXPECT_EQ(ga->queue().offlineCount(), 3u);
    // Three rounds of 100 ms put this at 300, so the ages expected below are 300, 200 and 100 ms.
    const double back = bed.fixture.clock().nowMs();
    ga->event("c", "a", "h4");  // the server is back: the fake answers 200 from here on
    std::vector<std::string> order;
    for (int frame = 0; frame < 6; ++frame) {
        // h4 was handed to the transport before the loop, so what is counted here are the resends.
        // Six frames leave room to show that nothing follows the third.
        const size_t before = bed.fake->requests().size();
        bed.frame();
        const size_t now = bed.fake->requests().size();
        ASSERT_LE(now - before, 1u) << "one resend per delivery, never a burst";
        if (now > before) order.push_back(field(bed.fake->requests().back().body, "el"));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"h1", "h2", "h3"}));
    const auto& sent = bed.fake->requests();
    // Three failures, h4 and three resends. h4 is at index 3 and has no qt because it went out for
    // the first time.
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(field(sent[3].body, "qt"), "");
    // Each carries its age at the moment it went again: first sent at 0, 100 and 200 ms.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(field(sent[4 + i].body, "qt"), std::to_string(static_cast<int>(back) - 100 * i));
    EXPECT_EQ(ga->queue().offlineCount(), 0u);
    EXPECT_EQ(ga->queue().pendingCount(), 0u);
}

TEST(GaClient, AHitThatAlwaysFailsIsSentFiveTimesInAll) {
    GaBed bed;
    auto ga = bed.ready();
    bed.fake->fail("refused");  // the fresh send
    ga->event("c", "a", "doomed");
    bed.frame();
    // One fresh send and four resends make five. The scripted answers are used in the order of the
    // requests, so the 200 goes to the new hit and the refusal to the resend it sets off.
    for (int i = 0; i < 4; ++i) {
        bed.fake->answer(200);      // another hit arrives ...
        bed.fake->fail("refused");  // ... and pulls the doomed one, which fails again
        ga->event("c", "a", "ok" + std::to_string(i));
        // The first frame delivers the new hit and resends the doomed one, the second brings that
        // one's failure.
        bed.frame();
        bed.frame();
    }
    EXPECT_EQ(bed.sentWith("el=doomed&"), 5u);
    // Its fifth failure dropped it: the next delivery finds nothing waiting.
    ga->event("c", "a", "last");
    bed.frame();
    bed.frame();
    EXPECT_EQ(bed.sentWith("el=doomed&"), 5u);
    EXPECT_EQ(ga->queue().offlineCount(), 0u);
}

TEST(GaClient, AStalledHitIsResentAfterTenSecondsNotBefore) {
    GaBed bed;
    auto ga = bed.ready();
    bed.fake->stall();
    ga->event("c", "a", "stalled");
    bed.frame();
    // Exactly 10000 ms is still too early, so the limit must be passed, not reached. A new hit is
    // sent at both times because a delivery is what makes the queue look for something to resend.
    for (double at : {5000.0, 10000.0}) {
        bed.wait(at - bed.fixture.clock().nowMs());
        ga->event("c", "a", "at" + std::to_string(static_cast<int>(at)));
        bed.frame();
        bed.frame();
        EXPECT_EQ(bed.sentWith("el=stalled&"), 1u) << "not resent at " << at;
    }
    bed.wait(100);
    ga->event("c", "a", "later");
    bed.frame();
    bed.frame();
    EXPECT_EQ(bed.sentWith("el=stalled&"), 2u);
    // The stalled hit was first sent at 0, so at 10100 ms its age is the whole time on the clock.
    // It is the last request because it follows the delivery of "later".
    EXPECT_EQ(field(bed.fake->requests().back().body, "qt"), "10100");
    EXPECT_EQ(ga->queue().offlineCount(), 0u);
}

TEST(GaClient, OfflineTableKeepsTheNewest500AndDropsHitsOlderThanFourHours) {
    GaBed bed;
    auto ga = bed.ready();
    bed.fake->setDefault(FakeTransport::Answer::failure("refused"));
    // The ids count up from 1 in the order of sending. With 502 failures and room for 500, the
    // hits 1 and 2 have to go, which gives the two log lines below.
    for (int i = 1; i <= 502; ++i) ga->event("c", "a", "h" + std::to_string(i));
    bed.frame();
    EXPECT_EQ(ga->queue().offlineCount(), 500u);
    EXPECT_EQ(bed.linesWith("dropping the oldest"), 2u);
    EXPECT_FALSE(ga->queue().isOffline(1));
    EXPECT_FALSE(ga->queue().isOffline(2));
    EXPECT_TRUE(ga->queue().isOffline(3));

    // Four hours on, a delivery finds them all too old to send.
    bed.fixture.clock().advance(4 * 3600 * 1000 + 1);
    bed.fake->setDefault(FakeTransport::Answer::ok(200));
    const size_t before = bed.fake->requests().size();
    ga->event("c", "a", "fresh");
    bed.frame();
    bed.frame();
    // The one new request is "fresh" itself; the 500 old hits are dropped together, with a single
    // line, instead of being sent.
    EXPECT_EQ(bed.fake->requests().size(), before + 1);
    EXPECT_EQ(ga->queue().offlineCount(), 0u);
    EXPECT_EQ(bed.linesWith("dropping 500 offline hits older than 4 hours"), 1u);
}

TEST(GaClient, ReportsEachPeriodOfUseFromTheSystemEvents) {
    GaBed bed;
    auto ga = bed.ready({{"sessionParams", {{"cd2", "kids"}}}});
    auto inject = [&](SystemEventType type) {
        bed.fixture.engine().inject(SystemEvent{type});
        bed.frame();
    };
    inject(SystemEventType::ApplicationStart);
    // 65400 ms of use are reported as 65 whole seconds in the end hit.
    bed.wait(65'400);
    inject(SystemEventType::ApplicationSuspend);
    bed.hour = 23;
    bed.wait(1000);
    inject(SystemEventType::ApplicationResume);
    bed.wait(2000);
    // Leaving the app sends no hit of its own, so three are expected for four events.
    inject(SystemEventType::ApplicationExit);
    // Cuts the defaults off by length, which relies on the bodies starting with kDefaults.
    const auto own = [](const std::string& body) { return body.substr(std::string(kDefaults).size()); };
    const auto bodies = bed.bodies();
    ASSERT_EQ(bodies.size(), 3u);
    // A start carries the hour of the day in two digits, 09 and later 23, and the session
    // parameters. The end hit carries neither.
    EXPECT_EQ(own(bodies[0]), "t=event&ec=Sessions&ea=Session%20control&el=start&ev=09&sc=start&cd2=kids&");
    EXPECT_EQ(own(bodies[1]), "t=event&ec=Sessions&ea=Session%20control&el=end&ev=65&sc=end&");
    EXPECT_EQ(own(bodies[2]), "t=event&ec=Sessions&ea=Session%20control&el=start&ev=23&sc=start&cd2=kids&");
}

TEST(GaClient, IgnoreSilencesThePeriodHitsAndDisabledDropsEverything) {
    GaBed bed;
    auto ga = bed.ready();
    ga->setIgnore(true);
    bed.fixture.engine().inject(SystemEvent{SystemEventType::ApplicationStart});
    bed.frame();
    EXPECT_TRUE(bed.fake->requests().empty());
    ga->setIgnore(false);
    // The ignored start opened no period, so this suspend has nothing to close even though hits
    // are allowed again.
    bed.fixture.engine().inject(SystemEvent{SystemEventType::ApplicationSuspend});
    bed.frame();
    EXPECT_TRUE(bed.fake->requests().empty()) << "no end without a start";
    // Unlike ignore, which is tested here on the period hits, this flag stops an ordinary event as
    // well.
    ga->disabled = true;
    ga->event("c", "a");
    EXPECT_TRUE(bed.fake->requests().empty());
}

TEST(GaClient, AnUninitialisedClientDropsItsPeriodHitsWithADebugLine) {
    GaBed bed;
    auto ga = bed.make();
    bed.fixture.engine().inject(SystemEvent{SystemEventType::ApplicationStart});
    bed.frame();
    EXPECT_TRUE(bed.fake->requests().empty());
    EXPECT_EQ(bed.linesWith("GA DEBUG"), 0u) << "debug lines only with the debug option";

    // A second client on the same bed, initialised and with debug on, shows that the disabled flag
    // alone leads to the dropped-hit line.
    auto loud = bed.ready({{"debug", true}});
    loud->disabled = true;
    loud->event("c", "a");
    EXPECT_EQ(
        bed.linesWith("GA DEBUG: [string] Value = \"Not initialized or disabled. Not sending to Google\","),
        1u);
}

TEST(GaClient, DebugLinesFollowAHitThroughTheQueue) {
    GaBed bed;
    auto ga = bed.ready({{"debug", true}});
    EXPECT_EQ(bed.linesWith("GA DEBUG: [table] Default parameters sent with all events = {"), 1u);
    // "a" fails and goes offline, "b" is delivered and pulls it, and the third frame delivers the
    // resend; that path passes each of the messages below.
    bed.fake->fail("refused");
    ga->event("c", "a");
    bed.frame();
    ga->event("c", "b");
    bed.frame();
    bed.frame();
    // The payload id shows up in the logged URL, while the request itself goes to the plain
    // collect address. Counts are lower bounds because two hits and a resend share some of the
    // lines.
    for (const char* line :
         {"Sending payload: pid1: http://collect.test/collect?tid=UA-TEST-1&",
          "ERROR: Payload delivery unsuccessful",
          "ERROR: Failed to send payload, moving to offline where it will be retried once a "
          "successful payload has been delivered",
          "Payload sent successfully", "Found waiting offline event to be sent"})
        EXPECT_GE(bed.linesWith(line), 1u) << line;
}

TEST(GaClient, AnAnswerForAClientThatIsGoneReachesNothing) {
    GaBed bed;
    auto ga = bed.ready();
    ga->event("c", "a");
    // Destroyed while its request is still under way: the frame then delivers the answer, which
    // must not touch the client. The request has to be finished all the same, so none is left
    // pending.
    ga.reset();
    bed.frame();
    EXPECT_EQ(bed.http->pendingCount(), 0u);
}

// The user agent on Apple devices.

class GaUserAgent : public ::testing::Test {
  protected:
    // Puts the page where the client looks for it, under the resource folder passed to GaBed.
    // Without the file the client would send at once and the tests below would have nothing to
    // wait for.
    GaUserAgent() {
        std::filesystem::create_directories(resources.path() / "lib/analytics");
        std::ofstream(resources.path() / "lib/analytics/ua.html") << "<html></html>";
    }
    // As a member of the fixture the folder outlives the bed, which is local to each test.
    testing_support::TempDir resources;
};

TEST_F(GaUserAgent, HitsWaitForTheUserAgentAndGoOutWithItDecodedOnce) {
    GaBed bed(resources.path());
    auto ga = bed.ready({}, telemetry_test::iphone());
    EXPECT_TRUE(ga->isAppleDevice());
    ASSERT_EQ(bed.webView.pages, (std::vector<std::string>{"lib/analytics/ua.html"}));
    EXPECT_EQ(bed.webView.frame.y, -320);
    EXPECT_EQ(bed.webView.frame.width, 5);
    ga->event("c", "a", "first");
    ga->event("c", "a", "second");
    bed.frame();
    EXPECT_TRUE(bed.fake->requests().empty());
    ga->enterScene("Menu");  // held too; the held hits take the screen current when they go
    bed.wait(1000);
    // A navigation without the userAgent parameter is no answer: the client goes on waiting.
    bed.webView.navigate({.url = "file:///ua.html?x=1"});
    EXPECT_FALSE(ga->userAgent());
    // "%2520" is an escaped "%20": read back once, it stays "%20".
    bed.webView.navigate({.url = "file:///ua.html?userAgent=Mozilla%2F5.0%20(iPhone)%2520x"});
    EXPECT_EQ(ga->userAgent(), std::optional<std::string>("Mozilla/5.0 (iPhone)%20x"));
    EXPECT_FALSE(bed.webView.open) << "the view is removed once it has answered";
    // Held hits leave one after another rather than together, hence several frames for three of
    // them.
    for (int i = 0; i < 4; ++i) bed.frame();
    const auto bodies = bed.bodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(field(bodies[0], "el"), "first");
    // Encoded afresh for the wire: the '%' that was kept in "%20x" becomes %25, which gives
    // "%2520x".
    EXPECT_EQ(field(bodies[0], "ua"), "Mozilla%2F5.0%20%28iPhone%29%2520x");
    EXPECT_EQ(field(bodies[0], "cd"), "Menu");
    // The age counts from the moment of the event: it was made at 0 and went out after the wait of
    // 1000 ms.
    EXPECT_EQ(field(bodies[0], "qt"), "1000");
    EXPECT_EQ(field(bodies[1], "el"), "second");
    EXPECT_EQ(field(bodies[2], "t"), "screenview");
}

TEST_F(GaUserAgent, AFailedNavigationKeepsTheHitsWaiting) {
    GaBed bed(resources.path());
    auto ga = bed.ready({}, telemetry_test::iphone());
    ga->event("c", "a");
    // An error code is logged but is not taken as an answer, so the view stays open and the hit
    // stays held instead of going out without a user agent.
    bed.webView.navigate({.url = "", .errorCode = -1009});
    bed.frame();
    EXPECT_EQ(bed.linesWith("Google Analytics ERROR. Failed to get user agent!"), 1u);
    EXPECT_TRUE(bed.webView.open);
    EXPECT_TRUE(bed.fake->requests().empty());
}

TEST(GaClientUserAgent, WithoutThePageAnAppleDeviceSendsWithoutAUserAgent) {
    testing_support::TempDir empty;
    GaBed bed(empty.path());
    auto ga = bed.ready({}, telemetry_test::iphone());
    EXPECT_EQ(bed.linesWith(
                  "Google Analytics: ERROR. Can't find local User Agent HTML file: lib/analytics/ua.html"),
              1u);
    EXPECT_TRUE(bed.webView.pages.empty());
    // With no page to ask there is nothing to wait for: the hit goes out during the call, before
    // any frame, and simply lacks the ua parameter.
    ga->event("c", "a");
    ASSERT_EQ(bed.fake->requests().size(), 1u);
    EXPECT_EQ(field(bed.fake->requests()[0].body, "ua"), "");
}

}  // namespace
