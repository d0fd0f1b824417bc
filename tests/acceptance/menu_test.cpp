// The main menu in the whole app, headless: the rate flow on each store profile with the
// parental gate off and on (right and wrong answers, typed on the gate's keys), the rating
// popup on the launches that are due and once per run, the buttons' fade, the settings popup,
// the empty house-ad slot, and the window gate staying shut on the menu's road.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/headless/recording_audio.hpp"
#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/audio/sound.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/persistence/user_data.hpp"
#include "game/scenes/menu_scene.hpp"
#include "support/app_harness.hpp"
#include "ui/gates/parent_gate_popup.hpp"
#include "ui/popups/app_settings_popup.hpp"
#include "ui/popups/rate_popup.hpp"

namespace {

using engine::TouchPhase;
using game::MenuScene;
using nlohmann::json;
using testing_support::AppHarness;

using testing_support::kFrame;

class RecordingAnalytics final : public foundation::AnalyticsService {
  public:
    void init(const json&, const std::string&, const std::string&) override {}
    void event(const std::string& category, const std::string& action, const json& label,
               const std::string& tracker, std::optional<double> value) override {
        (void)value;
        events.push_back({category, action, label, tracker});
    }
    void scene(const std::string& name, const std::string& tracker) override {
        (void)tracker;
        scenes.push_back(name);
    }
    void setIgnore(bool ignore) override { (void)ignore; }
    std::vector<json> events;
    std::vector<std::string> scenes;
};

// An ad layer that answers one fixed house-ad record.
class HouseAds final : public foundation::AdsService {
  public:
    explicit HouseAds(json record) : m_record(std::move(record)) {}
    std::optional<json> showNativeAd(const std::string& provider) override {
        asked.push_back(provider);
        return m_record;
    }
    std::vector<std::string> asked;

  private:
    json m_record;
};

json houseRecord(bool focused) {
    json r = {{"image", "Resource/Scratch4/color.jpg"},
              {"button", "Resource/Scratch3/menu.png"},
              {"title", "More vehicles"},
              {"link", "market://details?id=com.example.more"},
              {"creative", "creative7"},
              {"package", "com.example.more"},
              {"baseDir", "resource"}};
    if (focused) r["isFocused"] = true;
    return r;
}

struct MenuRun {
    explicit MenuRun(std::string profile) : device(std::move(profile)) {}

    // Launches and runs until the menu has appeared and its buttons have faded in.
    MenuScene* start(std::optional<bool> gate = std::nullopt) {
        g = h.launch({.device = device});
        if (!g) return nullptr;
        g->ctx().audio->keepRecord(true);
        for (int i = 0; i < 400 && !menu(); ++i) g->advance(kFrame);
        if (!menu()) return nullptr;
        g->ctx().layers.analytics = &analytics;
        if (gate) g->ctx().state->set("useParentGate", *gate);
        g->advance(800);
        return menu();
    }
    MenuScene* menu() { return dynamic_cast<MenuScene*>(g->engine().scenes().currentScene()); }
    ui::PopupManager& popups() { return *g->services().ui.popupManager; }
    // The open (not hidden) popup of the kind, or null.
    template <class P>
    P* open() {
        for (ui::PopupId id = 1; id < 64; ++id)
            if (auto* w = popups().find(id); w && !w->isHidden())
                if (auto* p = dynamic_cast<P*>(&w->popup())) return p;
        return nullptr;
    }
    void tapAt(double contentX, double contentY) {
        const auto& stage = g->engine().display().stage();
        for (auto phase : {TouchPhase::Began, TouchPhase::Ended}) {
            g->engine().inject(engine::TouchInput{phase, contentX + stage.x, contentY + stage.y, 1, true});
            g->advance(kFrame);
        }
    }
    void tap(const engine::DisplayObject& obj) {
        const auto p = obj.localToContent({0, 0});
        tapAt(p.x, p.y);
    }
    // The popup's layer in frame order (0-based).
    engine::DisplayObject& layer(ui::Popup& popup, size_t index) {
        return *popup.popupObject()->childAt(index);
    }
    // Presses the gate's key: frames run "1", "10", "2" ... "9" after seven pictures.
    void pressKey(ui::ParentGatePopup& gate, int key) {
        const size_t index = key == 1 ? 7 : key == 10 ? 8 : static_cast<size_t>(key) + 7;
        tap(layer(gate, index));
    }
    std::vector<std::string> urls() {
        std::vector<std::string> out;
        for (const auto& r : g->recordedNative()->record())
            if (r.value("op", "") == "openUrl") out.push_back(r.value("url", ""));
        return out;
    }
    size_t ratingPopups() {
        return static_cast<game::menu::StandInStoreRating&>(*g->services().storeRating).shown.size();
    }
    int clicks() {
        int n = 0;
        for (const auto& e : static_cast<engine::RecordingAudio&>(*g->ctx().audio).eventsOf("play"))
            n += e.path == "Resource/Sounds/Clicks/click.mp3";
        return n;
    }

