// The more-games screen in the whole app, headless on 569-wide phones, with an ad layer of the
// test's own listing house apps whose pictures lie in the documents folder: the header and the
// tiles' geometry with the common title size, the window gate on Apple only (a wrong answer
// opens and sends nothing, a right one opens the link as delivered), the web store page and
// "PromoClicked" elsewhere even with the gate switch on, the 10-unit hand-over to the list,
// the back button and key, and what entering reports.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/display/text_object.hpp"
#include "engine/platform/headless/recording_audio.hpp"
#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/persistence/state.hpp"
#include "game/scenes/level_scene.hpp"
#include "game/scenes/menu_scene.hpp"
#include "game/scenes/more_games_layout.hpp"
#include "game/scenes/more_games_scene.hpp"
#include "support/app_harness.hpp"

namespace {

namespace fs = std::filesystem;
using engine::TouchPhase;
using game::MoreGamesScene;
using nlohmann::json;
using testing_support::AppHarness;

using testing_support::kFrame;
constexpr double kTolerance = 1e-6;

// Every report in the order it was made: ["event", category, action, label, tracker] or
// ["scene", name].
class AnalyticsCalls final : public foundation::AnalyticsService {
  public:
    void init(const json&, const std::string&, const std::string&) override {}
    void event(const std::string& category, const std::string& action, const json& label,
               const std::string& tracker, std::optional<double>) override {
        calls.push_back({"event", category, action, label, tracker});
    }
    void scene(const std::string& name, const std::string&) override { calls.push_back({"scene", name}); }
    void setIgnore(bool) override {}
    std::vector<json> calls;
};

// An ad layer that lists the same house apps at every ask, and has no single tile to offer.
class HouseApps final : public foundation::AdsService {
  public:
    explicit HouseApps(std::vector<json> records) : m_records(std::move(records)) {}
    void showAllNativeAds(std::vector<json>& list, const std::string& provider) override {
        asked.push_back(provider);
        list.insert(list.end(), m_records.begin(), m_records.end());
    }
    std::vector<std::string> asked;

  private:
    std::vector<json> m_records;
};

json app(int k, const std::string& title) {
    static const char* kPictures[] = {"sun.png", "wave.png", "leaf.png"};
    const std::string id = "com.example.app" + std::to_string(k);
    return {{"image", std::string("more_games/") + kPictures[(k - 1) % 3]},
            {"button", "more_games/sun.png"},
            {"title", title},
            {"link", "market://details?id=" + id},
            {"creative", "1x1"},
            {"package", id},
            {"baseDir", "documents"}};
}

std::vector<json> apps(int n) {
    std::vector<json> out;
    for (int k = 1; k <= n; ++k) out.push_back(app(k, "Game " + std::to_string(k)));
    return out;
}

struct MoreGamesRun {
    explicit MoreGamesRun(std::string profile) : device(std::move(profile)) {}

    // Launches, waits for the menu, puts in the recorders and the house apps, then enters the
    // screen from `from` (the menu when empty).
    MoreGamesScene* start(std::vector<json> records, const std::string& from = "", json params = nullptr) {
        fs::create_directories(h.dataDir() / "documents/more_games");
        for (const char* name : {"sun.png", "wave.png", "leaf.png"})
            fs::copy_file(fs::path(SCRATCH_TEST_DATA) / "more_games" / name,
                          h.dataDir() / "documents/more_games" / name, fs::copy_options::overwrite_existing);
        g = h.launch({.device = device});
        if (!g) return nullptr;
        for (int i = 0; i < 400 && current() != game::MenuScene::kName; ++i) g->advance(kFrame);
        if (current() != game::MenuScene::kName) return nullptr;
        g->advance(800);
        g->ctx().audio->keepRecord(true);
        g->ctx().layers.analytics = &analytics;
        auto ads = std::make_unique<HouseApps>(std::move(records));
        houseApps = ads.get();
        g->services().ads.adsManager = std::move(ads);
        if (!from.empty()) go(from);
        go(MoreGamesScene::kName, std::move(params));
        return screen();
    }
    void go(const std::string& scene, json params = nullptr) {
        g->engine().scenes().gotoScene(scene, std::move(params));
        g->advance(kFrame * 2);
    }
    std::string current() { return g->engine().scenes().getSceneName("current"); }
    MoreGamesScene* screen() { return dynamic_cast<MoreGamesScene*>(g->engine().scenes().currentScene()); }

