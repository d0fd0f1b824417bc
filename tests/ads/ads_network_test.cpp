// The network providers on a recording SDK: the consent rule for starting, the settings tests,
// what each hands its SDK (load options by consent level and developer device, Appodeal's
// defaults), what each does with the SDK's events, and what each declines. Last, the app's
// own road: providers on the SDK stand-in, no consent, so only the house provider serves.
#include <gtest/gtest.h>

#include <fstream>

#include "ads/ads_admob.hpp"
#include "ads/ads_appodeal.hpp"
#include "ads/ads_fixture.hpp"
#include "ads/ads_kidoz.hpp"
#include "ads/ads_manager.hpp"
#include "foundation/config/settings.hpp"

namespace {

using ads::ConsentLevel;
using ads_test::AdsFixture;
using ads_test::FakeSdk;
using ads_test::sdkEvent;
using nlohmann::json;
using Calls = std::vector<std::string>;

// The entry names units for the interstitial and the banner but none for rewardedVideo. Tests
// below count on that gap: an ordinary device makes two loads and logs one refusal, so adding a
// unit here would change their expected calls.
const json kAdmob = {{"appId", "app-1"},
                     {"interstitial", {{"adUnitId", "unit-i"}}},
                     {"banner", {{"adUnitId", "unit-b"}}},
                     {"for_kids", true}};
// Both texts are needed for a valid provider. Only panelView and banner carry options, so the
// other two types are loaded with null ones.
const json kKidoz = {{"publisherID", "p-1"},
                     {"securityToken", "s-1"},
                     {"panelView", {{"position", "top"}}},
                     {"banner", {{"position", "bottom"}}}};

// A bench for one provider at a time, built directly on a FakeSdk without a manager. The
// provider's callbacks capture this object and its SDK writes into the record here, so the Network
// must outlive the provider; the tests get that by declaring it first. A second provider started
// on the same bench would overwrite the recorded listener.
struct Network {
    explicit Network(const char* device = "amazon-tablet") : f(device) {}
    ads::ProviderCallbacks callbacks() {
        // Only the event's name is kept, so the expected lists show what was passed on and in
        // which order, not which ad type it concerned.
        return {.onEvent = [this](const std::string& name, const json&) { events.push_back(name); }};
    }
    // The provider owns the FakeSdk, but the record stays in this bench, which is how a test can
    // read the calls and send events afterwards. A test that wants the provider started must set
    // the consent before calling this, because the constructor is where it is looked at.
    std::unique_ptr<ads::AdsAdmob> admob(const json& params = kAdmob) {
        return std::make_unique<ads::AdsAdmob>(params, callbacks(), f.env, std::make_unique<FakeSdk>(sdk));
    }
    std::unique_ptr<ads::AdsKidoz> kidoz(const json& params = kKidoz) {
        return std::make_unique<ads::AdsKidoz>(params, callbacks(), f.env, std::make_unique<FakeSdk>(sdk));
    }
    std::unique_ptr<ads::AdsAppodeal> appodeal(const json& params) {
        return std::make_unique<ads::AdsAppodeal>(params, callbacks(), f.env, std::make_unique<FakeSdk>(sdk));
    }
    // Makes this device a developer device, as settings.json's developerDeviceIds says.
    void beDeveloperDevice() {
        const auto dir = resources.path() / "Classes/Config";
        std::filesystem::create_directories(dir);
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the Settings below are built from it.
        std::ofstream(dir / "settings.json")
            << json{{"developerDeviceIds", {f.ctx.device.profile.deviceId}}}.dump();
        // This storage reads resources from the temporary directory while the data directory stays
        // the fixture's. The settings built on it must be in place before the provider is
        // constructed, since a provider with consent hands testMode to its SDK at once.
        storage = std::make_unique<engine::Storage>(
            engine::StorageDirs::forDataDir(resources.path(), f.fx.dataDir()), f.fx.log());
        f.ctx.settings = std::make_unique<foundation::Settings>(*storage, f.logger);
    }