    std::string device;
    AppHarness h;
    app::GameApp* g = nullptr;
    RecordingAnalytics analytics;
};

struct StoreCase {
    const char* device;
    std::string url;  // empty: no link opens
    bool ratingPopup;
};

const std::vector<StoreCase> kStores = {
    {"google-phone", "https://play.google.com/store/apps/details?id=com.Tarnwhistle.Mottlebay", false},
    {"amazon-tablet", "http://www.amazon.com/gp/mas/dl/android?p=com.Tarnwhistle.Mottlebay", false},
    {"simulator", "http://www.amazon.com/gp/mas/dl/android?p=com.Tarnwhistle.Mottlebay", false},
    {"iphone", "", true},
};

TEST(MenuRateFlow, GateOffOpensEachStoresPageAtOnceWithAClick) {
    for (const auto& c : kStores) {
        SCOPED_TRACE(c.device);
        MenuRun r(c.device);
        MenuScene* menu = r.start(false);
        ASSERT_TRUE(menu);
        ASSERT_EQ(r.analytics.scenes.size(), 0u) << "the screen view was sent before the recorder went in";
        const int clicksBefore = r.clicks();
        r.tap(*menu->rateButton());
        EXPECT_EQ(r.clicks(), clicksBefore + 1);
        EXPECT_EQ(r.g->ctx().state->get("hasRatedGame"), true);
        ASSERT_EQ(r.analytics.events.size(), 1u);
        EXPECT_EQ(r.analytics.events[0],
                  json::array({"MenuScene", "onRateGame", "com.Tarnwhistle.Mottlebay", "ga_app"}));
        EXPECT_EQ(r.urls(), c.url.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.url});
        EXPECT_EQ(r.ratingPopups(), c.ratingPopup ? 1u : 0u);
        if (c.ratingPopup) {
            const auto& shown =
                static_cast<game::menu::StandInStoreRating&>(*r.g->services().storeRating).shown;
            EXPECT_EQ(shown[0].iOSAppId, "1000000001");
            EXPECT_EQ(shown[0].supportedAndroidStores, (std::vector<std::string>{"google", "amazon"}));
        }
        EXPECT_FALSE(r.open<ui::ParentGatePopup>());
    }
}

TEST(MenuRateFlow, GateOnOpensThePageOnlyAfterTheRightKey) {
    for (const auto& c : kStores) {
        SCOPED_TRACE(c.device);
        MenuRun r(c.device);
        MenuScene* menu = r.start(true);
        ASSERT_TRUE(menu);
        const int clicksBefore = r.clicks();
        // A wrong key: the gate closes and nothing else happens.
        r.tap(*menu->rateButton());
        auto* gate = r.open<ui::ParentGatePopup>();
        ASSERT_TRUE(gate);
        const int right = std::stoi(gate->solution());
        r.pressKey(*gate, right == 9 ? 1 : right + 1);
        EXPECT_FALSE(r.open<ui::ParentGatePopup>());
        EXPECT_FALSE(r.g->ctx().state->has("hasRatedGame"));
        EXPECT_TRUE(r.analytics.events.empty());
        EXPECT_TRUE(r.urls().empty());
        EXPECT_EQ(r.ratingPopups(), 0u);
        // The right key: the mark, the event and the page, once; the button itself made no click.
        r.tap(*menu->rateButton());
        gate = r.open<ui::ParentGatePopup>();
        ASSERT_TRUE(gate);
        r.pressKey(*gate, std::stoi(gate->solution()));
        EXPECT_FALSE(r.open<ui::ParentGatePopup>());
        EXPECT_EQ(r.g->ctx().state->get("hasRatedGame"), true);
        EXPECT_EQ(r.analytics.events.size(), 1u);
        EXPECT_EQ(r.urls(), c.url.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.url});
        EXPECT_EQ(r.ratingPopups(), c.ratingPopup ? 1u : 0u);
        EXPECT_EQ(r.clicks(), clicksBefore);
    }
}