    void touch(TouchPhase phase, engine::Point at, double afterMs = kFrame) {
        const auto& stage = g->engine().display().stage();
        g->engine().inject(engine::TouchInput{phase, at.x + stage.x, at.y + stage.y, 1, true});
        g->advance(afterMs);
    }
    void tap(engine::Point at) {
        touch(TouchPhase::Began, at);
        touch(TouchPhase::Ended, at);
    }
    // The middle of a tile's picture, in content coordinates.
    engine::Point tileCentre(size_t index) {
        const double T = game::more_games::tileWidth(g->ctx().screen.w);
        return screen()->tiles().at(index)->localToContent({T / 2, T / 2});
    }
    void key(const std::string& name, engine::KeyPhase phase) {
        g->engine().inject(engine::KeyEvent{name, phase});
        g->advance(kFrame);
    }

    ui::ParentLock& lock() { return *g->services().ui.parentLock; }
    engine::GuiWindow* gate() { return lock().gui().getWindow(ui::ParentLock::kWindow); }
    // Presses a button of the open gate once its fade-in is over.
    void answer(int number) {
        g->advance(600);
        for (auto* w : gate()->widgets())
            if (w->name == "BUT_" + std::to_string(number)) return tap(w->localToContent({0, 0}));
        ADD_FAILURE() << "no button " << number;
    }
    std::vector<std::string> urls() {
        std::vector<std::string> out;
        for (const auto& r : g->recordedNative()->record())
            if (r.value("op", "") == "openUrl") out.push_back(r.value("url", ""));
        return out;
    }
    std::vector<int> navigationChannels() {
        std::vector<int> out;
        for (const auto& e : static_cast<engine::RecordingAudio&>(*g->ctx().audio).eventsOf("play"))
            if (e.path == MoreGamesScene::kNavigationSound) out.push_back(e.channel.value_or(0));
        return out;
    }

    std::string device;
    AppHarness h;
    app::GameApp* g = nullptr;
    AnalyticsCalls analytics;
    HouseApps* houseApps = nullptr;
};

TEST(MoreGames, HeaderAndTilesOnTheWideScreen) {
    MoreGamesRun r("google-phone");
    auto records = apps(5);
    records[2]["title"] = "Ocean Friends";  // the longest: 13 bytes
    MoreGamesScene* s = r.start(records);
    ASSERT_TRUE(s);
    const auto& screen = r.g->ctx().screen;
    ASSERT_DOUBLE_EQ(screen.w, 569);
    EXPECT_EQ(r.houseApps->asked, std::vector<std::string>{"HOUSE"});

    // Header, lowest first after the background and the list: shadow, band, title, button.
    std::vector<std::string> order;
    for (size_t i = 0; i < s->view()->numChildren(); ++i) order.push_back(s->view()->child(i)->name);
    EXPECT_EQ(order,
              (std::vector<std::string>{"background", "list", "headerShadow", "header", "title", "back"}));
    auto* shadow = static_cast<engine::RectObject*>(s->view()->child(2));
    ASSERT_TRUE(shadow->fillEffect);
    EXPECT_EQ(shadow->fillEffect->kind, engine::FillEffect::Kind::LinearWipe);
    EXPECT_DOUBLE_EQ(shadow->localToContent({0, 0}).y, 48);
    EXPECT_EQ(s->title()->kindName(), "embossedText");
    auto* titleText = dynamic_cast<engine::TextObject*>(s->title());
    ASSERT_TRUE(titleText);
    EXPECT_EQ(titleText->style().size, 32);
    EXPECT_NEAR(s->title()->localToContent({0, 0}).y + s->title()->height / 2, 25, kTolerance);
    const auto back = s->backButton()->localToContent({0, 0});
    EXPECT_DOUBLE_EQ(back.x, 5);
    EXPECT_DOUBLE_EQ(back.y, 5);
    EXPECT_DOUBLE_EQ(s->backButton()->width, 40);
    EXPECT_DOUBLE_EQ(s->list()->localToContent({0, 0}).y, 50);
    EXPECT_DOUBLE_EQ(s->list()->def().height, screen.h - 50);
    EXPECT_DOUBLE_EQ(s->list()->def().bottomPadding, 15) << "room below the last row";

    // One size for every title, from 13 letters "a" in the tile's width.
    ASSERT_TRUE(s->titleFit());
    const auto fit = r.g->ctx().fonts->calculateOptimalFontSize(13, 117.25, "LilitaOne-Regular");
    EXPECT_EQ(*s->titleFit(), fit);
    EXPECT_GT(fit.size, 8);
    ASSERT_EQ(s->tiles().size(), 5u);
    const double xs[] = {20, 157.25, 294.5, 431.75, 20};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        engine::Group* tile = s->tiles()[i];
        EXPECT_DOUBLE_EQ(tile->x, xs[i]);
        const auto* card = tile->child(0);
        const auto* picture = tile->child(1);
        const auto* title = static_cast<const engine::TextObject*>(tile->child(2));
        EXPECT_DOUBLE_EQ(card->width, 117.25);
        EXPECT_DOUBLE_EQ(card->height, 117.25 + fit.height + 1);
        EXPECT_EQ(picture->kindName(), "image");
        EXPECT_DOUBLE_EQ(picture->width, 97.25);
        EXPECT_DOUBLE_EQ(picture->localToContent({0, 0}).x - tile->localToContent({0, 0}).x, 10);
        EXPECT_EQ(title->style().size, fit.size);
        EXPECT_DOUBLE_EQ(title->y, 112.25);
    }
    EXPECT_DOUBLE_EQ(s->tiles()[3]->x + 117.25, 549);
    EXPECT_DOUBLE_EQ(s->tiles()[4]->y, 10 + s->tiles()[3]->localBounds().height + 10);
}