    AdsFixture f;
    FakeSdk::Record sdk;
    Calls events;
    testing_support::TempDir resources;
    // Null unless beDeveloperDevice() ran; the other tests use the fixture's own storage.
    std::unique_ptr<engine::Storage> storage;
};

TEST(AdsAdmob, WaitsForConsentThenStartsAndLoadsTheThreeTypes) {
    Network t;
    ads::AdsManager manager(t.f.ctx, t.f.http,
                            [&](const std::string&, const json& p, const ads::ProviderCallbacks&,
                                ads::ProviderEnv& env) -> std::unique_ptr<ads::AdsBase> {
                                // The provider gets the manager's env, not the bench's. The
                                // consent it reads is therefore manager.consent(), which is why
                                // the test sets the level there and not on t.f.consent.
                                return std::make_unique<ads::AdsAdmob>(p, t.callbacks(), env,
                                                                       std::make_unique<FakeSdk>(t.sdk));
                            });
    manager.init({{"amazon", {{"for_kids", true}, {"providers", {{"admob", kAdmob}}}}}});
    EXPECT_EQ(t.f.linesWith("Waiting for consent"), 1);
    EXPECT_EQ(manager.findProvider("ADMOB"), nullptr);
    // The provider is built and valid though it has not started, so it must be reached by index:
    // findProvider returns only started ones.
    EXPECT_TRUE(manager.providers()[0]->valid());
    EXPECT_TRUE(t.sdk.calls.empty());

    manager.consent().set(ConsentLevel::Cookie);
    manager.start();
    ASSERT_NE(manager.findProvider("ADMOB"), nullptr);
    EXPECT_EQ(t.sdk.initOptions, (json{{"appId", "app-1"}, {"testMode", false}}));
    EXPECT_FALSE(manager.showInterstitial());  // nothing loads before the SDK's "init"

    sdkEvent(t.sdk, "init");
    EXPECT_EQ(t.f.linesWith("Successfully initialized"), 1);
    // The list is compared whole, so it also shows that the interstitial refused above never
    // reached the SDK as a show.
    EXPECT_EQ(t.sdk.calls, (Calls{"init", "load interstitial", "load banner"}));
    EXPECT_EQ(t.f.linesWith("CAN'T LOAD rewardedVideo"), 1);  // the settings give no unit
    // The level is Cookie, which is enough to start and load but is passed on as hasUserConsent
    // false.
    EXPECT_EQ(t.sdk.loadOptions["interstitial"], (json{{"adUnitId", "unit-i"},
                                                       {"childSafe", true},
                                                       {"designedForFamilies", true},
                                                       {"hasUserConsent", false}}));
    EXPECT_EQ(t.events, (Calls{"init"}));
}

// What a load says of consent, and which unit it asks for, by consent level and device.
TEST(AdsAdmob, LoadOptionsFollowTheConsentLevelAndTheDevice) {
    struct Case {
        ConsentLevel level;
        bool developer;
        bool testMode, hasUserConsent;
        const char* unit;
    };
    // hasUserConsent is true at level Yes or on a developer device; testMode follows the device
    // alone. So Cookie gives false on an ordinary device, but true on a developer one. The unit
    // there is FakeSdk's "test-unit-" plus the type, in place of the configured "unit-i".
    const Case cases[] = {
        {ConsentLevel::Cookie, false, false, false, "unit-i"},
        {ConsentLevel::Yes, false, false, true, "unit-i"},
        {ConsentLevel::Cookie, true, true, true, "test-unit-interstitial"},
        {ConsentLevel::Yes, true, true, true, "test-unit-interstitial"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.level)) + (c.developer ? " developer" : " ordinary"));
        Network t;
        if (c.developer) t.beDeveloperDevice();
        // The level has to be set before the provider is built: the next lines expect it started
        // straight from its constructor, with no call to start().
        t.f.consent.set(c.level);
        auto admob = t.admob();
        EXPECT_TRUE(admob->started());
        EXPECT_EQ(t.sdk.initOptions["testMode"], c.testMode);
        sdkEvent(t.sdk, "init");
        // Indexing the map adds a missing key, so only the interstitial is read this way. The
        // rewarded video is checked with count(), which would be spoiled by an earlier lookup of
        // that key.
        EXPECT_EQ(t.sdk.loadOptions["interstitial"]["adUnitId"], c.unit);
        EXPECT_EQ(t.sdk.loadOptions["interstitial"]["hasUserConsent"], c.hasUserConsent);
        // A developer device loads the test units of all three types, given in the settings or not.
        EXPECT_EQ(t.sdk.loadOptions.count("rewardedVideo"), c.developer ? 1u : 0u);
    }
}