// A device of no store: the mark and the event stay, the empty link is not opened, one line.
TEST(MenuRateFlow, NoStoreKeepsTheMarkAndTheEventAndOpensNothing) {
    AppHarness probe;
    const auto profile = probe.dataDir() / "desk.json";
    std::ofstream(profile) << R"({"environment": "device", "store": "none", "platformName": "Linux"})";
    MenuRun r(profile.string());
    MenuScene* menu = r.start(false);
    ASSERT_TRUE(menu);
    r.tap(*menu->rateButton());
    EXPECT_EQ(r.g->ctx().state->get("hasRatedGame"), true);
    ASSERT_EQ(r.analytics.events.size(), 1u);
    EXPECT_EQ(r.analytics.events[0][2], nullptr);
    EXPECT_TRUE(r.urls().empty());
    EXPECT_EQ(r.ratingPopups(), 0u);
    EXPECT_EQ(r.h.linesWith("no store page for platform false: nothing opens").size(), 1u);
}

// The first run counts 2: the popup comes on the third and seventh run, once however often the
// menu is entered, and its rate button runs the flow and closes it.
TEST(MenuRatingPopup, ComesOnTheThirdAndSeventhRunOncePerRun) {
    AppHarness h;
    std::vector<int> shownOn;
    for (int run = 1; run <= 7; ++run) {
        SCOPED_TRACE(run);
        auto* g = h.launch({.device = "google-phone"});
        ASSERT_TRUE(g);
        for (int i = 0; i < 400 && !dynamic_cast<MenuScene*>(g->engine().scenes().currentScene()); ++i)
            g->advance(kFrame);
        auto* menu = dynamic_cast<MenuScene*>(g->engine().scenes().currentScene());
        ASSERT_TRUE(menu);
        g->advance(800);
        if (menu->ratePopup() != 0) {
            shownOn.push_back(run);
            EXPECT_EQ(g->ctx().userData->numLaunch % 4, 0);
            auto* wrapper = g->services().ui.popupManager->find(menu->ratePopup());
            ASSERT_TRUE(wrapper);
            // It covers the menu: a tap on the play button reaches the overlay, not the button.
            const auto p = menu->playButton()->localToContent({0, 0});
            g->engine().inject(engine::TouchInput{TouchPhase::Began, p.x, p.y, 1, true});
            g->engine().inject(engine::TouchInput{TouchPhase::Ended, p.x, p.y, 1, true});
            g->advance(kFrame);
            EXPECT_EQ(g->engine().scenes().getSceneName("current"), MenuScene::kName);
            EXPECT_FALSE(wrapper->isHidden());
            // Closed by hand, then the menu again in the same run: no second popup.
            wrapper->hide();
            g->engine().scenes().gotoScene(MenuScene::kChooser);
            g->advance(kFrame * 2);
            g->engine().scenes().gotoScene(MenuScene::kName);
            g->advance(kFrame * 2);
            auto* again = dynamic_cast<MenuScene*>(g->engine().scenes().currentScene());
            ASSERT_TRUE(again);
            EXPECT_EQ(again->ratePopup(), 0u);
        }
        h.quit();
    }
    EXPECT_EQ(shownOn, (std::vector<int>{3, 7}));
}

TEST(MenuRatingPopup, ItsRateButtonRunsTheFlowAndClosesIt) {
    AppHarness probe;
    MenuRun r("google-phone");
    std::filesystem::create_directories(r.h.dataDir() / "documents");
    std::ofstream(r.h.dataDir() / "documents/data.json") << R"({"numLaunch": 3, "rateApp": false})";
    MenuScene* menu = r.start(false);
    ASSERT_TRUE(menu);
    ASSERT_NE(menu->ratePopup(), 0u);
    auto* rating = r.open<ui::RatePopup>();
    ASSERT_TRUE(rating);
    r.tap(r.layer(*rating, 2));  // RateButton
    EXPECT_FALSE(r.open<ui::RatePopup>());
    EXPECT_EQ(r.urls(), (std::vector<std::string>{kStores[0].url}));
    EXPECT_EQ(r.g->ctx().state->get("hasRatedGame"), true);
}