TEST(MoreGames, ATitleOfWideLettersPushesTheNextTile) {
    MoreGamesRun r("google-phone");
    auto records = apps(3);
    // As many bytes as the longest "a" title, in letters far wider than "a".
    records[0]["title"] = "WWWWWWWWWWWWW";
    records[1]["title"] = "aaaaaaaaaaaaa";
    MoreGamesScene* s = r.start(records);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->tiles().size(), 3u);
    const double wide = s->tiles()[0]->child(2)->width;
    ASSERT_GT(wide, 117.25);
    EXPECT_NEAR(s->tiles()[0]->localBounds().width, wide, kTolerance);
    EXPECT_NEAR(s->tiles()[1]->x, 20 + wide + 20, kTolerance);
    EXPECT_NEAR(s->tiles()[2]->x, s->tiles()[1]->x + 117.25 + 20, kTolerance);
}

TEST(MoreGames, NoHouseAppsNoTiles) {
    MoreGamesRun r("google-phone");
    MoreGamesScene* s = r.start({});
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->tiles().empty());
    EXPECT_FALSE(s->titleFit());
    EXPECT_EQ(s->list()->content().numChildren(), 0u);
}

// A picture that does not load leaves its tile a card and a title; an entry that is not a
// record is left out with one line.
TEST(MoreGames, BrokenRecordsListWhatTheyCan) {
    MoreGamesRun r("google-phone");
    auto records = apps(3);
    records[0]["image"] = "more_games/missing.png";
    records[1] = "not a record";
    MoreGamesScene* s = r.start(records);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->tiles().size(), 2u);
    EXPECT_EQ(s->tiles()[0]->numChildren(), 2u);
    EXPECT_EQ(s->tiles()[0]->child(1)->kindName(), "embossedText");
    EXPECT_DOUBLE_EQ(s->tiles()[1]->x, 157.25);
    EXPECT_EQ(r.h.linesWith("a house app that is not a record is left out").size(), 1u);
    r.tap(r.tileCentre(0));
    EXPECT_EQ(r.urls(),
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.app1"});
}

