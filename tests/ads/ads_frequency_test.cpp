// The time caps on the manual wall clock: the older form and its defaults, ads_display_settings
// with missing types and missing or bad parts, new and returning users from the launch count,
// and what reset and adShown move.
#include "ads/ads_frequency.hpp"

#include <gtest/gtest.h>

#include "ads/ads_fixture.hpp"

namespace {

using ads::AdsFrequency;
using ads_test::AdsFixture;
using nlohmann::json;
using Limits = AdsFrequency::Limits;

// Drives AdsFrequency on a clock that moves only when a test advances it, so waits can be checked
// to the second. A test makes a Caps, passes a config through init, advances the clock and asks
// isFrequencyReached. The fixture is declared before freq because freq is built from its clock,
// logger and state store and must be destroyed first. The constructor sets a launch count of 1, a
// new user, after freq exists, so the user group cannot be fixed at construction.
struct Caps {
    Caps() { f.setLaunches(1); }
    AdsFrequency& init(const json& config) {
        freq.init(config);
        return freq;
    }
    // This helper and the next read through caps(type) unchecked, so the type must be capped; with
    // the older form that leaves the interstitial.
    Limits newUser(const std::string& type) { return freq.caps(type)->newUser; }
    Limits returning(const std::string& type) { return freq.caps(type)->returningUser; }
    AdsFixture f;
    AdsFrequency freq{f.fx.clock(), f.logger, f.ctx.state.get()};
};

// Without ads_display_settings only the interstitial is capped, the same for both groups.
TEST(AdsFrequency, TheOlderFormCapsTheInterstitialAlone) {
    struct Case {
        const char* name;
        json config;
        Limits expected;
    };
    // Limits holds the wait before the first ad, then the wait between ads: TIME with 5 and 7
    // gives {5, 7}. The COUNT row also gives 5 but expects 60, so the counts are read only under
    // TIME.
    const Case cases[] = {
        {"nothing given", json::object(), {60, 120}},
        {"a type other than TIME",
         {{"frequency_type", "COUNT"}, {"frequency_count_before_first_ad", 5}},
         {60, 120}},
        {"TIME with both counts",
         {{"frequency_type", "TIME"},
          {"frequency_count_before_first_ad", 5},
          {"frequency_count_between_ads", 7}},
         {5, 7}},
        {"TIME without counts", {{"frequency_type", "TIME"}}, {60, 120}},
        {"TIME with a count that is no number",
         {{"frequency_type", "TIME"}, {"frequency_count_between_ads", "often"}},
         {60, 120}},
        {"ads_display_settings that is no object", {{"ads_display_settings", json::array()}}, {60, 120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Caps t;
        AdsFrequency& freq = t.init(c.config);
        EXPECT_EQ(t.newUser("interstitial"), c.expected);
        EXPECT_EQ(t.returning("interstitial"), c.expected);
        // The other types have no caps entry, which means no wait at all, and a reset must not
        // create one.
        for (const char* other : {"rewardedVideo", "banner", "nativeAd", "panelView"}) {
            EXPECT_FALSE(freq.caps(other)) << other;
            EXPECT_TRUE(freq.isFrequencyReached(other)) << other;
            freq.reset(other);
            EXPECT_TRUE(freq.isFrequencyReached(other)) << other << " after a reset";
        }
    }
    // The consoles of the loop went with their rows, so the bad count is fed in once more to look
    // at its line.
    Caps bad;
    bad.init({{"frequency_type", "TIME"}, {"frequency_count_between_ads", "often"}});
    EXPECT_EQ(bad.f.linesWith("frequency_count_between_ads is not a number; 120 is used"), 1);
}

TEST(AdsFrequency, TheInterstitialWaitsOfTheOlderForm) {
    Caps t;
    AdsFrequency& freq = t.init(json::object());
    // The limit is inclusive: 59 of 60 seconds is too early, 60 is enough.
    t.f.advanceSeconds(59);
    EXPECT_FALSE(freq.isFrequencyReached("interstitial"));
    t.f.advanceSeconds(1);
    EXPECT_TRUE(freq.isFrequencyReached("interstitial"));
    // Restarts the wait at second 60 and switches to the 120 s one, so second 179 is still held
    // and second 180 is free.
    freq.reset("interstitial");
    t.f.advanceSeconds(119);
    EXPECT_FALSE(freq.isFrequencyReached("interstitial"));
    t.f.advanceSeconds(1);
    EXPECT_TRUE(freq.isFrequencyReached("interstitial"));
}

// Types missing from ads_display_settings wait 0; a type given with parts missing counts 0 for
// those parts; a wait that is no number counts 0 with a line; further type names are capped too.
TEST(AdsFrequency, DisplaySettingsFillWhatIsMissingWithZero) {
    Caps t;
    AdsFrequency& freq =
        t.init({{"ads_display_settings",
                 {{"interstitial",
                   {{"new_user", {{"time_first", 30}, {"time", 90}}}, {"returning_user", {{"time", 45}}}}},
                  {"banner", {{"new_user", {{"time_first", "soon"}, {"time", 12}}}, {"returning_user", 7}}},
                  {"video", {{"new_user", {{"time_first", 5}, {"time", 6}}}}},
                  {"panelView", "never"}}}});
    EXPECT_EQ(t.newUser("interstitial"), (Limits{30, 90}));
    EXPECT_EQ(t.returning("interstitial"), (Limits{0, 45}));
    // Only the bad part falls to 0: "soon" becomes 0 while the 12 beside it is kept.
    EXPECT_EQ(t.newUser("banner"), (Limits{0, 12}));
    EXPECT_EQ(t.returning("banner"), (Limits{0, 0}));
    EXPECT_EQ(t.newUser("video"), (Limits{5, 6}));
    // Two of these are absent and panelView is a string. Unlike in the older form they do have
    // caps, with waits of 0 that are over at once.
    for (const char* zero : {"rewardedVideo", "nativeAd", "panelView"}) {
        ASSERT_TRUE(freq.caps(zero)) << zero;
        EXPECT_EQ(t.newUser(zero), (Limits{})) << zero;
        EXPECT_EQ(t.returning(zero), (Limits{})) << zero;
        EXPECT_TRUE(freq.isFrequencyReached(zero)) << zero;
    }
    EXPECT_EQ(t.f.linesWith("banner.new_user.time_first is not a number; 0 is used"), 1);
    EXPECT_EQ(t.f.linesWith("banner.returning_user is not an object; 0 is used"), 1);
    EXPECT_EQ(t.f.linesWith("panelView is not an object; 0 is used"), 1);
    // No time has passed since init, so the first wait of 5 s still holds.
    EXPECT_FALSE(freq.isFrequencyReached("video"));
}

// The launch count in the state store picks the group: above 1 is a returning user.
TEST(AdsFrequency, TheLaunchCountPicksTheUserGroup) {
    // Kept as json so that a null and a string can be stored as the count; "3" is not parsed and
    // leaves a new user.
    struct Case {
        json launches;
        bool returning;
    };
    const Case cases[] = {{1, false}, {2, true}, {7, true}, {0, false}, {nullptr, false}, {"3", false}};
    // The first waits differ, 30 s against 10 s, so at second 10 only a returning user is let
    // through, and at second 30 both are.
    const json config = {{"ads_display_settings",
                          {{"interstitial",
                            {{"new_user", {{"time_first", 30}, {"time", 0}}},
                             {"returning_user", {{"time_first", 10}, {"time", 0}}}}}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.launches.dump());
        Caps t;
        t.f.ctx.state->set("numLaunch", c.launches);
        AdsFrequency& freq = t.init(config);
        EXPECT_EQ(freq.returningUser(), c.returning);
        t.f.advanceSeconds(10);
        EXPECT_EQ(freq.isFrequencyReached("interstitial"), c.returning);
        t.f.advanceSeconds(20);
        EXPECT_TRUE(freq.isFrequencyReached("interstitial"));
    }
    // Without a state store there is no launch count to read, and the player counts as new.
    AdsFixture noStore;
    AdsFrequency freq(noStore.fx.clock(), noStore.logger, nullptr);
    EXPECT_FALSE(freq.returningUser());
}

// time_first until the first ad, time after each; adShown moves the group's limit without
// restarting the wait; reset without a type restarts every capped type.
TEST(AdsFrequency, ResetAndAdShown) {
    Caps t;
    AdsFrequency& freq = t.init({{"ads_display_settings",
                                  {{"interstitial", {{"new_user", {{"time_first", 10}, {"time", 100}}}}},
                                   {"banner", {{"new_user", {{"time_first", 10}, {"time", 100}}}}}}}});
    // Times are compared with this value, since the wall clock need not begin at 0.
    const int64_t start = t.f.fx.clock().wallSeconds();
    EXPECT_FALSE(freq.caps("banner")->hasShownFirst);
    // Init stamps the time although no ad has run, so the first wait is counted from there.
    EXPECT_EQ(freq.caps("banner")->timeLastAd, start);
    t.f.advanceSeconds(50);
    EXPECT_TRUE(freq.isFrequencyReached("banner"));
    // The limit goes from 10 to 100 while the start stays put, so the 50 s already passed no
    // longer suffice.
    freq.adShown("banner");
    EXPECT_EQ(freq.caps("banner")->timeLastAd, start);
    EXPECT_FALSE(freq.isFrequencyReached("banner"));  // now 100 s from start-up
    // Moves the start to second 50 and marks the first ad as shown, so the interstitial now waits
    // until second 150.
    freq.resetTime("interstitial");
    EXPECT_EQ(freq.caps("interstitial")->timeLastAd, start + 50);
    EXPECT_TRUE(freq.caps("interstitial")->hasShownFirst);
    t.f.advanceSeconds(60);  // 110
    // At second 110 the banner has waited 110 of its 100 s, the interstitial only 60.
    EXPECT_TRUE(freq.isFrequencyReached("banner"));
    EXPECT_FALSE(freq.isFrequencyReached("interstitial"));
    freq.reset();
    // The list includes types the config left out, since they are capped with waits of 0 and get
    // restarted too.
    for (const char* type : {"interstitial", "banner", "nativeAd", "rewardedVideo", "panelView"}) {
        EXPECT_EQ(freq.caps(type)->timeLastAd, start + 110) << type;
        EXPECT_TRUE(freq.caps(type)->hasShownFirst) << type;
    }
    // The banner has a new 100 s ahead of it, while a wait of 0 is over even right after a reset.
    EXPECT_FALSE(freq.isFrequencyReached("banner"));
    EXPECT_TRUE(freq.isFrequencyReached("nativeAd"));
}

TEST(AdsFrequency, BeforeInitNothingIsCapped) {
    Caps t;
    for (const char* type : AdsFrequency::kAdTypes) {
        EXPECT_TRUE(t.freq.isFrequencyReached(type));
        // A reset before init starts no wait either, so the answer after it stays the same.
        t.freq.reset(type);
        EXPECT_TRUE(t.freq.isFrequencyReached(type));
    }
    EXPECT_FALSE(t.freq.initialized());
}

}  // namespace
