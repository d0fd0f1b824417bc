// The ad manager with recording providers: which providers it builds for the platform and in
// what order, how a request walks them (priority, tags, no fallback, caps reset only on a
// success), the simulator's toasts, the rewarded video's reset of the interstitial wait, and a
// manager without providers.
#include "ads/ads_manager.hpp"

#include <gtest/gtest.h>

#include "ads/ads_fixture.hpp"
#include "engine/display/text_object.hpp"

namespace {

using ads_test::AdsFixture;
using ads_test::FakeProvider;
using nlohmann::json;

const char* tagOf(const std::string& name) {
    return name == "house" ? "HOUSE" : name == "admob" ? "ADMOB" : name == "kidoz" ? "KIDOZ" : "APPODEAL";
}

// A manager whose providers are FakeProviders scripted per settings name (default: started,
// declining everything).
struct Managed {
    explicit Managed(const char* device = "amazon-tablet") : f(device) {}

    ads::AdsManager& build(const json& config) {
        manager = std::make_unique<ads::AdsManager>(
            f.ctx, f.http,
            [this](const std::string& name, const json& p, const ads::ProviderCallbacks&,
                   ads::ProviderEnv&) -> std::unique_ptr<ads::AdsBase> {
                params[name] = p;
                return std::make_unique<FakeProvider>(tagOf(name), f.logger, scripts[name], calls);
            });
        manager->init(config);
        return *manager;
    }
    // The amazon section (the simulator poses as Amazon) with these providers.
    ads::AdsManager& build(std::initializer_list<const char*> names, json displaySettings = json::object()) {
        json providers = json::object();
        for (const char* n : names) providers[n] = json::object();
        json config = {{"amazon", {{"providers", providers}, {"for_kids", true}}}};
        config["ads_display_settings"] = displaySettings;
        return build(config);
    }
    std::vector<std::string> tags() const {
        std::vector<std::string> out;
        for (const auto& p : manager->providers()) out.push_back(p->type());
        return out;
    }
    // The texts of the toasts on the stage, oldest first.
    std::vector<std::string> toasts() {
        std::vector<std::string> out;
        auto& stage = f.fx.engine().display().stage();
        for (size_t i = 0; i < stage.numChildren(); ++i) {
            auto* g = dynamic_cast<engine::Group*>(stage.child(i));
            if (!g || g->name != "toast" || g->isRemoved()) continue;
            for (size_t j = 0; j < g->numChildren(); ++j)
                if (auto* t = dynamic_cast<engine::TextObject*>(g->child(j))) out.push_back(t->text());
        }
        return out;
    }
    bool shownFirst(const std::string& type) { return manager->frequency().caps(type)->hasShownFirst; }