// Drawn headless: the blue band above the list, a tile's picture from the documents folder. With
// MORE_GAMES_SCREENSHOT set, the picture is also kept there.
TEST(MoreGames, TheScreenDrawsItsHeaderAboveItsTiles) {
    MoreGamesRun r("google-phone");
    auto records = apps(6);
    records[0]["title"] = "Sunny Day";
    records[1]["title"] = "Ocean Waves";
    records[2]["title"] = "Green Leaf";
    ASSERT_TRUE(r.start(records));
    const fs::path shot = r.h.dataDir() / "more_games.png";
    ASSERT_TRUE(r.g->takeScreenshot(shot));
    if (const char* keep = std::getenv("MORE_GAMES_SCREENSHOT"))
        fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_TRUE(loaded);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_TRUE(rgba);
    auto& engine = r.g->engine();
    const auto pixel = [&](double x, double y) {
        const int px = static_cast<int>((x - engine.screenOriginX()) * engine.pixelScale());
        const int py = static_cast<int>((y - engine.screenOriginY()) * engine.pixelScale());
        const auto* p = static_cast<const Uint8*>(rgba->pixels) + py * rgba->pitch + px * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const double w = r.g->ctx().screen.w;
    const auto near = [](std::vector<int> got, std::vector<int> want) {
        for (size_t k = 0; k < 3; ++k)
            if (std::abs(got[k] - want[k]) > 6) return false;
        return true;
    };
    EXPECT_TRUE(near(pixel(w - 10, 10), {0x03, 0xA9, 0xF4})) << "the header's blue";
    // The first tile's picture: the sun's middle, under the list's top at 50.
    EXPECT_TRUE(near(pixel(20 + 10 + 97.25 / 2, 50 + 10 + 10 + 97.25 / 2), {255, 200, 40}));
    SDL_FreeSurface(rgba);
}

// The gate on Apple devices only, whatever the switch says; elsewhere the web store page at
// once with the report.
TEST(MoreGames, ATileOpensItsPageThroughTheWindowGateOnAppleOnly) {
    struct Case {
        const char* device;
        bool gate;
    };
    for (const Case c : {Case{"iphone", true}, Case{"ipad", true}, Case{"google-phone", false},
                         Case{"amazon-tablet", false}}) {
        SCOPED_TRACE(c.device);
        MoreGamesRun r(c.device);
        ASSERT_TRUE(r.start(apps(3)));
        r.g->ctx().state->set("useParentGate", true);
        const size_t reportsOnEntry = r.analytics.calls.size();
        r.tap(r.tileCentre(1));
        EXPECT_EQ(r.navigationChannels().size(), 1u);
        for (int ch : r.navigationChannels()) EXPECT_GE(ch, 2);
        if (!c.gate) {
            EXPECT_FALSE(r.gate());
            EXPECT_EQ(r.urls(), std::vector<std::string>{
                                    "https://play.google.com/store/apps/details?id=com.example.app2"});
            ASSERT_EQ(r.analytics.calls.size(), reportsOnEntry + 1);
            EXPECT_EQ(r.analytics.calls.back(), json::array({"event", "CrossPromo", "PromoClicked",
                                                             "com.example.app2", "ga_crosspromo"}));
            continue;
        }
        ASSERT_TRUE(r.gate());
        EXPECT_TRUE(r.urls().empty());
        const int right = r.lock().sum().answer();
        r.answer(right == 9 ? 1 : right + 1);
        EXPECT_FALSE(r.gate());
        EXPECT_TRUE(r.urls().empty()) << "a wrong answer opens nothing";
        // Another tile, the right answer: its link as delivered.
        r.tap(r.tileCentre(2));
        ASSERT_TRUE(r.gate());
        r.answer(r.lock().sum().answer());
        EXPECT_FALSE(r.gate());
        EXPECT_EQ(r.urls(), std::vector<std::string>{"market://details?id=com.example.app3"});
        EXPECT_EQ(r.analytics.calls.size(), reportsOnEntry) << "no report on Apple";
        EXPECT_EQ(r.current(), MoreGamesScene::kName);
    }
}

// A move of more than 10 from the start hands the touch to the list, which follows the finger
// from there; a move of 10 is still a tap.
TEST(MoreGames, ADragOfMoreThanTenScrollsTheListAndOpensNothing) {
    struct Case {
        double handOver, lift;  // how far up the finger goes first, and where it lifts
        bool opens;
        double listY;
    };
    for (const Case c : {Case{10, 10, true, 0}, Case{11, 11, false, 0}, Case{11, 60, false, -49}}) {
        SCOPED_TRACE(::testing::Message() << c.handOver << " then " << c.lift);
        MoreGamesRun r("google-phone");
        MoreGamesScene* s = r.start(apps(12));  // three rows: more than the list shows
        ASSERT_TRUE(s);
        const auto from = r.tileCentre(4);
        r.touch(TouchPhase::Began, from);
        r.touch(TouchPhase::Moved, {from.x, from.y - c.handOver});
        // Rests before it lifts, so the list does not fling on.
        r.touch(TouchPhase::Moved, {from.x, from.y - c.lift}, 300);
        r.touch(TouchPhase::Ended, {from.x, from.y - c.lift});
        EXPECT_EQ(r.urls().size(), c.opens ? 1u : 0u);
        EXPECT_NEAR(s->list()->contentPosition().y, c.listY, kTolerance);
        EXPECT_EQ(s->list()->contentPosition().x, 0) << "it does not scroll sideways";
    }
}

// Back goes to the scene before (here the chooser), which the screen's entry had removed; the
// list goes when the screen hides.
TEST(MoreGames, BackButtonAndBackKeysReturnToThePreviousScene) {
    enum class Way { Button, BackKey, DeleteBackKey };
    for (Way way : {Way::Button, Way::BackKey, Way::DeleteBackKey}) {
        SCOPED_TRACE(static_cast<int>(way));
        MoreGamesRun r("iphone");
        MoreGamesScene* s = r.start(apps(2), game::LevelScene::kName);
        ASSERT_TRUE(s);
        EXPECT_FALSE(r.g->engine().scenes().isLoaded(game::LevelScene::kName)) << "hidden scenes are removed";
        auto* list = s->list();
        bool listGone = false;
        auto watch =
            r.g->engine().display().onRemoved([&](engine::DisplayObject& o) { listGone |= &o == list; });
        if (way == Way::Button) {
            const auto at = s->backButton()->localToContent({20, 20});
            r.tap(at);
            EXPECT_EQ(r.navigationChannels().size(), 1u);
        } else {
            const std::string key = way == Way::BackKey ? "back" : "deleteBack";
            r.key(key, engine::KeyPhase::Down);
            r.g->advance(500);
            EXPECT_EQ(r.current(), MoreGamesScene::kName) << "held: nothing yet";
            r.key(key, engine::KeyPhase::Up);
            EXPECT_TRUE(r.navigationChannels().empty()) << "the key goes back without a sound";
        }
        EXPECT_EQ(r.current(), game::LevelScene::kName);
        EXPECT_TRUE(listGone);
    }
}

TEST(MoreGames, TheBackButtonLetGoOffItStaysHere) {
    MoreGamesRun r("iphone");
    MoreGamesScene* s = r.start(apps(1));
    ASSERT_TRUE(s);
    r.touch(TouchPhase::Began, s->backButton()->localToContent({20, 20}));
    r.touch(TouchPhase::Moved, {200, 150});
    r.touch(TouchPhase::Ended, {200, 150});
    EXPECT_EQ(r.current(), MoreGamesScene::kName);
    EXPECT_TRUE(r.urls().empty());
}

// "PromoBait" with the parameter (none from the menu's road), then the screen view.
TEST(MoreGames, EnteringReportsThePromoBaitThenTheScreenView) {
    struct Case {
        json params;
        json label;
    };
    for (const Case& c : {Case{{{"previousScene", game::MenuScene::kName}}, nullptr},
                          Case{{{"baitPackageName", "com.example.bait"}}, "com.example.bait"}}) {
        SCOPED_TRACE(c.params.dump());
        MoreGamesRun r("google-phone");
        ASSERT_TRUE(r.start(apps(1), "", c.params));
        EXPECT_EQ(
            r.analytics.calls,
            (std::vector<json>{json::array({"event", "CrossPromo", "PromoBait", c.label, "ga_crosspromo"}),
                               json::array({"scene", MoreGamesScene::kName})}));
    }
}

}  // namespace
