// Which house ad comes up: the ranking, the rotation within a run and across runs, the focused
// app, the store link, and the records the single tile and the more-games list get.
#include "ads/house_rotation.hpp"
#include "ads/house_record.hpp"

#include <gtest/gtest.h>

#include "house_fixture.hpp"

namespace house_test {
namespace {

using HouseRotationTest = HouseFixture;

TEST(HouseRanking, HighestFirstTiesByNameInstalledLeftOut) {
    auto read = ads::parseHouseCatalogue(R"({"general": {}, "graphics": {"install_market": "i.png"},
        "links": {"base": "b"}, "apps": {
        "com.low":  {"Package": "com.low",  "Ranking": 1,   "creatives": {"1x1": {"ImageName": "l.png"}}},
        "com.top":  {"Package": "com.top",  "Ranking": 9.5, "creatives": {"1x1": {"ImageName": "t.png"}}},
        "com.mid2": {"Package": "com.mid2", "Ranking": 4,   "creatives": {"1x1": {"ImageName": "m.png"}}},
        "com.mid1": {"Package": "com.mid1", "Ranking": 4,   "creatives": {"1x1": {"ImageName": "m.png"}}},
        "com.gone": {"Package": "com.gone", "Ranking": 99,  "creatives": {"1x1": {"ImageName": "g.png"}}}}})");
    // Stops here on a parse failure, since the next lines dereference the catalogue.
    ASSERT_TRUE(read.catalogue) << read.error;
    // The predicate answers true for an app to leave out. com.gone has the highest ranking, so it
    // would lead the list if it were not dropped.
    const auto ranked =
        ads::rankHouseApps(*read.catalogue, [](const std::string& p) { return p == "com.gone"; });
    const ads::HouseRankings expected{{"com.top", 9.5}, {"com.mid1", 4}, {"com.mid2", 4}, {"com.low", 1}};
    EXPECT_EQ(ranked, expected);
}

TEST(HouseRotation, StartAndWalk) {
    // One-letter packages let the hidden field be a plain string searched for the name: "BC" hides
    // B and C.
    const ads::HouseRankings abc{{"A", 5}, {"B", 3}, {"C", 1}};
    const json none;
    struct Case {
        const char* name;
        ads::HouseRankings rankings;
        json thisRun, lastShown;
        std::string hidden;    // packages that cannot be shown
        std::string expected;  // "" for none
    };
    // An app remembered for this run wins over the last one shown and is itself the start; the
    // last one shown moves the start one place on, wrapping at the end. A text that names no
    // ranked app counts as the first place. So Z for this run gives A, without falling back to the
    // last shown, while Z as the last shown gives B. A memory that is not a text is ignored and
    // gives A.
    const Case cases[] = {
        {"fresh start", abc, none, none, "", "A"},
        {"next run after A", abc, none, "A", "", "B"},
        {"next run wraps", abc, none, "C", "", "A"},
        {"same app within a run", abc, "B", "A", "", "B"},
        {"this run's app no longer ranked", abc, "Z", "A", "", "A"},
        {"last app no longer ranked", abc, none, "Z", "", "B"},
        {"memory not a text", abc, 7, json::array(), "", "A"},
        {"start cannot be shown", abc, none, "A", "B", "C"},
        {"only the first can be shown", abc, none, "A", "BC", "A"},
        {"nothing can be shown", abc, none, none, "ABC", ""},
        {"single app whatever is remembered", {{"A", 1}}, "Q", "A", "", "A"},
        {"no apps", {}, none, none, "", ""},
    };
    for (const auto& c : cases) {
        // The start is only a position in the ranking. The walk tries it, then the places after
        // it, wrapping round, so with B as the start and "BC" hidden it ends at A. Both calls need
        // the same rankings for the position to mean the same app.
        const auto start = ads::rotationStart(c.rankings, c.thisRun, c.lastShown);
        const auto at = ads::walkRotation(
            c.rankings, start, [&](const std::string& p) { return c.hidden.find(p) == std::string::npos; });
        EXPECT_EQ(at ? c.rankings[*at].package : "", c.expected) << c.name;
    }
}

TEST(HouseStoreLink, PerPlatform) {
    ads::HouseCatalogue catalogue;
    catalogue.linkBase = "base/";
    ads::HouseApp app{.package = "com.a", .appleId = "123", .isFocused = false};
    app.creatives["1x1"] = {.imageName = "a.png"};
    struct Case {
        const char* platform;
        std::optional<std::string> suffix, experiment;
        bool focused;
        const char* expected;
    };
    // On google the suffix opens a tail made of the creative's size, the experiment and FOCUSED,
    // joined by underscores; an empty experiment adds no part, and without a suffix the whole tail
    // is left out. On apple the link uses the appleId and takes the suffix alone. On amazon the
    // suffix is ignored even when set.
    const Case cases[] = {
        {"google", "&r=", "E", true, "base/com.a&r=1x1_E_FOCUSED"},
        {"google", "&r=", "", false, "base/com.a&r=1x1"},
        {"google", "&r=", std::nullopt, true, "base/com.a&r=1x1_FOCUSED"},
        {"google", std::nullopt, "E", true, "base/com.a"},
        {"apple", "?mt=8", "E", true, "base/123?mt=8"},
        {"apple", std::nullopt, "E", true, "base/123"},
        {"amazon", "&r=", "E", true, "base/com.a"},
    };
    for (const auto& c : cases) {
        catalogue.linkSuffix = c.suffix;
        app.creatives["1x1"].experiment = c.experiment;
        app.isFocused = c.focused;
        EXPECT_EQ(ads::houseStoreUrl(catalogue, app, "1x1", c.platform), c.expected) << c.platform;
    }
}

TEST_F(HouseRotationTest, SameAppThroughARunNextAppNextRun) {
    // Listed out of order on purpose: the rankings 5, 3 and 1 must yield com.a, com.b, com.c.
    const json c = catalogue({{"com.c", 1}, {"com.a", 5}, {"com.b", 3}});
    buildAndSettle(c);
    EXPECT_EQ(tile(), "com.a") << allLines();
    EXPECT_EQ(tile(), "com.a") << "the chooser gets the menu's app";
    // com.a was shown in the first run, so the next three runs go on from it and wrap back to it.
    const char* expected[] = {"com.b", "com.c", "com.a"};
    for (const char* next : expected) {
        newRun();
        buildAndSettle(c);
        EXPECT_EQ(tile(), next);
        EXPECT_EQ(tile(), next);
        // nativeAdShown is saved and tells the next run where to go on; nativeAdShownThisSession
        // is run-only and makes the second call in a run repeat the first.
        EXPECT_EQ(state("nativeAdShown"), next);
        EXPECT_EQ(ctx->state->runOnly().value("nativeAdShownThisSession", json()), next);
    }

    // Next run would start at com.b, whose picture does not come: com.c is shown and kept.
    newRun();
    // A picture kept from an earlier run would still be shown, so it is deleted as well as refused
    // by the server.
    fs::remove(tiles() / "com.b.png");
    server.route("GET", "/img/com.b.png", {.status = 404});
    buildAndSettle(c);
    EXPECT_EQ(count("Failed to download ad unit 1x1 for com.b"), 1) << allLines();
    EXPECT_EQ(tile(), "com.c");
    // The app really shown is remembered, not the one the rotation started at, so the run after
    // this would go on from com.c to com.a.
    EXPECT_EQ(state("nativeAdShown"), "com.c");
}

// The native services tell which apps are installed (from the profile's list on the desktop);
// only the Android stores and the simulator posing as one ask them.
TEST_F(HouseRotationTest, AnInstalledAppIsPassedOverOnAndroidOnly) {
    const json c = catalogue({{"com.a", 5}, {"com.b", 3}, {"com.c", 1}});
    // The native services belong to the fixture and outlast newRun, so this list holds for all
    // three profiles.
    native.setInstalledApps({"com.a", "com.c"});
    struct Case {
        const char* profile;
        std::vector<std::string> list;
    };
    const Case cases[] = {
        {"simulator", {"com.b"}},
        {"amazon-tablet", {"com.b"}},
        {"iphone", {"com.a", "com.b", "com.c"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.profile);
        newRun(k.profile);
        // A remembered app would shift where the list starts: with com.b remembered, the iphone
        // list would lead with com.c. It is cleared after newRun, which opens a new store from the
        // saved state.
        ctx->state->set("nativeAdShown", nullptr, true);
        buildAndSettle(c);
        std::vector<json> list;
        ASSERT_TRUE(house->showAllNativeAds(list)) << allLines();
        std::vector<std::string> packages;
        for (const auto& r : list) packages.push_back(r.value("package", ""));
        EXPECT_EQ(packages, k.list);
    }
    native.setInstalledApps({});
    newRun();
    ctx->state->set("nativeAdShown", nullptr, true);
    buildAndSettle(c);
    EXPECT_EQ(tile(), "com.a") << "none installed by default";
}

TEST_F(HouseRotationTest, TheFocusedAppComesFirstWhileItCanBeShown) {
    // com.b ranks below com.a, so only its focus can bring it up first.
    const json c = catalogue({{"com.a", 5}, {"com.b", 3, true}, {"com.c", 1}});
    buildAndSettle(c);
    json record = json::object();
    ASSERT_TRUE(house->showNativeAd(record));
    EXPECT_EQ(record["package"], "com.b");
    EXPECT_EQ(record["isFocused"], true);
    // A focused app is remembered just as one from the rotation is.
    EXPECT_EQ(state("nativeAdShown"), "com.b");

    // Without its picture the rotation's app comes, not focused.
    newRun();
    // With com.b still remembered the rotation would start at com.c, and the com.a expected below
    // would not come.
    ctx->state->set("nativeAdShown", nullptr);
    fs::remove(tiles() / "com.b.png");
    server.route("GET", "/img/com.b.png", {.status = 404});
    buildAndSettle(c);
    record = json::object();
    ASSERT_TRUE(house->showNativeAd(record));
    EXPECT_EQ(record["package"], "com.a");
    // The single tile's record says false outright instead of leaving the key out, unlike the
    // records of the list.
    EXPECT_EQ(record["isFocused"], false);
}

TEST_F(HouseRotationTest, RecordsOfTheTileAndOfTheList) {
    json c = catalogue({{"com.a", 5, true}, {"com.b", 3}, {"com.c", 1}, {"com.d", 0}});
    c["apps"]["com.b"]["creatives"]["1x1"]["Experiment"] = "E7";
    c["apps"]["com.c"]["creatives"]["1x1"]["Experiment"] = "";
    server.route("GET", "/img/com.d.png", {.status = 404});
    // After com.a the rotation would move to com.b, so the com.a expected below can come only from
    // its focus.
    ctx->state->set("nativeAdShown", "com.a");
    writeText(cached(), c.dump());  // same version: the memory stays
    buildAndSettle(c);

    json target = json::object();
    ASSERT_TRUE(house->showNativeAd(target));
    // The record is compared as a whole, so an extra key fails too: com.a has no experiment and
    // its record must not mention one. The catalogue has no link suffix, so the link is just the
    // base and the package.
    const json focused = {
        {"image", "creatives/1x1/com.a.png"},
        {"title", "Title com.a"},
        {"text", "Text com.a"},
        {"button", "creatives/graphics/install.png"},
        {"link", "market://details?id=com.a"},
        {"creative", "1x1"},
        {"package", "com.a"},
        {"baseDir", "applicationSupport"},
        {"isFocused", true},
    };
    EXPECT_EQ(target, focused);
    // The paths in a record are relative to the folder that baseDir names, here application
    // support.
    EXPECT_TRUE(fs::exists(support() / target["image"].get<std::string>()));
    EXPECT_TRUE(fs::exists(support() / target["button"].get<std::string>()));

    // The rotation stands at com.b (the last shown was com.a): it leads, the rest follow in
    // ranking order, com.d's picture is missing, and no record says whether it is focused.
    ctx->state->set("nativeAdShownThisSession", nullptr, false);
    // The entry already in the list shows that records are appended: it stays at index 0 and three
    // records follow it.
    std::vector<json> list{json{{"kept", 1}}};
    ASSERT_TRUE(house->showAllNativeAds(list));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], json({{"kept", 1}}));
    std::vector<std::string> order;
    for (size_t i = 1; i < list.size(); ++i) {
        order.push_back(list[i]["package"]);
        EXPECT_FALSE(list[i].contains("isFocused"));
    }
    // This is not the order of the walk, which would go com.b, com.c, com.a. After the leading app
    // the rest start again from the top of the ranking.
    EXPECT_EQ(order, (std::vector<std::string>{"com.b", "com.a", "com.c"}));
    EXPECT_EQ(list[1]["experiment"], "E7");
    EXPECT_EQ(list[3]["experiment"], "") << "an empty experiment is still one";
    EXPECT_FALSE(list[2].contains("experiment"));