// Settings that fail the test never start: with consent at construction the error is
// written; without, the manager's start passes the provider over.
TEST(AdsAdmob, SettingsThatFailTheTestNeverStart) {
    // The appId must be a text, and a type that is given must be an object with its adUnitId: a
    // numeric appId fails, and so does a rewardedVideo given as a plain string. Leaving a type out
    // is no error, as kAdmob does with rewardedVideo.
    const json bad[] = {
        json{{"banner", {{"adUnitId", "unit-b"}}}},
        json{{"appId", "app-1"}, {"banner", {{"adUnitId", ""}}}},
        json{{"appId", "app-1"}, {"interstitial", json::object()}},
        json{{"appId", "app-1"}, {"rewardedVideo", "unit-r"}},
        json{{"appId", 7}},
    };
    for (const auto& params : bad) {
        SCOPED_TRACE(params.dump());
        Network withConsent;
        withConsent.f.consent.set(ConsentLevel::Yes);
        auto a = withConsent.admob(params);
        EXPECT_FALSE(a->valid());
        EXPECT_FALSE(a->started());
        EXPECT_EQ(withConsent.f.linesWith("Cannot initialize AdsAdmob. Invalid configuration"), 1);
        EXPECT_TRUE(withConsent.sdk.calls.empty());

        Network without;
        ads::AdsManager manager(without.f.ctx, without.f.http,
                                [&](const std::string&, const json& p, const ads::ProviderCallbacks& cb,
                                    ads::ProviderEnv& env) -> std::unique_ptr<ads::AdsBase> {
                                    return std::make_unique<ads::AdsAdmob>(
                                        p, cb, env, std::make_unique<FakeSdk>(without.sdk));
                                });
        manager.init({{"amazon", {{"providers", {{"admob", params}}}}}});
        without.f.consent.set(ConsentLevel::Yes);
        manager.start();
        // Looked up by index, because findProvider would give null for a provider that never
        // started and the check could not be made.
        EXPECT_FALSE(manager.providers()[0]->started());
        EXPECT_EQ(without.f.linesWith("Cannot initialize AdsAdmob"), 0);
        EXPECT_TRUE(without.sdk.calls.empty());
    }
}

