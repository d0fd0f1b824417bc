// A provider that overrides nothing declines every ad kind, each with its own debug line.
#include "ads/ads_base.hpp"

#include <gtest/gtest.h>

namespace {

// Calls the ad methods of a provider built straight on AdsBase and checks that each returns false
// and logs one line. The logger's sink appends to a vector that the loop empties before every
// call, so a row sees only its own output.
struct Bare final : ads::AdsBase {
    explicit Bare(foundation::Logger& logger) : AdsBase("HOUSE", logger) {}
};

TEST(AdsBaseTest, EveryKindIsDeclinedWithItsOwnLine) {
    std::vector<std::string> lines;
    foundation::Logger logger{[&](const std::string& text) { lines.push_back(text); }};
    logger.setGlobalLogLevel(foundation::Logger::DEBUG);
    Bare provider(logger);
    // Both objects are handed over by reference and shared by the rows, so the checks after the
    // loop show that no call filled them.
    std::vector<nlohmann::json> list;
    nlohmann::json target = nlohmann::json::object();

    struct Case {
        std::function<bool()> call;
        const char* text;
    };
    const Case cases[] = {
        {[&] { return provider.showInterstitial(); }, "Show interstitial not supported / implemented"},
        {[&] { return provider.showBanner({}); }, "Show banner not supported / implemented"},
        {[&] { return provider.hideBanner({}); }, "Hide banner not supported / implemented"},
        {[&] { return provider.showAllNativeAds(list); }, "Native ads not supported / implemented"},
        {[&] { return provider.showNativeAd(target); }, "Native ads not supported / implemented"},
        {[&] { return provider.canShowRewardedVideo(); }, "Show rewarded video not supported / implemented"},
        {[&] { return provider.showRewardedVideo({}); }, "Show rewarded video not supported / implemented"},
        {[&] { return provider.showPanelView(true); }, "Show panel view not supported / implemented"},
        {[&] { return provider.hidePanelView({}); }, "Hide panel view not supported / implemented"},
        {[&] { return provider.setUserDetails({}); }, "Set user details not supported / implemented"},
    };
    for (const auto& c : cases) {
        lines.clear();
        EXPECT_FALSE(c.call()) << c.text;
        // Stops the test here on a wrong count, because the next checks read lines[0], which an
        // empty vector does not have.
        ASSERT_EQ(lines.size(), 1u) << c.text;
        EXPECT_NE(lines[0].find(c.text), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("AdsBase"), std::string::npos) << lines[0];
    }
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(target.empty());
    // Bare sets neither flag and start() is not called, so these are the values the base begins
    // with.
    EXPECT_FALSE(provider.valid());
    EXPECT_FALSE(provider.started());
    EXPECT_EQ(provider.type(), "HOUSE");
}

}  // namespace
