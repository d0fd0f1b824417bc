// The rate flow's targets per store as one table (links from the hosts in the settings, the
// Apple rating popup with its store id, the stores with no link), the hosts as the settings
// give them with their refusals, and the launches on which the menu offers the rating popup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menu/rate_flow.hpp"

namespace game::menu {
namespace {

using nlohmann::json;

// The three package names all differ, so a row that picked another store's entry would fail on
// packageName. The Apple row expects itunes_id back unchanged, as the text it is here.
const json kPerStore = {
    {"packageName",
     {{"apple", "com.example.ios"}, {"google", "com.example.play"}, {"amazon", "com.example.kindle"}}},
    {"itunes_id", "1000000001"}};
// Bare host names: the scheme, the path and the query in the expected links come from
// rateTargetFor. They differ, so a link built on the other store's host cannot match.
const StoreHosts kHosts{.googlePlay = "play.example.com", .amazon = "shop.example.com"};

// The rows fill these fields by position: the three inputs of rateTargetFor first, then the four
// expected results. A field added in the middle shifts every row.
struct TargetCase {
    const char* what;
    // JSON rather than a string, so that a row can pass false for a missing platform.
    json platform;
    // packageName in here may be an object keyed by store or one plain string, and the whole value
    // may be null.
    json appSettings;
    StoreHosts hosts;
    // Link is also the expected kind when there is no page to open; the empty url tells the two
    // apart.
    RateTarget::Kind kind;
    std::string url;
    // Checked apart from url: with no Google host the link is empty, yet "com.example.play" must
    // still come back. It is also the raw name, while url holds the escaped one.
    std::string packageName;
    RatingPopupRequest popup;
};

// The escaping row shows why the name is encoded: in "com.a b&c=1" a bare & would end the p
// parameter and start another, so the link carries "com.a%20b%26c%3D1".
TEST(MenuRateFlow, OpensEachStoresOwnTarget) {
    using K = RateTarget::Kind;
    const std::vector<TargetCase> cases = {
        {"google: the web store page, never the market scheme",
         "google",
         kPerStore,
         kHosts,
         K::Link,
         "https://play.example.com/store/apps/details?id=com.example.play",
         "com.example.play",
         {}},
        {"amazon: the web link with p",
         "amazon",
         kPerStore,
         kHosts,
         K::Link,
         "http://shop.example.com/gp/mas/dl/android?p=com.example.kindle",
         "com.example.kindle",
         {}},
        {"apple: the store's rating popup, no link",
         "apple",
         kPerStore,
         kHosts,
         K::RatingPopup,
         "",
         "com.example.ios",
         {"1000000001", {"google", "amazon"}}},
        {"apple without a store id still asks the popup",
         "apple",
         {{"packageName", "com.one"}},
         kHosts,
         K::RatingPopup,
         "",
         "com.one",
         {"", {"google", "amazon"}}},
        {"a desktop platform has no store", "osx", kPerStore, kHosts, K::Link, "", "", {}},
        {"no platform at all", false, kPerStore, kHosts, K::Link, "", "", {}},
        {"one package name counts for every store",
         "google",
         {{"packageName", "com.one"}},
         kHosts,
         K::Link,
         "https://play.example.com/store/apps/details?id=com.one",
         "com.one",
         {}},
        {"no entry for this store: no page",
         "amazon",
         {{"packageName", {{"google", "com.g"}}}},
         kHosts,
         K::Link,
         "",
         "",
         {}},
        {"no app settings", "google", nullptr, kHosts, K::Link, "", "", {}},
        {"no host for the store: no page, the label stays",
         "google",
         kPerStore,
         {.googlePlay = "", .amazon = "shop.example.com"},
         K::Link,
         "",
         "com.example.play",
         {}},
        {"a package name is escaped into the query",
         "amazon",
         {{"packageName", "com.a b&c=1"}},
         kHosts,
         K::Link,
         "http://shop.example.com/gp/mas/dl/android?p=com.a%20b%26c%3D1",
         "com.a b&c=1",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RateTarget t = rateTargetFor(c.platform, c.appSettings, c.hosts);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.url, c.url);
        EXPECT_EQ(t.packageName, c.packageName);
        EXPECT_EQ(t.ratingPopup, c.popup);
    }
}

// Each refused or missing host is expected as an empty string, and the stores are judged
// separately: an empty googlePlay still leaves "a-b.example" for amazon.
struct HostCase {
    const char* what;
    json settings;
    StoreHosts hosts;
    // Fragments in the order they are logged, googlePlay before amazon. A storeHosts that is not
    // an object gives three: one for the section, then one for each store.
    std::vector<std::string> warnings;
};

TEST(MenuRateFlow, ReadsTheStoreHostsFromTheSettings) {
    const std::vector<HostCase> cases = {
        {"both hosts",
         {{"storeHosts", {{"googlePlay", "play.example.com"}, {"amazon", "shop.example.com"}}}},
         {"play.example.com", "shop.example.com"},
         {}},
        {"no section",
         json::object(),
         {},
         {"settings.json names no storeHosts.googlePlay: that store's link stays empty",
          "settings.json names no storeHosts.amazon: that store's link stays empty"}},
        {"no settings table at all",
         nullptr,
         {},
         {"settings.json names no storeHosts.googlePlay: that store's link stays empty",
          "settings.json names no storeHosts.amazon: that store's link stays empty"}},
        {"a section that is not an object",
         {{"storeHosts", "play.example.com"}},
         {},
         {"storeHosts in settings.json is not an object: no store links",
          "settings.json names no storeHosts.googlePlay: that store's link stays empty",
          "settings.json names no storeHosts.amazon: that store's link stays empty"}},
        {"a host carrying a path, and one that is a number",
         {{"storeHosts", {{"googlePlay", "evil.example.com/x?id="}, {"amazon", 5}}}},
         {},
         {"storeHosts.googlePlay is not a host name: that store's link stays empty",
          "storeHosts.amazon is not a host name: that store's link stays empty"}},
        {"an empty host",
         {{"storeHosts", {{"googlePlay", ""}, {"amazon", "a-b.example"}}}},
         {"", "a-b.example"},
         {"storeHosts.googlePlay is not a host name: that store's link stays empty"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each row, so no warning carries over, and declared before the logger, whose
        // callback holds a reference to it.
        std::vector<std::string> lines;
        foundation::Logger logger([&lines](const std::string& line) { lines.push_back(line); });
        const StoreHosts hosts = readStoreHosts(c.settings, logger);
        EXPECT_EQ(hosts.googlePlay, c.hosts.googlePlay);
        EXPECT_EQ(hosts.amazon, c.hosts.amazon);
        // This has to be an ASSERT: the loop below indexes c.warnings by the position in lines,
        // and a longer log would read past its end.
        ASSERT_EQ(lines.size(), c.warnings.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            // A substring search, so the logger may put its own text around the message.
            EXPECT_NE(lines[i].find(c.warnings[i]), std::string::npos) << lines[i];
            EXPECT_NE(lines[i].find("menu_scene"), std::string::npos) << lines[i];
        }
    }
}

// The first run counts 2: the popup comes on the third, seventh and eleventh run, never once
// the player has rated, and never twice in one run.
TEST(MenuRateFlow, OffersTheRatingPopupOnEveryFourthCount) {
    std::vector<int> due;
    // The range takes in both neighbours of 4, 8 and 12, so a rule that is off by one shows up.
    for (int n = 1; n <= 13; ++n)
        if (ratePopupDue(false, n, false)) due.push_back(n);
    // Comparing the whole list catches an extra count as well as a missing one.
    EXPECT_EQ(due, (std::vector<int>{4, 8, 12}));
    // 4 and 8 are due in the loop above, so here only the changed flag can turn the answer to
    // false.
    EXPECT_FALSE(ratePopupDue(true, 4, false));
    EXPECT_FALSE(ratePopupDue(false, 8, true));
}

}  // namespace
}  // namespace game::menu