// A shown ad keeps analytics quiet until its "closed", which loads the next one.
TEST(AdsAdmob, ShowsWhatIsLoadedAndReplacesWhatClosed) {
    Network t;
    t.f.consent.set(ConsentLevel::Yes);
    auto admob = t.admob(json{{"appId", "a"},
                              {"interstitial", {{"adUnitId", "i"}}},
                              {"rewardedVideo", {{"adUnitId", "r"}}},
                              {"banner", {{"adUnitId", "b"}}}});
    // The fake reports all three as loaded even before "init", so the refusal on the next line can
    // only come from the provider's own wait for that event.
    t.sdk.loaded = {"interstitial", "rewardedVideo", "banner"};
    EXPECT_FALSE(admob->showInterstitial());  // before "init" nothing counts as loaded
    EXPECT_EQ(t.f.linesWith("ADMOB INTERSTITIAL NOT LOADED"), 1);
    EXPECT_TRUE(t.f.ignores().empty());
    sdkEvent(t.sdk, "init");
    t.sdk.calls.clear();

    EXPECT_TRUE(admob->showInterstitial());
    EXPECT_TRUE(admob->showBanner({{"position", "top"}}));
    int rewards = 0;
    EXPECT_TRUE(admob->showRewardedVideo([&] { ++rewards; }));
    // The fake writes options only when they are not null, so the bare interstitial and
    // rewardedVideo entries show that no options were passed with them.
    EXPECT_EQ(t.sdk.calls,
              (Calls{"show interstitial", R"(show banner {"position":"top"})", "show rewardedVideo"}));
    // Three ads were shown but analytics was told to ignore twice, for the two full-screen types;
    // a banner leaves it alone.
    EXPECT_EQ(t.f.ignores(), (std::vector<bool>{true, true}));
    sdkEvent(t.sdk, "reward", "rewardedVideo");
    EXPECT_EQ(rewards, 1);

    t.sdk.calls.clear();
    // The rewarded video is taken off the loaded list so that the later showRewardedVideo is
    // refused by the SDK's answer, the "init" event having long arrived.
    t.sdk.loaded = {"banner"};
    sdkEvent(t.sdk, "closed", "interstitial");
    EXPECT_EQ(t.sdk.calls, (Calls{"load interstitial"}));
    EXPECT_EQ(t.f.ignores().back(), false);
    // The "reward" sent above is not in the list: when a callback is waiting the provider runs it
    // and does not pass the event on.
    EXPECT_EQ(t.events, (Calls{"init", "closed"}));
    EXPECT_FALSE(admob->showRewardedVideo({}));
    EXPECT_EQ(t.f.linesWith("ADMOB REWARDED VIDEO NOT LOADED"), 1);
    json target = json::object();
    EXPECT_FALSE(admob->showNativeAd(target));
    EXPECT_EQ(t.f.linesWith("Native ads"), 0);  // declined without a line
}

TEST(AdsKidoz, WithoutBothTextsItIsInvalid) {
    // The cases are a missing publisherID, a numeric securityToken and settings that are not an
    // object at all; the constructor has to take each of them without throwing.
    const json bad[] = {
        json{{"securityToken", "s"}},
        json{{"publisherID", "p"}, {"securityToken", 5}},
        json::array(),
    };
    for (const auto& params : bad) {
        SCOPED_TRACE(params.dump());
        Network t;
        t.f.consent.set(ConsentLevel::Yes);
        auto kidoz = t.kidoz(params);
        EXPECT_FALSE(kidoz->valid());
        EXPECT_FALSE(kidoz->started());
        EXPECT_EQ(t.f.linesWith("Cannot initialize AdsKidoz. Invalid publisherID / securityToken provided"),
                  1);
        EXPECT_TRUE(t.sdk.calls.empty());
    }
}

TEST(AdsKidoz, StartsWithConsentAndLoadsEveryTypeWithItsOptions) {
    // Without consent the provider is valid but idle, and its SDK is not touched, not even for
    // init.
    Network waiting;
    auto idle = waiting.kidoz();
    EXPECT_TRUE(idle->valid());
    EXPECT_FALSE(idle->started());
    EXPECT_TRUE(waiting.sdk.calls.empty());

    Network t;
    t.f.consent.set(ConsentLevel::Cookie);
    auto kidoz = t.kidoz();
    EXPECT_TRUE(kidoz->started());
    // Only the two texts go to init. The panelView and banner entries are held back and go along
    // with their own loads, checked below.
    EXPECT_EQ(t.sdk.initOptions, (json{{"publisherID", "p-1"}, {"securityToken", "s-1"}}));
    sdkEvent(t.sdk, "init");
    EXPECT_EQ(t.sdk.calls,
              (Calls{"init", "load interstitial", "load rewardedVideo", "load banner", "load panelView"}));
    EXPECT_EQ(t.sdk.loadOptions["panelView"], (json{{"position", "top"}}));
    EXPECT_EQ(t.sdk.loadOptions["banner"], (json{{"position", "bottom"}}));
    // A key missing from the map would read as null too; it is the call list above that proves the
    // interstitial was really loaded.
    EXPECT_TRUE(t.sdk.loadOptions["interstitial"].is_null());
}