TEST(Menu, ButtonsFadeInAndTheSettingsButtonOpensItsPopup) {
    MenuRun r("simulator");
    r.g = r.h.launch({.device = "simulator"});
    ASSERT_TRUE(r.g);
    for (int i = 0; i < 400 && !r.menu(); ++i) r.g->advance(kFrame);
    MenuScene* menu = r.menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(r.h.linesWith("Couldn't find an app to show").size(), 1u);
    const double shown = r.g->engine().clock().nowMs();
    auto* buttons = menu->buttons();
    ASSERT_TRUE(buttons);
    EXPECT_EQ(buttons->alpha, 0);
    r.g->advance(250 - kFrame - 1);
    EXPECT_EQ(buttons->alpha, 0);
    r.g->advance(shown + 500 - r.g->engine().clock().nowMs());
    EXPECT_NEAR(buttons->alpha, 0.5, 2 * kFrame / 500);
    r.g->advance(shown + 750 + kFrame - r.g->engine().clock().nowMs());
    EXPECT_EQ(buttons->alpha, 1);
    EXPECT_TRUE(r.g->ctx().sound->musicPlaying());
    r.tap(*menu->settingsButton());
    EXPECT_TRUE(r.open<ui::AppSettingsPopup>());
    // The window gate is the more-games screen's, on Apple only; the menu never opens it.
    EXPECT_FALSE(r.g->services().ui.parentLock->gui().getWindow(ui::ParentLock::kWindow));
}

// The tile: asked once per build with "HOUSE"; 100 wide before its 0.9 scale, in the corner;
// the focused app's link opens as delivered (gate off, with a click), the more-games screen
// comes only after the gate's right key.
TEST(MenuHouseAd, TileOpensTheFocusedLinkOrTheMoreGamesScreen) {
    for (bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "focused" : "not focused");
        MenuRun r("google-phone");
        ASSERT_TRUE(r.start(!focused));
        auto ads = std::make_unique<HouseAds>(houseRecord(focused));
        auto* asked = &ads->asked;
        r.g->services().ads.adsManager = std::move(ads);
        r.g->engine().scenes().registerScene(MenuScene::kMoreGames,
                                             [] { return std::make_unique<engine::Scene>(); });
        r.g->engine().scenes().gotoScene(MenuScene::kChooser);
        r.g->advance(kFrame * 2);
        asked->clear();  // the chooser asks too
        r.g->engine().scenes().gotoScene(MenuScene::kName);
        r.g->advance(800);
        MenuScene* menu = r.menu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(*asked, std::vector<std::string>{"HOUSE"});
        engine::Group* tile = menu->houseAdTile();
        ASSERT_TRUE(tile);
        const auto& screen = r.g->ctx().screen;
        const auto* card = tile->childAt(0);
        EXPECT_DOUBLE_EQ(card->width, 100);
        EXPECT_NEAR(tile->x + 0.9 * card->width / 2, screen.w - 5, 1e-9);
        EXPECT_NEAR(tile->y + 0.9 * card->height / 2, screen.h - 5, 1e-9);
        r.tap(*tile->childAt(1));
        if (focused) {
            EXPECT_EQ(r.urls(), std::vector<std::string>{"market://details?id=com.example.more"});
        } else {
            EXPECT_EQ(r.g->engine().scenes().getSceneName("current"), MenuScene::kName);
            auto* gate = r.open<ui::ParentGatePopup>();
            ASSERT_TRUE(gate);
            r.pressKey(*gate, std::stoi(gate->solution()));
            r.g->advance(kFrame);
            EXPECT_EQ(r.g->engine().scenes().getSceneName("current"), MenuScene::kMoreGames);
            EXPECT_TRUE(r.urls().empty());
        }
        EXPECT_TRUE(r.analytics.events.empty());
    }
}

}  // namespace
