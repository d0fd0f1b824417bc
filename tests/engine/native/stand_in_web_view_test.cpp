// The hidden web view's stand-in: the navigation it reports carries the profile's user agent,
// arrives on a frame after load(), and a missing page is an error with one log line.
#include "engine/native/stand_in_web_view.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/native/device_profile.hpp"
#include "engine/net/url.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::WebViewNavigation;

TEST(StandInWebView, ReportsTheUserAgentAfterTheHashOnTheNextFrame) {
    testing_support::NullEngineFixture fixture;
    const std::string ua = engine::DeviceProfile::builtIn("iphone")->userAgent;
    engine::StandInWebView view(fixture.engine().completions(), fixture.engine().storage(),
                                fixture.engine().log(), ua);
    // The callback is tied to this owner's token, so the owner has to stay alive until the frame
    // that delivers the result.
    engine::Lifetime owner;
    std::vector<WebViewNavigation> seen;
    view.load("lib/analytics/ua.html", owner.token(), [&](const WebViewNavigation& n) { seen.push_back(n); });
    // load() must return before the callback runs, so a caller can finish its own set-up first.
    EXPECT_TRUE(seen.empty()) << "reported inside load()";
    fixture.frame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].isError);
    const std::string& url = seen[0].url;
    // The address is split at the first '#': the page's path stands before it and the escaped user
    // agent after it.
    const size_t hash = url.find('#');
    ASSERT_NE(hash, std::string::npos) << url;
    EXPECT_TRUE(url.starts_with("file:///")) << url;
    // Only the end of the path is compared, since the resource folder in front of it depends on
    // where the tests run.
    EXPECT_TRUE(url.substr(0, hash).ends_with("/lib/analytics/ua.html")) << url;
    EXPECT_EQ(url.substr(hash + 1), engine::urlEscape(ua));
    // Undoing the escape must give the exact text back, so nothing in the user agent is lost on
    // the way through the address.
    EXPECT_EQ(engine::urlUnescape(url.substr(hash + 1)), ua);
    EXPECT_TRUE(fixture.logLines().empty());
    EXPECT_EQ(view.loads(), std::vector<std::string>{"lib/analytics/ua.html"});
}

TEST(StandInWebView, MissingPageIsAnErrorLoggedOnce) {
    // Declared before the fixture so that it is destroyed after it: the folder has to exist for as
    // long as the engine uses it as its resources.
    testing_support::TempDir emptyResources;
    testing_support::NullEngineFixture fixture({.drawEveryFrame = false}, emptyResources.path());
    engine::StandInWebView view(fixture.engine().completions(), fixture.engine().storage(),
                                fixture.engine().log(), "agent");
    engine::Lifetime owner;
    std::vector<WebViewNavigation> seen;
    view.load("lib/analytics/ua.html", owner.token(), [&](const WebViewNavigation& n) { seen.push_back(n); });
    EXPECT_TRUE(seen.empty());
    fixture.frame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].isError);
    // An error carries no address, so a listener has to look at isError before it reads the url.
    EXPECT_TRUE(seen[0].url.empty());
    ASSERT_EQ(fixture.logLines().size(), 1u);
    EXPECT_EQ(fixture.logLines()[0].channel, "native");
    EXPECT_EQ(fixture.logLines()[0].message,
              "web view: the page lib/analytics/ua.html is not in the resources");
}

// Covers two ways a report can lose its receiver between load() and the frame: the owner goes
// away, or the view does. The fixture is declared outside the inner block because the view uses
// its services and must go first.
TEST(StandInWebView, NothingReachesAGoneOwnerOrOutlivesTheView) {
    testing_support::NullEngineFixture fixture;
    int calls = 0;
    {
        engine::StandInWebView view(fixture.engine().completions(), fixture.engine().storage(),
                                    fixture.engine().log(), "agent");
        engine::Lifetime owner;
        auto gone = std::make_unique<engine::Lifetime>();
        view.load("lib/analytics/ua.html", gone->token(), [&](const WebViewNavigation&) { ++calls; });
        // Ends the owner after load() but before the frame, so the pending report finds its token
        // expired.
        gone.reset();
        fixture.frame();
        // This owner is still alive when the frame inside the block has passed. The view is
        // destroyed at the closing brace with the load pending, and the frame after the block must
        // not deliver it.
        view.load("lib/analytics/ua.html", owner.token(), [&](const WebViewNavigation&) { ++calls; });
    }
    fixture.frame();
    EXPECT_EQ(calls, 0);
}

TEST(DeviceProfileUserAgent, EveryBuiltInHasOneAndAFileMayNameIt) {
    for (std::string_view name : engine::DeviceProfile::builtInNames()) {
        EXPECT_TRUE(engine::DeviceProfile::builtIn(name)->userAgent.starts_with("Mozilla/5.0 (")) << name;
    }
    EXPECT_NE(engine::DeviceProfile::builtIn("iphone")->userAgent.find("iPhone"), std::string::npos);
    auto p = engine::DeviceProfile::fromJson({{"userAgent", "Test/1.0"}}, nullptr);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->userAgent, "Test/1.0");
    std::string error;
    // An empty optional counts as false, so this checks that a number is refused and not turned
    // into text.
    EXPECT_FALSE(engine::DeviceProfile::fromJson({{"userAgent", 7}}, &error));
    EXPECT_EQ(error, "device profile field 'userAgent': expected text");
}

}  // namespace