    AdsFixture f;
    std::vector<std::string> calls;
    std::map<std::string, json> params;
    std::map<std::string, FakeProvider::Script> scripts;
    std::unique_ptr<ads::AdsManager> manager;
};

using Calls = std::vector<std::string>;

TEST(AdsManager, BuildsThePlatformsProvidersInPriorityOrder) {
    Managed t;
    json config = {{"amazon",
                    {{"for_kids", true},
                     {"providers",
                      {{"appodeal", {{"appKey", "k"}}},
                       {"house", json::object()},
                       {"kidoz", json::object()},
                       {"mystery", json::object()},
                       {"admob", {{"for_kids", false}}}}}}},
                   {"google", {{"providers", {{"kidoz", json::object()}}}}}};
    ads::AdsManager& m = t.build(config);
    EXPECT_EQ(t.tags(), (Calls{"ADMOB", "KIDOZ", "HOUSE", "APPODEAL"}));
    // The platform's for_kids goes into every entry, over the entry's own.
    for (const char* name : {"house", "admob", "kidoz", "appodeal"})
        EXPECT_EQ(t.params[name]["for_kids"], true) << name;
    EXPECT_EQ(t.params["appodeal"]["appKey"], "k");
    EXPECT_FALSE(t.params.count("mystery"));
    EXPECT_EQ(t.f.linesWith("Initializing mystery"), 1);
    EXPECT_EQ(t.f.linesWith("Initializing house"), 1);
    EXPECT_TRUE(m.IsNetworksEnabled());
    EXPECT_TRUE(m.frequency().initialized());

    Managed houseOnly;
    EXPECT_FALSE(houseOnly.build({"house"}).IsNetworksEnabled());
    EXPECT_EQ(houseOnly.tags(), (Calls{"HOUSE"}));
}

// No section, no section for the platform, no providers: nothing is built, the caps are not
// set up, and every request finds nothing (the simulator's toast still shows: an uninitialised
// cap is reached).
TEST(AdsManager, WithoutProvidersEveryRequestFindsNothing) {
    const json configs[] = {
        nullptr,
        json::object(),
        {{"google", {{"providers", {{"house", json::object()}}}}}},
        {{"amazon", json::object()}},
        {{"amazon", {{"providers", json::array({"house"})}}}},
        {{"amazon", "house"}},
    };
    for (const auto& config : configs) {
        SCOPED_TRACE(config.dump());
        Managed device;
        ads::AdsManager& m = device.build(config);
        EXPECT_TRUE(m.providers().empty());
        EXPECT_FALSE(m.frequency().initialized());
        EXPECT_FALSE(m.showInterstitial());
        EXPECT_FALSE(m.showBanner(json::object()));
        EXPECT_FALSE(m.showPanelView(true));
        EXPECT_FALSE(m.showNativeAd("HOUSE"));
        std::vector<json> list;
        m.showAllNativeAds(list, "HOUSE");
        EXPECT_TRUE(list.empty());
        EXPECT_FALSE(m.canShowRewardedVideo());
        EXPECT_FALSE(m.showRewardedVideo({}));
        EXPECT_EQ(device.toasts(), (Calls{"Video not ready. Please wait a few seconds ..."}));

        Managed simulator("simulator");
        EXPECT_TRUE(simulator.build(config).showInterstitial());
        EXPECT_EQ(simulator.toasts(), (Calls{"Ad interstitial Called For (Simulator Warning)"}));
    }
}

// No tag: the started providers in priority order, the first that accepts wins; a request
// that nobody accepts resets no cap.
TEST(AdsManager, AsksStartedProvidersInPriorityOrderUntilOneAccepts) {
    struct Case {
        const char* name;
        FakeProvider::Script admob, house;
        bool shown;
        Calls asked;
    };
    const Case cases[] = {
        {"admob loaded", {.accepts = true}, {.accepts = true}, true, {"ADMOB:interstitial"}},
        {"admob declines, house declines", {}, {}, false, {"ADMOB:interstitial", "HOUSE:interstitial"}},
        {"admob declines, house accepts",
         {},
         {.accepts = true},
         true,
         {"ADMOB:interstitial", "HOUSE:interstitial"}},
        {"admob not started", {.started = false, .accepts = true}, {}, false, {"HOUSE:interstitial"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Managed t;
        t.scripts["admob"] = c.admob;
        t.scripts["house"] = c.house;
        ads::AdsManager& m = t.build({"house", "admob"}, {{"interstitial", {{"new_user", {{"time", 60}}}}}});
        EXPECT_EQ(m.showInterstitial(), c.shown);
        EXPECT_EQ(t.calls, c.asked);
        EXPECT_EQ(t.shownFirst("interstitial"), c.shown);
        // A success starts the 60 s wait; a refusal leaves the next request free.
        t.calls.clear();
        EXPECT_FALSE(m.showInterstitial());
        EXPECT_EQ(t.calls.empty(), c.shown);
    }
}

TEST(AdsManager, ATagAsksOnlyTheStartedProviderBearingIt) {
    Managed t;
    t.scripts["admob"] = {.accepts = true};
    t.scripts["kidoz"] = {.started = false, .accepts = true};
    t.scripts["house"] = {.accepts = true};
    ads::AdsManager& m = t.build({"house", "admob", "kidoz"});
    EXPECT_EQ(m.findProvider("KIDOZ"), nullptr);
    EXPECT_FALSE(m.showInterstitial("KIDOZ"));
    EXPECT_FALSE(m.showBanner(json::object(), "APPODEAL"));
    EXPECT_TRUE(t.calls.empty());  // no fallback to the others

    json target = json::object();
    m.showNativeAd(target, "HOUSE");
    EXPECT_EQ(target, (json{{"title", "HOUSE"}}));
    EXPECT_EQ(t.calls, (Calls{"HOUSE:native"}));
}

// The screens' port: one record or nothing, and the list of all, from the house provider.
TEST(AdsManager, ServesTheScreensPort) {
    Managed t;
    t.scripts["house"] = {.accepts = true};
    t.build({"house"});
    foundation::AdsService& port = *t.manager;
    EXPECT_EQ(port.showNativeAd("HOUSE"), (json{{"title", "HOUSE"}}));
    std::vector<json> list{{{"title", "kept"}}};
    port.showAllNativeAds(list, "HOUSE");
    EXPECT_EQ(list, (std::vector<json>{{{"title", "kept"}}, {{"title", "HOUSE"}}}));

    Managed declining;
    declining.build({"house"});
    EXPECT_EQ(static_cast<foundation::AdsService&>(*declining.manager).showNativeAd("HOUSE"), std::nullopt);
}

// nativeAd absent from ads_display_settings is never capped; given, a new user's time_first
// holds the first tile back.
TEST(AdsManager, NativeAdsFollowTheirCap) {
    Managed uncapped;
    uncapped.scripts["house"] = {.accepts = true};
    ads::AdsManager& free =
        uncapped.build({"house"}, {{"interstitial", {{"new_user", {{"time_first", 99}}}}}});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(free.showNativeAd("HOUSE")) << i;

    Managed capped;
    capped.scripts["house"] = {.accepts = true};
    ads::AdsManager& m = capped.build(
        {"house"},
        {{"nativeAd",
          {{"new_user", {{"time_first", 30}, {"time", 0}}}, {"returning_user", {{"time_first", 0}}}}}});
    capped.f.advanceSeconds(10);
    EXPECT_FALSE(m.showNativeAd("HOUSE"));
    EXPECT_TRUE(capped.calls.empty());
    capped.f.advanceSeconds(21);
    EXPECT_TRUE(m.showNativeAd("HOUSE"));
    EXPECT_EQ(capped.calls, (Calls{"HOUSE:native"}));
}

// A native ad shown restarts the wait of its type: the next one waits the group's time (not its
// time_first) from that show, for the single tile and for the list alike.
TEST(AdsManager, AShownNativeAdRestartsItsWait) {
    for (const bool list : {false, true}) {
        SCOPED_TRACE(list ? "showAllNativeAds" : "showNativeAd");
        Managed t;
        t.scripts["house"] = {.accepts = true};
        ads::AdsManager& m = t.build({"house"}, {{"nativeAd",
                                                  {{"new_user", {{"time_first", 30}, {"time", 45}}},
                                                   {"returning_user", {{"time_first", 0}, {"time", 0}}}}}});
        auto show = [&] {
            if (!list) return m.showNativeAd("HOUSE").has_value();
            std::vector<json> records;
            m.showAllNativeAds(records, "HOUSE");
            return !records.empty();
        };
        t.f.advanceSeconds(31);
        ASSERT_TRUE(show());
        EXPECT_TRUE(t.shownFirst("nativeAd"));
        t.f.advanceSeconds(44);
        EXPECT_FALSE(show()) << "44 s after the show, of the 45 it must wait";
        t.f.advanceSeconds(1);
        EXPECT_TRUE(show()) << "45 s after the show";
        EXPECT_FALSE(show()) << "and that show starts the wait again";
    }
}

// On the simulator interstitials, banners and panel views are a toast naming the type; the
// toast counts as the ad (the cap restarts) and no provider is asked.
TEST(AdsManager, OnTheSimulatorAFullScreenAdIsAToast) {
    struct Case {
        const char* type;
        std::function<bool(ads::AdsManager&)> show;
    };
    const Case cases[] = {
        {"interstitial", [](ads::AdsManager& m) { return m.showInterstitial(); }},
        {"banner", [](ads::AdsManager& m) { return m.showBanner(json::object()); }},
        {"panelView", [](ads::AdsManager& m) { return m.showPanelView(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Managed t("simulator");
        ads::AdsManager& m = t.build({"house"}, {{c.type, {{"new_user", {{"time", 60}}}}}});
        EXPECT_TRUE(c.show(m));
        EXPECT_EQ(t.toasts(), (Calls{std::string("Ad ") + c.type + " Called For (Simulator Warning)"}));
        EXPECT_EQ(t.f.linesWith("SIMULATOR TOAST"), 1);
        EXPECT_TRUE(t.calls.empty());
        EXPECT_FALSE(c.show(m));  // the wait restarted
        EXPECT_EQ(t.toasts().size(), 1u);

        // On a device the same request goes to the house provider, which declines.
        Managed device;
        EXPECT_FALSE(c.show(device.build({"house"})));
        EXPECT_EQ(device.calls.size(), 1u);
        EXPECT_TRUE(device.toasts().empty());
    }
    // The native requests have no simulator branch.
    Managed t("simulator");
    t.scripts["house"] = {.accepts = true};
    EXPECT_TRUE(t.build({"house"}).showNativeAd("HOUSE"));
    EXPECT_TRUE(t.toasts().empty());
}

// A rewarded video has no cap of its own in the way: shown at second 200 it restarts the
// interstitial's wait there, and the rewarded-video cap keeps its start-up time.
TEST(AdsManager, ARewardedVideoRestartsTheInterstitialWaitOnly) {
    Managed t;
    t.scripts["house"] = {.accepts = true};
    const json settings = {{"interstitial", {{"new_user", {{"time_first", 300}, {"time", 600}}}}},
                           {"rewardedVideo", {{"new_user", {{"time_first", 1000}}}}}};
    ads::AdsManager& m = t.build({"house"}, settings);
    const int64_t start = t.f.fx.clock().wallSeconds();
    t.f.advanceSeconds(200);
    EXPECT_FALSE(m.canShowRewardedVideo());
    int rewards = 0;
    EXPECT_TRUE(m.showRewardedVideo([&] { ++rewards; }));
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(m.frequency().caps("interstitial")->timeLastAd, start + 200);
    EXPECT_TRUE(m.frequency().caps("interstitial")->hasShownFirst);
    EXPECT_EQ(m.frequency().caps("rewardedVideo")->timeLastAd, start);
    EXPECT_FALSE(m.frequency().caps("rewardedVideo")->hasShownFirst);
    t.f.advanceSeconds(599);
    EXPECT_FALSE(m.showInterstitial());
    t.f.advanceSeconds(1);
    EXPECT_TRUE(m.showInterstitial());
}

TEST(AdsManager, ARewardedVideoNobodyServesSaysSoInAToast) {
    Managed t;
    ads::AdsManager& m = t.build({"house", "kidoz"});
    EXPECT_FALSE(m.showRewardedVideo([] { FAIL() << "no reward without a video"; }));
    EXPECT_EQ(t.calls, (Calls{"KIDOZ:video", "HOUSE:video"}));
    EXPECT_EQ(t.toasts(), (Calls{"Video not ready. Please wait a few seconds ..."}));
    EXPECT_FALSE(t.shownFirst("interstitial"));

    // The simulator plays the part: a toast and the reward at once, and no cap moves.
    Managed sim("simulator");
    ads::AdsManager& s = sim.build({"house"}, {{"interstitial", {{"new_user", {{"time", 60}}}}}});
    int rewards = 0;
    EXPECT_TRUE(s.showRewardedVideo([&] { ++rewards; }));
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(sim.toasts(), (Calls{"Ad rewardedVideo Called For (Simulator Warning)"}));
    EXPECT_TRUE(sim.calls.empty());
    EXPECT_FALSE(sim.shownFirst("interstitial"));
    EXPECT_TRUE(s.canShowRewardedVideo());
}

TEST(AdsManager, CanShowARewardedVideoWhenItsCapAllowsAndAProviderHasOne) {
    Managed t;
    t.scripts["kidoz"] = {.accepts = true};
    t.scripts["admob"] = {.started = false, .accepts = true};
    ads::AdsManager& m =
        t.build({"house", "kidoz", "admob"}, {{"rewardedVideo", {{"new_user", {{"time_first", 20}}}}}});
    EXPECT_FALSE(m.canShowRewardedVideo());
    EXPECT_TRUE(t.calls.empty());
    t.f.advanceSeconds(20);
    EXPECT_TRUE(m.canShowRewardedVideo());
    EXPECT_EQ(t.calls, (Calls{"KIDOZ:canVideo"}));

    Managed none;
    EXPECT_FALSE(none.build({"house"}).canShowRewardedVideo());
}

// start() starts what may start; hides go to the started providers; user details to all.
TEST(AdsManager, StartHidesAndUserDetailsReachTheRightProviders) {
    Managed t;
    t.scripts["admob"] = {.valid = true, .started = false};
    t.scripts["kidoz"] = {.valid = false, .started = false};
    t.scripts["house"] = {.valid = true, .started = true};
    ads::AdsManager& m = t.build({"house", "admob", "kidoz"});
    m.hideBanner(json::object());
    m.hidePanelView(json::object());
    EXPECT_EQ(t.calls, (Calls{"HOUSE:hideBanner", "HOUSE:hidePanel"}));
    t.calls.clear();
    m.setUserDetails();
    EXPECT_EQ(t.calls, (Calls{"ADMOB:userDetails", "KIDOZ:userDetails", "HOUSE:userDetails"}));
    t.calls.clear();
    m.start();
    EXPECT_EQ(t.calls, (Calls{"ADMOB:start"}));
    EXPECT_NE(m.findProvider("ADMOB"), nullptr);
    t.calls.clear();
    m.start();
    EXPECT_TRUE(t.calls.empty());
}

TEST(AdsManager, IsBuiltOnce) {
    Managed t;
    ads::AdsManager& m = t.build({"house"});
    m.init({{"amazon", {{"providers", {{"admob", json::object()}}}}}});
    EXPECT_EQ(t.tags(), (Calls{"HOUSE"}));
    EXPECT_EQ(t.f.linesWith("a second init is ignored"), 1);
}

// A provider entry that is not an object is not built, with one line; the rest are.
TEST(AdsManager, SkipsAProviderEntryThatIsNoObject) {
    Managed t;
    t.build(json{{"amazon", {{"providers", {{"house", json::object()}, {"admob", "yes"}}}}}});
    EXPECT_EQ(t.tags(), (Calls{"HOUSE"}));
    EXPECT_EQ(t.f.linesWith("admob is not an object"), 1);
}

}  // namespace