    // A target that is not an object is declined and left as it was, even though an ad could be
    // shown.
    json notObject = json::array();
    EXPECT_FALSE(house->showNativeAd(notObject));
    EXPECT_EQ(notObject, json::array());
}

TEST_F(HouseRotationTest, DeclinesOtherKindsAndPassesAdEventsOn) {
    std::vector<std::string> heard;
    // Nothing is served or waited for here: these answers do not depend on a catalogue.
    auto& h = build({.onEvent = [&](const std::string& name, const json&) { heard.push_back(name); }});
    EXPECT_EQ(h.getVersion(), "1.1");
    EXPECT_FALSE(h.showInterstitial());
    EXPECT_FALSE(h.showBanner({}));
    EXPECT_FALSE(h.hideBanner({}));
    EXPECT_FALSE(h.showRewardedVideo([] {}));
    EXPECT_FALSE(h.canShowRewardedVideo());
    EXPECT_FALSE(h.showPanelView(true));
    EXPECT_FALSE(h.hidePanelView({}));
    EXPECT_FALSE(h.load("banner"));
    EXPECT_FALSE(h.isLoaded("banner"));
    for (const char* phase : {"init", "clicked", "reward", "hidden", "closed"})
        h.adListener({{"phase", phase}});
    h.adListener("loaded");
    // Of the five phases, clicked and hidden are not passed on, and the bare text "loaded", which
    // is no object with a phase, raises no event either.
    EXPECT_EQ(heard, (std::vector<std::string>{"init", "reward", "closed"}));
}

}  // namespace
}  // namespace house_test