TEST(AdsKidoz, ServesWhatIsLoadedAndRemembersARewardedVideo) {
    Network t;
    t.f.consent.set(ConsentLevel::Yes);
    auto kidoz = t.kidoz();
    sdkEvent(t.sdk, "init");
    t.sdk.calls.clear();

    EXPECT_FALSE(kidoz->showInterstitial());
    EXPECT_EQ(t.f.linesWith("Interstitial ad not loaded"), 1);
    EXPECT_TRUE(t.f.ignores().empty());
    EXPECT_FALSE(kidoz->canShowRewardedVideo());
    // A declined video keeps no callback: a later reward is the network's own notice.
    int stale = 0;
    EXPECT_FALSE(kidoz->showRewardedVideo([&] { ++stale; }));
    // No callback is waiting, so this reward is passed on as an event, and it is the one "reward"
    // in the list checked further down.
    sdkEvent(t.sdk, "reward", "rewardedVideo");
    EXPECT_EQ(stale, 0);

    // This event is what makes canShowRewardedVideo() true. The provider remembers it, which is
    // why the answer still holds after the video is taken off the loaded list below.
    sdkEvent(t.sdk, "loaded", "rewardedVideo");
    t.sdk.loaded = {"rewardedVideo", "panelView"};
    EXPECT_TRUE(kidoz->canShowRewardedVideo());
    int rewards = 0;
    EXPECT_TRUE(kidoz->showRewardedVideo([&] { ++rewards; }));
    EXPECT_EQ(t.f.ignores(), (std::vector<bool>{true}));
    sdkEvent(t.sdk, "reward", "rewardedVideo");
    EXPECT_EQ(rewards, 1);
    t.sdk.loaded = {"panelView"};
    // One "closed" does three things: it lets analytics speak again, reloads the type and is
    // passed on as an event.
    sdkEvent(t.sdk, "closed", "rewardedVideo");
    EXPECT_EQ(t.f.ignores(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(kidoz->canShowRewardedVideo());  // loaded once: for the rest of the run
    EXPECT_EQ(t.f.linesWith("Reloading ad rewardedVideo"), 1);

    sdkEvent(t.sdk, "displayed", "panelView");
    sdkEvent(t.sdk, "displayed", "interstitial");
    sdkEvent(t.sdk, "failed", "banner", {{"response", "no fill"}});
    EXPECT_EQ(t.f.linesWith("banner failed with error no fill"), 1);
    // Eight events were sent and six are listed. The second reward went to its callback instead,
    // and of the two "displayed" events one was passed on.
    EXPECT_EQ(t.events, (Calls{"init", "reward", "loaded", "closed", "displayed", "failed"}));

    t.sdk.calls.clear();
    EXPECT_TRUE(kidoz->showPanelView(true));
    EXPECT_TRUE(kidoz->hidePanelView(json::object()));
    EXPECT_TRUE(kidoz->hideBanner(json::object()));
    // Opening and closing the panel view take two SDK calls each, in mirrored order: a plain show
    // and then one with "open", but a hide with "close" and then a plain one. hideBanner needs a
    // single call.
    EXPECT_EQ(t.sdk.calls, (Calls{"show panelView", R"(show panelView {"open":true})",
                                  R"(hide panelView {"close":true})", "hide panelView", "hide banner"}));
    EXPECT_EQ(t.f.ignores().size(), 2u);  // the panel view leaves analytics alone
}

TEST(AdsAppodeal, StartsItsSdkWithTheWholeEntryAndNeverCountsAsStarted) {
    struct Case {
        const char* device;
        json entry;
        json expected;  // what the SDK is started with
    };
    // testMode defaults to whether the device is the simulator and childDirectedTreatment to
    // for_kids, which is itself removed; other keys pass through. Values given in the entry win:
    // the last case keeps both at false although it runs on the simulator with for_kids true.
    const Case cases[] = {
        {"simulator",
         {{"appKey", "k"}, {"for_kids", true}, {"extra", 1}},
         {{"appKey", "k"}, {"extra", 1}, {"testMode", true}, {"childDirectedTreatment", true}}},
        {"amazon-tablet",
         {{"appKey", "k"}, {"for_kids", false}},
         {{"appKey", "k"}, {"testMode", false}, {"childDirectedTreatment", false}}},
        {"simulator",
         {{"appKey", "k"}, {"testMode", false}, {"childDirectedTreatment", false}, {"for_kids", true}},
         {{"appKey", "k"}, {"testMode", false}, {"childDirectedTreatment", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.dump());
        Network t(c.device);
        auto appodeal = t.appodeal(c.entry);
        // No consent was set on this bench, yet the SDK has been started by the constructor,
        // unlike AdMob's and Kidoz's.
        EXPECT_EQ(t.sdk.initOptions, c.expected);
        // Being neither valid nor started keeps this provider out of the manager's walk for ads,
        // and start() passes it over. User details still arrive, because the manager sends those
        // to every provider.
        EXPECT_FALSE(appodeal->valid());
        EXPECT_FALSE(appodeal->started());
        EXPECT_TRUE(appodeal->setUserDetails({{"age", 5}}));
        EXPECT_EQ(t.sdk.calls, (Calls{"init", R"(setUserDetails {"age":5})"}));
        sdkEvent(t.sdk, "init");
        sdkEvent(t.sdk, "clicked", "banner");
        EXPECT_EQ(t.events, (Calls{"init", "clicked"}));
    }
}

TEST(AdsAppodeal, WithoutAKeyThereIsNoSdk) {
    Network t;
    // The key must be a text; a number counts as no key. sdkStarted() tells whether the SDK itself
    // was started, which started() cannot, as that is false for Appodeal even with a good key.
    auto appodeal = t.appodeal({{"appKey", 12}});
    EXPECT_EQ(t.f.linesWith("Cannot initialize AdsAppodeal. Invalid key provided"), 1);
    EXPECT_FALSE(appodeal->sdkStarted());
    EXPECT_FALSE(appodeal->setUserDetails({{"age", 5}}));
    EXPECT_TRUE(t.sdk.calls.empty());
}

// The simulator never has an Appodeal ad loaded; a device asks the SDK. The kept rewarded-video
// callback hears the end of its video once.
TEST(AdsAppodeal, ShowsOnlyWhatTheSdkHasLoaded) {
    Network sim("simulator");
    auto onSim = sim.appodeal({{"appKey", "k"}});
    // The fake would answer that the interstitial is loaded, so the refusal below is the
    // provider's own rule for the simulator.
    sim.sdk.loaded = {"interstitial"};
    EXPECT_FALSE(onSim->showInterstitial());
    EXPECT_EQ(sim.f.linesWith("Interstitial ad not loaded"), 1);

    Network t;
    auto appodeal = t.appodeal({{"appKey", "k"}});
    // No "init" event is sent in this test: unlike the AdMob provider, this one goes by the SDK's
    // answer without waiting for it.
    t.sdk.loaded = {"rewardedVideo", "banner"};
    int rewards = 0;
    EXPECT_TRUE(appodeal->showRewardedVideo([&] { ++rewards; }));
    EXPECT_TRUE(appodeal->showBanner({{"position", "bottom"}}));
    // For Appodeal the end of playback earns the reward. The first event uses up the callback, so
    // the second finds none and the count stays at 1.
    sdkEvent(t.sdk, "playbackEnded", "rewardedVideo");
    sdkEvent(t.sdk, "playbackEnded", "rewardedVideo");
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(t.f.ignores().empty());  // Appodeal leaves analytics alone
    EXPECT_EQ(t.sdk.calls, (Calls{"init", "show rewardedVideo", R"(show banner {"position":"bottom"})"}));
}

// The app's own road: every network configured, on the SDK stand-in, no consent recorded. Only
// the house provider serves; with consent and start the networks start but have nothing to show.
TEST(NetworkProviders, WithoutConsentOnlyTheHouseProviderServes) {
    AdsFixture f;
    // No factory is passed, so the manager builds its real providers here instead of ones on a
    // FakeSdk.
    ads::AdsManager manager(f.ctx, f.http);
    manager.init({{"amazon",
                   {{"for_kids", true},
                    {"providers",
                     {{"house", json::object()},
                      {"admob", kAdmob},
                      {"kidoz", kKidoz},
                      {"appodeal", {{"appKey", "k"}}}}}}}});
    Calls tags, started;  // started networks
    for (const auto& p : manager.providers()) {
        tags.push_back(p->type());
        if (p->started() && p->type() != "HOUSE") started.push_back(p->type());
    }
    EXPECT_EQ(tags, (Calls{"ADMOB", "KIDOZ", "HOUSE", "APPODEAL"}));
    EXPECT_TRUE(started.empty());
    // This goes by the networks built, not by those started: it is already true while the started
    // list is empty, and false for a manager with the house provider alone.
    EXPECT_TRUE(manager.IsNetworksEnabled());
    EXPECT_EQ(manager.findProvider("APPODEAL"), nullptr);

    manager.consent().set(ConsentLevel::Yes);
    // The consent is recorded first because start() is the step that takes it up; AdMob and Kidoz
    // become findable after it, while Appodeal does not.
    manager.start();
    EXPECT_NE(manager.findProvider("ADMOB"), nullptr);
    EXPECT_NE(manager.findProvider("KIDOZ"), nullptr);
    EXPECT_EQ(manager.findProvider("APPODEAL"), nullptr);
    EXPECT_FALSE(manager.showInterstitial());
    EXPECT_FALSE(manager.showBanner(json::object()));
    EXPECT_FALSE(manager.showPanelView(false));
    EXPECT_FALSE(manager.canShowRewardedVideo());
    // Nothing was shown, so analytics must never have been told to ignore anything; a provider
    // that did so before a refused show would fail here.
    EXPECT_TRUE(f.ignores().empty());
}

}  // namespace

// A full-screen ad that fails instead of closing must not leave the session hits silenced for
// the rest of the run; a banner that fails to load has nothing to undo.
TEST(NetworkProviders, AFailedFullScreenAdLetsAnalyticsSpeakAgain) {
    for (const char* network : {"admob", "kidoz"}) {
        for (const char* type : {"interstitial", "rewardedVideo"}) {
            SCOPED_TRACE(std::string(network) + " " + type);
            Network t;
            t.f.consent.set(ConsentLevel::Yes);
            std::unique_ptr<ads::AdsBase> provider;
            // Both sides would be character pointers without the std::string, and == would compare
            // addresses instead of text.
            if (network == std::string("admob"))
                provider = t.admob(json{{"appId", "a"},
                                        {"interstitial", {{"adUnitId", "i"}}},
                                        {"rewardedVideo", {{"adUnitId", "r"}}}});
            else
                provider = t.kidoz();
            sdkEvent(t.sdk, "init");
            // Set after "init" and limited to the type under test, so that the show below can
            // succeed for that type only.
            t.sdk.loaded = {type};
            const bool shown = type == std::string("interstitial") ? provider->showInterstitial()
                                                                   : provider->showRewardedVideo([] {});
            ASSERT_TRUE(shown);
            EXPECT_EQ(t.f.ignores(), (std::vector<bool>{true}));
            // The banner fails while the full-screen ad is still up. Ending the silence on just
            // any failure would let analytics speak during the ad, so the list must stay at one
            // true until the shown type itself fails.
            sdkEvent(t.sdk, "failed", "banner", {{"response", "no fill"}});
            EXPECT_EQ(t.f.ignores(), (std::vector<bool>{true})) << "a banner's failure changes nothing";
            sdkEvent(t.sdk, "failed", type, {{"response", "render error"}});
            EXPECT_EQ(t.f.ignores(), (std::vector<bool>{true, false}));
        }
    }
}
