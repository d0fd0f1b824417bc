// The ad layer in the whole app, headless: start-up builds the real ad manager from the game's
// settings.json on every store profile, with the house provider as its only provider, and on
// the simulator an interstitial becomes a toast once the new or returning user's first wait is
// over.
#include <gtest/gtest.h>

#include "ads/ads_manager.hpp"
#include "support/app_harness.hpp"

namespace {

using testing_support::AppHarness;
using Limits = ads::AdsFrequency::Limits;

ads::AdsManager* managerOf(app::GameApp& g) {
    return dynamic_cast<ads::AdsManager*>(g.services().ads.adsManager.get());
}

// Moves the wall clock on without running frames (the caps count wall-clock seconds).
void jumpWallClock(app::GameApp& g, int64_t seconds) {
    auto& clock = dynamic_cast<engine::ManualClock&>(g.engine().clock());
    const int64_t start = clock.wallSeconds() - static_cast<int64_t>(clock.nowMs() / 1000.0);
    clock.setWallStart(start + seconds);
}

// The texts of the toasts on the stage.
std::vector<std::string> toasts(app::GameApp& g) {
    std::vector<std::string> out;
    auto& stage = g.engine().display().stage();
    for (size_t i = 0; i < stage.numChildren(); ++i) {
        auto* group = dynamic_cast<engine::Group*>(stage.child(i));
        if (!group || group->name != "toast") continue;
        for (size_t j = 0; j < group->numChildren(); ++j)
            if (auto* t = dynamic_cast<engine::TextObject*>(group->child(j))) out.push_back(t->text());
    }
    return out;
}

TEST(AdsStartup, BuildsTheManagerFromSettingsOnEveryStoreProfile) {
    for (const char* device :
         {"simulator", "iphone", "ipad", "google-phone", "google-tablet", "amazon-tablet"}) {
        SCOPED_TRACE(device);
        AppHarness h;
        app::GameApp* g = h.launch({.device = device});
        ASSERT_TRUE(g);
        ads::AdsManager* m = managerOf(*g);
        ASSERT_TRUE(m) << "start-up left another ad layer in place";
        ASSERT_EQ(m->providers().size(), 1u);
        EXPECT_EQ(m->providers()[0]->type(), "HOUSE");
        EXPECT_FALSE(m->IsNetworksEnabled());
        ASSERT_TRUE(m->frequency().initialized());
        EXPECT_EQ(m->frequency().caps("interstitial")->newUser, (Limits{180, 240}));
        EXPECT_EQ(m->frequency().caps("interstitial")->returningUser, (Limits{120, 180}));
        // The tiles of the menu and the chooser are never held back.
        EXPECT_EQ(m->frequency().caps("nativeAd")->newUser, (Limits{}));
        EXPECT_EQ(m->frequency().caps("nativeAd")->returningUser, (Limits{}));
        g->advance(1000);
        EXPECT_TRUE(toasts(*g).empty());
    }
    AppHarness sim;
    sim.launch({.device = "simulator"});
    EXPECT_EQ(sim.linesWith("Initializing house").size(), 1u);
}

// The first run is a new user's (180 s before the first interstitial), the next a returning
// user's (120 s).
TEST(AdsStartup, OnTheSimulatorAnInterstitialIsAToastOnceTheFirstWaitIsOver) {
    AppHarness h;
    app::GameApp* g = h.launch({.device = "simulator"});
    ASSERT_TRUE(g);
    ads::AdsManager* m = managerOf(*g);
    ASSERT_TRUE(m);
    jumpWallClock(*g, 179);
    EXPECT_FALSE(m->showInterstitial());
    jumpWallClock(*g, 180);
    EXPECT_TRUE(m->showInterstitial());
    g->advance(1000);
    EXPECT_EQ(toasts(*g), (std::vector<std::string>{"Ad interstitial Called For (Simulator Warning)"}));
    EXPECT_FALSE(m->showInterstitial());  // 240 s to the next
    g->advance(2000);
    EXPECT_TRUE(toasts(*g).empty());

    g = h.launch({.device = "simulator"});
    ASSERT_TRUE(g);
    m = managerOf(*g);
    ASSERT_TRUE(m);
    jumpWallClock(*g, 119);
    EXPECT_FALSE(m->showInterstitial());
    jumpWallClock(*g, 120);
    EXPECT_TRUE(m->showInterstitial());
    // The app ends while the toast still shows: nothing of it runs after.
    g->advance(500);
    EXPECT_EQ(toasts(*g).size(), 1u);
    h.quit();
}

}  // namespace
