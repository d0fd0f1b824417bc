// Getting the house-ad catalogue: the download and its query, the cached copy that serves when
// the download fails and survives every bad answer, catalogues that never make the provider
// ready, the version that clears the rotation memory, and a provider that goes mid-download.
#include <gtest/gtest.h>

#include "house_fixture.hpp"

namespace house_test {
namespace {

using HouseCatalogueTest = HouseFixture;

// The provider starts its download when it is built, but the answer comes in only while frames
// run. Everything between build() and settle() therefore sees a provider that has started and is
// valid but is not ready.
TEST_F(HouseCatalogueTest, DownloadsReadsAndCachesTheCatalogue) {
    const json c = catalogue({{"com.a", 5}, {"com.b", 3}});
    serveCatalogue(c);
    auto& h = build();
    EXPECT_TRUE(h.started());
    EXPECT_TRUE(h.valid());
    EXPECT_EQ(h.type(), "HOUSE");
    // The record starts as an empty object and must stay one: a refused showNativeAd writes
    // nothing into the caller's record.
    json early = json::object();
    EXPECT_FALSE(h.showNativeAd(early)) << "nothing is served before the download has ended";
    EXPECT_TRUE(early.empty());
    settle();

    ASSERT_TRUE(h.isReady()) << allLines();
    const auto logged = server.requests();
    ASSERT_FALSE(logged.empty());
    // The catalogue must be the first request, because the picture addresses are only known once
    // it has been read. The language is taken from the context's profile, so the check holds for
    // whatever the simulator profile carries; the next test pins the exact spellings.
    EXPECT_EQ(logged[0].target,
              "/house.php?m=amazon&p=1&pn=com.test.app&l=" + ctx->device.profile.locale.language + "&c=1");
    EXPECT_EQ(readText(cached()), c.dump()) << "the download replaces the cached copy";
    EXPECT_EQ(count("House ad config downloaded successfully"), 1) << allLines();
    EXPECT_EQ(count("House ad configuration successfully loaded from remote host"), 1);
    EXPECT_EQ(count("rankings"), 1);
    EXPECT_EQ(tile(), "com.a");
}

TEST_F(HouseCatalogueTest, QueryAndStoreLinkFollowTheDevice) {
    json c = catalogue({{"com.a", 5, true}});
    c["links"]["suffix"] = "&r=";
    c["apps"]["com.a"]["creatives"]["1x1"]["Experiment"] = "E";
    struct Case {
        const char* profile;
        const char* language;
        const char* query;
        const char* link;
    };
    const Case cases[] = {
        {"google-phone", "DE", "m=google&p=1&pn=com.test.app&l=de&c=0",
         "market://details?id=com.a&r=1x1_E_FOCUSED"},
        {"iphone", "", "m=apple&p=1&pn=com.test.app&l=nil&c=0", "market://details?id=100&r="},
        {"amazon-tablet", "en", "m=amazon&p=1&pn=com.test.app&l=en&c=0", "market://details?id=com.a"},
        // A language from a device profile is outside input: it stays one value.
        {"amazon-tablet", "pt&x=1#frag", "m=amazon&p=1&pn=com.test.app&l=pt%26x%3D1%23frag&c=0",
         "market://details?id=com.a"},
        {"amazon-tablet", "Pt BR", "m=amazon&p=1&pn=com.test.app&l=pt%20br&c=0", "market://details?id=com.a"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.profile);
        auto profile = *engine::DeviceProfile::builtIn(k.profile);
        profile.locale.language = k.language;
        newRun(profile);
        const size_t before = server.requests().size();
        buildAndSettle(c);
        ASSERT_GT(server.requests().size(), before);
        EXPECT_EQ(server.requests()[before].target, std::string("/house.php?") + k.query);
        json record = json::object();
        ASSERT_TRUE(house->showNativeAd(record)) << allLines();
        EXPECT_EQ(record["link"], k.link);
    }
}

// Each bad answer meets the same good cache. The provider must log the failure once, become ready
// from the file, and leave that file byte for byte as it was.
TEST_F(HouseCatalogueTest, TheCacheServesWhenTheDownloadFailsAndSurvivesIt) {
    const json good = catalogue({{"com.cached", 1}});
    struct Case {
        const char* name;
        Answer answer;
        const char* line;  // what says the download was no good
    };
    // The 500 case carries a body that is a JSON object, so the status has to settle the matter
    // before the body is looked at. The truncated case keeps the first 40 characters of a good
    // catalogue, which leaves its braces open. The last case exceeds the size limit by 10 bytes
    // and counts as a failed download, not as unusable text.
    const Case cases[] = {
        {"not found", {.status = 404, .body = "nope"}, "House ad config downloaded failed"},
        {"server error", {.status = 500, .body = "{\"general\":{}}"}, "House ad config downloaded failed"},
        {"unavailable", {.status = 503}, "House ad config downloaded failed"},
        {"dropped", {.drop = true}, "House ad config downloaded failed"},
        {"not json", {.body = "<html>oops</html>"}, "the downloaded house ad configuration is not usable"},
        {"truncated",
         {.body = good.dump().substr(0, 40)},
         "the downloaded house ad configuration is not usable"},
        {"wrong type", {.body = "[1,2]"}, "the downloaded house ad configuration is not usable"},
        {"too big", {.body = std::string(ads::kMaxHouseCatalogueBytes + 10, ' ')}, "downloaded failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cache is written afresh for each case, so one case that damaged it could not make
        // the following ones fail too.
        writeText(cached(), good.dump());
        serveCatalogue(c.answer);
        auto& h = build();
        settle();
        EXPECT_TRUE(h.isReady()) << allLines();
        EXPECT_EQ(count(c.line), 1) << allLines();
        EXPECT_EQ(count("House ad configuration successfully loaded from cache"), 1) << allLines();
        EXPECT_EQ(count("loaded from remote host"), 0);
        EXPECT_EQ(readText(cached()), good.dump()) << "a bad answer never replaces the cache";
        EXPECT_EQ(tile(), "com.cached");
    }
    // A host that refuses the connection is a failed download too.
    server.refuse(true);
    // The cache file from the last case is still on disk and is what makes this provider ready.
    // The refusal comes after the loop because the server would otherwise turn away the cases that
    // need an answer.
    auto& h = build();
    settle();
    EXPECT_TRUE(h.isReady());
    EXPECT_EQ(count("House ad config downloaded failed"), 1) << allLines();
}

// Each case has a download that arrives with status 200 but cannot be used, and a cache that is
// absent or just as bad. Both sources have then run out, and every way of asking for an ad must
// decline.
TEST_F(HouseCatalogueTest, NoReadableCatalogueMeansNeverReady) {
    json noGeneral = catalogue({{"com.a", 1}});
    noGeneral.erase("general");
    json badButton = catalogue({{"com.a", 1}});
    badButton["graphics"]["install_market"] = "../install.png";
    json noLinks = catalogue({{"com.a", 1}});
    noLinks.erase("links");
    json textVersion = catalogue({{"com.a", 1}});
    // The version is given as the text "7": digits inside a string are not accepted as a number.
    textVersion["general"]["Changed"] = "7";
    json appsList = catalogue({});
    appsList["apps"] = json::array({1});
    struct Case {
        const char* name;
        std::string served;  // the download's body (200)
        std::string cache;   // the file on disk beforehand; empty: none
        const char* why;
    };
    // In the last two cases the download is "null", which is valid JSON but no object. The
    // expected reasons, "does not decode" and the size limit, can then only be about the cache
    // file, and that shows the cache was tried as well.
    const Case cases[] = {
        {"no cache, download not json", "{\"general\":", "", "does not decode"},
        {"no cache, array", "[]", "", "is not a JSON object"},
        {"nested too deep", std::string(100000, '['), "", "does not decode"},
        {"no general", noGeneral.dump(), "", "no general object"},
        {"hostile install button", badButton.dump(), "", "install_market is not a plain file name"},
        {"no links", noLinks.dump(), "", "no links object"},
        {"version not a number", textVersion.dump(), "", "Changed is not a number"},
        {"apps not an object", appsList.dump(), "", "apps is not an object"},
        {"broken cache too", "null", "{\"general\": {", "does not decode"},
        {"huge cache", "null", std::string(ads::kMaxHouseCatalogueBytes + 1, ' '), "such a file may be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Both the picture folders and the cache are cleared before each case, so the closing
        // check on the creatives folder speaks for this case alone. The error code overload keeps
        // a missing path from throwing.
        fs::remove_all(support() / "creatives", ec);
        fs::remove(cached(), ec);
        if (!c.cache.empty()) writeText(cached(), c.cache);
        serveCatalogue(Answer{.body = c.served});
        auto& h = build();
        settle();
        EXPECT_FALSE(h.isReady());
        EXPECT_EQ(count("House ad configuration could not be loaded"), 1) << allLines();
        EXPECT_EQ(count(c.why), 1) << allLines();
        json target = json::object();
        // The list starts with one entry so that the size check below catches both an appended
        // record and a cleared list.
        std::vector<json> list{json{{"kept", true}}};
        EXPECT_FALSE(h.showNativeAd(target));
        EXPECT_FALSE(h.showAllNativeAds(list));
        EXPECT_TRUE(target.empty());
        EXPECT_EQ(list.size(), 1u);
        EXPECT_EQ(h.getNextAdUnit("1x1"), nullptr);
        EXPECT_FALSE(fs::exists(support() / "creatives")) << "nothing is synced without a catalogue";
    }
}

// The memory goes only when the downloaded version is larger than the cached one, or when there
// was no cache to compare with. With 5 cached, a served 6 clears it while 5 and 4 keep it. After a
// failed download the cached 5 is used and nothing is cleared.
TEST_F(HouseCatalogueTest, ALargerVersionClearsTheRotationMemory) {
    struct Case {
        const char* name;
        std::optional<double> cachedVersion;  // nullopt: no cache
        std::optional<double> servedVersion;  // nullopt: the download fails
        bool cleared;
    };
    const Case cases[] = {
        {"same version", 5, 5, false},
        {"larger version", 5, 6, true},
        {"smaller version", 5, 4, false},
        {"no cache before", std::nullopt, 5, true},
        {"cache after a failed download", 5, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(cached(), ec);
        if (c.cachedVersion) writeText(cached(), catalogue({{"com.a", 1}}, *c.cachedVersion).dump());
        if (c.servedVersion)
            serveCatalogue(catalogue({{"com.a", 1}}, *c.servedVersion));
        else
            serveCatalogue(Answer{.status = 404});
        // Both memories are filled before the build: the first is saved with the state, while the
        // false on the second keeps it to this run. They must be cleared or kept together.
        ctx->state->set("nativeAdShown", "com.a");
        ctx->state->set("nativeAdShownThisSession", "com.a", false);
        auto& h = build();
        settle();
        ASSERT_TRUE(h.isReady()) << allLines();
        // The keys are read without calling tile() first, since showing an ad writes both of them
        // again and would hide that they had been cleared.
        EXPECT_EQ(ctx->state->has("nativeAdShown"), !c.cleared);
        EXPECT_EQ(ctx->state->has("nativeAdShownThisSession"), !c.cleared);
    }
}

// The fixture's constructor has already read settings that name the server. The file is therefore
// replaced first, and newRun then builds the settings again from it.
TEST_F(HouseCatalogueTest, WithoutAHostTheCacheServes) {
    writeText(resources.path() / "Classes/Config/settings.json", "{}");
    writeText(cached(), catalogue({{"com.cached", 1}}).dump());
    newRun();
    auto& h = build();
    // There is no settle() here: with no download to wait for, the cache must make the provider
    // ready by the time build() returns.
    EXPECT_TRUE(h.isReady());
    EXPECT_EQ(count("settings.json names no houseAdsHost"), 1) << allLines();
    EXPECT_EQ(count("successfully loaded from cache"), 1);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HouseCatalogueTest, AProviderDestroyedMidDownloadHearsNothing) {
    // The catalogue never comes: the provider goes while it is on its way.
    serveCatalogue(Answer{.stall = true});
    build();
    // Waiting until the server has logged the request makes sure the provider is destroyed with a
    // transfer under way and not before it was sent.
    ASSERT_TRUE(runUntil([&] { return !server.requests().empty(); }));
    house.reset();
    // The log is emptied after the reset, so any line found later was written on behalf of a
    // provider that no longer exists.
    lines.clear();
    EXPECT_TRUE(runUntil([&] { return http.pendingCount() == 0; })) << "the transfer goes with its owner";
    // A few more frames give a late completion the chance to run and betray itself in the log.
    for (int i = 0; i < 5; ++i) fx.frame();
    EXPECT_TRUE(lines.empty()) << allLines();

    // The catalogue came, the images are on their way.
    server.route("GET", "/img/", {.body = "PNG", .delayMs = 300});
    serveCatalogue(catalogue({{"com.a", 1}, {"com.b", 2}}));
    build();
    // Readiness is the signal to wait for here, as the request log still holds the stalled request
    // from the first half. It comes with the catalogue, while the 300 ms delay keeps the pictures
    // pending for the next check.
    ASSERT_TRUE(runUntil([&] { return house->isReady(); }));
    ASSERT_GT(http.pendingCount(), 0u);
    house.reset();
    lines.clear();
    EXPECT_TRUE(runUntil([&] { return http.pendingCount() == 0; }));
    EXPECT_EQ(count("downloaded ad unit"), 0) << allLines();
    // filesIn lists dot files too, so a half-written temporary file would fail this check just
    // like a finished picture. It also returns an empty list when the folder does not exist.
    EXPECT_TRUE(filesIn(tiles()).empty()) << "a cancelled download leaves no file";
}

}  // namespace
}  // namespace house_test
