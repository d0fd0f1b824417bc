// The picture chooser in the whole app, headless on the 569 x 320 simulator: its geometry, a
// tap that opens a picture, the drag hand-over at 10 units, the kept position across a visit
// to the game screen (clamped to the list), the selection sound past the sound switch, the
// back arrow, the back key's hint and its second press, and the house-ad tile slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/persistence/user_data.hpp"
#include "foundation/startup/startup.hpp"
#include "game/scenes/level_scene.hpp"
#include "support/app_harness.hpp"

namespace {

using engine::TouchPhase;
using game::LevelScene;
using nlohmann::json;
using testing_support::AppHarness;

using testing_support::kFrame;
constexpr double kEps = 1e-6;

// An ad layer that answers one fixed house-ad record, or nothing.
class LevelHouseAds final : public foundation::AdsService {
  public:
    explicit LevelHouseAds(std::optional<json> record) : m_record(std::move(record)) {}
    std::optional<json> showNativeAd(const std::string& provider) override {
        asked.push_back(provider);
        return m_record;
    }
    std::vector<std::string> asked;

  private:
    std::optional<json> m_record;
};

json houseRecord(const std::string& image) {
    return {{"image", image},           {"button", "Resource/Scratch3/menu.png"},
            {"title", "More vehicles"}, {"link", "market://details?id=com.example.more"},
            {"creative", "creative7"},  {"package", "com.example.more"},
            {"experiment", "b"},        {"baseDir", "resource"}};
}

class LevelSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The facade keeps the screen views and events it is asked for only with its log on.
        options.analyticsLog = h.dataDir() / "analytics.jsonl";
        g = h.launch(options);
        ASSERT_TRUE(g);
        g->ctx().audio->keepRecord(true);
        // The simulator starts as an Android device does: the splash comes 500 ms in.
        g->advance(600);
    }
    void TearDown() override { h.quit(); }

    // As the menu's play button and the game's home button do; from the chooser itself by way
    // of the game screen, since going to the current scene does nothing.
    LevelScene* enter() {
        if (current() == LevelScene::kName) {
            g->engine().scenes().gotoScene(LevelScene::kGameScene);
            g->advance(kFrame);
        }
        g->engine().scenes().gotoScene(LevelScene::kName);
        g->advance(kFrame);
        return chooser();
    }
    LevelScene* chooser() { return dynamic_cast<LevelScene*>(g->engine().scenes().currentScene()); }
    std::string current() { return g->engine().scenes().getSceneName("current"); }
    void touch(TouchPhase phase, double x, double y, double afterMs = kFrame) {
        g->engine().inject(engine::TouchInput{phase, x, y, 1, true});
        g->advance(afterMs);
    }
    void tap(double x, double y) {
        touch(TouchPhase::Began, x, y);
        touch(TouchPhase::Ended, x, y);
    }
    // A drag that rests before it lifts, so the list does not fling on.
    void drag(double x0, double y0, double x1, double y1) {
        touch(TouchPhase::Began, x0, y0);
        touch(TouchPhase::Moved, x0 + (x1 > x0 ? 11 : -11), y0);
        touch(TouchPhase::Moved, x1, y1, 300);
        touch(TouchPhase::Ended, x1, y1);
    }
    double listX() {
        auto* scene = chooser();
        EXPECT_TRUE(scene) << "the chooser is not the current scene: " << current();
        return scene ? scene->list()->contentPosition().x : NAN;
    }
    std::vector<engine::AudioEvent> audio(const std::string& op, const std::string& path) {
        std::vector<engine::AudioEvent> out;
        for (const auto& e : g->ctx().audio->events())
            if (e.op == op && e.path == path) out.push_back(e);
        return out;
    }
    engine::DisplayObject* named(engine::DisplayObject& in, const std::string& name) {
        if (in.name == name) return &in;
        for (size_t i = 0; i < in.childCount(); ++i)
            if (auto* found = named(*in.childAt(i), name)) return found;
        return nullptr;
    }
    // How many analytics calls carry all of these fields.
    int analyticsCalls(const json& fields) {
        int n = 0;
        for (const auto& call : g->services().telemetry.analytics->calls()) {
            bool all = true;
            for (const auto& [key, value] : fields.items()) all = all && call.value(key, json()) == value;
            n += all ? 1 : 0;
        }
        return n;
    }
    // A thumbnail's centre in the list's content coordinates.
    engine::Point thumbnail(int pack) {
        auto* image = named(chooser()->list()->content(), "thumbnail" + std::to_string(pack));
        if (!image) return {NAN, NAN};
        return {image->parent()->x + image->x, image->parent()->y + image->y};
    }

    app::RunOptions options;
    AppHarness h;
    app::GameApp* g = nullptr;
};

TEST_F(LevelSceneTest, LaysOutTwentyThumbnailsInTwoRows) {
    ASSERT_TRUE(enter());
    struct Case {
        int pack;
        double x, y;
    };
    for (const Case& c :
         {Case{1, 80, 101.8}, Case{2, 80, 218.2}, Case{5, 400, 101.8}, Case{20, 1520, 218.2}}) {
        const auto at = thumbnail(c.pack);
        EXPECT_NEAR(at.x, c.x, kEps) << "pack " << c.pack;
        EXPECT_NEAR(at.y, c.y, kEps) << "pack " << c.pack;
    }
    EXPECT_NEAR(chooser()->list()->contentSize().width, 1600, kEps);
    EXPECT_EQ(chooser()->houseAdTile(), nullptr) << "the stand-in ad layer has no house ads";
    EXPECT_EQ(analyticsCalls({{"name", LevelScene::kName}}), 1) << "one screen view";
    // The back arrow in the top-left corner, 5 from both edges, its shadow counted in its height.
    auto* back = named(*chooser()->view(), "back");
    ASSERT_TRUE(back);
    const double side = 320.0 / 7;
    EXPECT_NEAR(back->x, 5 + side / 2, kEps);
    EXPECT_NEAR(back->y, 5 + (side + 5) / 2, kEps);
}

TEST_F(LevelSceneTest, TheMenusPlayButtonOpensTheChooser) {
    g->engine().scenes().gotoScene(LevelScene::kMenuScene);
    // The menu's buttons take touches once they have faded in, 750 ms after it appears.
    g->advance(800);
    ASSERT_EQ(current(), LevelScene::kMenuScene);
    tap(569.0 / 2, 160);
    EXPECT_EQ(current(), LevelScene::kName);
    EXPECT_TRUE(chooser());
}

TEST_F(LevelSceneTest, TapChoosesThePackAndOpensTheGameWithTheSelectionSoundWhateverTheSwitch) {
    g->ctx().state->set("sound", false, false);
    ASSERT_TRUE(enter());
    tap(400, 100);  // pack 5: column 3, top row
    EXPECT_EQ(g->services().game.scratchId, 5);
    EXPECT_EQ(current(), LevelScene::kGameScene);
    const auto plays = audio("play", LevelScene::kSelectionSound);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].channel, 2);
}

TEST_F(LevelSceneTest, AMoveOfTenStillChoosesElevenScrolls) {
    struct Case {
        double dx, dy;
        bool chooses;
    };
    for (const Case& c :
         {Case{10, 10, true}, Case{-10, -10, true}, Case{-11, 0, false}, Case{0, 11, false}}) {
        SCOPED_TRACE("moved by " + std::to_string(c.dx) + ", " + std::to_string(c.dy));
        ASSERT_TRUE(enter());
        g->services().game.scratchId = 1;
        touch(TouchPhase::Began, 400, 100);
        touch(TouchPhase::Moved, 400 + c.dx, 100 + c.dy);
        touch(TouchPhase::Ended, 400 + c.dx, 100 + c.dy);
        EXPECT_EQ(current(), c.chooses ? LevelScene::kGameScene : LevelScene::kName);
        EXPECT_EQ(g->services().game.scratchId, c.chooses ? 5 : 1);
    }
    // A longer drag moves the list with the finger from the point of the hand-over.
    ASSERT_TRUE(enter());
    drag(400, 100, 100, 100);
    EXPECT_NEAR(listX(), -(389 - 100), kEps);
    EXPECT_EQ(current(), LevelScene::kName);
}

TEST_F(LevelSceneTest, ComesBackFromTheGameAtZeroAndSlidesToTheKeptPositionOver1500Ms) {
    ASSERT_TRUE(enter());
    drag(400, 100, 100, 100);
    const double kept = listX();
    ASSERT_NEAR(kept, -289, kEps);
    tap(300, 100);  // content x 589: column 4, pack 7
    EXPECT_EQ(g->services().game.scratchId, 7);
    EXPECT_EQ(g->ctx().userData->scrollPositionX, kept);
    ASSERT_EQ(current(), LevelScene::kGameScene);
    g->advance(500);

    ASSERT_TRUE(enter());
    EXPECT_NEAR(listX(), 0, 1.0) << "rebuilt at the start of the list";
    g->advance(750);
    EXPECT_LT(listX(), -50);
    EXPECT_GT(listX(), kept + 50);
    g->advance(800);
    EXPECT_NEAR(listX(), kept, kEps);
    // Loaded once for the run, though the chooser was built twice.
    EXPECT_EQ(audio("load", LevelScene::kSelectionSound).size(), 1u);
}

TEST_F(LevelSceneTest, AKeptPositionBeyondTheListIsClampedToItsEnd) {
    g->ctx().userData->scrollPositionX = -5000;
    g->ctx().userData->scrollPositionY = -300;
    ASSERT_TRUE(enter());
    g->advance(1600);
    EXPECT_NEAR(listX(), -(1600 - 569), kEps);
    EXPECT_NEAR(chooser()->list()->contentPosition().y, 0, kEps);
}

TEST_F(LevelSceneTest, BackArrowGoesToTheMenuWithTheSelectionSoundButNoClickWhenTheSwitchIsOff) {
    g->ctx().state->set("sound", false, false);
    ASSERT_TRUE(enter());
    drag(400, 100, 200, 100);
    tap(5 + 320.0 / 14, 5 + 320.0 / 14);
    EXPECT_EQ(current(), LevelScene::kMenuScene);
    EXPECT_NEAR(g->ctx().userData->scrollPositionX, -189, kEps);
    const auto plays = audio("play", LevelScene::kSelectionSound);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].channel, 2);
    for (const auto& e : g->ctx().audio->events())
        EXPECT_FALSE(e.op == "play" && e.path.find("click") != std::string::npos) << e.path;
}

TEST_F(LevelSceneTest, BackKeyShowsTheHintForOneCycleAndHidingRemovesIt) {
    auto* scene = enter();
    ASSERT_TRUE(scene);
    auto* hint = scene->hintBar();
    ASSERT_TRUE(hint);
    // At rest just above the screen: the bar's bottom 3 above the top edge, the text 15 above that.
    auto* bar = named(*hint, "hintBar");
    auto* text = named(*hint, "hintText");
    ASSERT_TRUE(bar && text);
    EXPECT_NEAR(bar->x, 569.0 / 2, kEps);
    EXPECT_NEAR(bar->y, -3, kEps);
    EXPECT_EQ(bar->anchorY, 1);
    EXPECT_NEAR(text->y, -18, kEps);
    g->engine().inject(engine::KeyEvent{"back", engine::KeyPhase::Down});
    g->advance(600);
    EXPECT_NEAR(hint->y, 50, kEps);
    g->advance(1000);
    EXPECT_NEAR(hint->y, 0, kEps);

    g->engine().inject(engine::KeyEvent{"back", engine::KeyPhase::Down});
    g->engine().inject(engine::KeyEvent{"back", engine::KeyPhase::Down});
    g->advance(300);
    ASSERT_GT(hint->y, 0) << "the hint is out";
    // The splash is the one screen that leaves hidden scenes in place: the chooser is hidden,
    // not destroyed, and its hint has gone all the same.
    const auto hintId = hint->handle();
    g->engine().scenes().gotoScene(foundation::Startup::kSplashScene);
    g->advance(kFrame);
    ASSERT_TRUE(g->engine().scenes().isLoaded(LevelScene::kName));
    EXPECT_EQ(scene->hintBar(), nullptr);
    EXPECT_EQ(g->engine().display().find(hintId), nullptr);
}

// On a phone, whose back key the platform acts on when the app leaves it alone.
class LevelSceneOnPhoneTest : public LevelSceneTest {
  protected:
    LevelSceneOnPhoneTest() { options.device = "google-phone"; }
    void pressBack() {
        g->engine().inject(engine::KeyEvent{"back", engine::KeyPhase::Down});
        g->engine().inject(engine::KeyEvent{"back", engine::KeyPhase::Up});
    }
    size_t exits() { return h.linesWith("back key not taken").size(); }
};

TEST_F(LevelSceneOnPhoneTest, SecondBackPressWithinTheWindowLeavesTheAppALaterOneDoesNot) {
    struct Case {
        double apartMs;
        bool leaves;
    };
    // Whole frames apart: 500 ms is 15 frames; 766.7 ms (23 frames) is past the window.
    for (const Case& c : {Case{500, true}, Case{23 * kFrame, false}}) {
        SCOPED_TRACE(c.apartMs);
        SetUp();
        const size_t before = exits();
        auto* scene = enter();
        ASSERT_TRUE(scene);
        pressBack();
        g->advance(c.apartMs);
        pressBack();
        g->advance(kFrame);
        EXPECT_EQ(exits() - before, c.leaves ? 1u : 0u);
        EXPECT_EQ(g->engine().exitRequested(), c.leaves);
        if (!c.leaves) {
            EXPECT_GT(scene->hintBar()->y, 0) << "the first hint is still out";
        }
    }
}

class HouseAdTileTest : public LevelSceneTest {
  protected:
    void install(std::optional<json> record) {
        auto ads = std::make_unique<LevelHouseAds>(std::move(record));
        asked = &ads->asked;
        g->services().ads.adsManager = std::move(ads);
    }
    std::vector<std::string>* asked = nullptr;
};

TEST_F(HouseAdTileTest, ARecordWithACreativeGetsATileBeforePackElevenOtherwiseNone) {
    struct Case {
        const char* what;
        std::optional<json> record;
        bool tile;
    };
    const std::vector<Case> cases = {
        {"no record", std::nullopt, false},
        {"a creative that loads", houseRecord("Resource/Scratch4/color.jpg"), true},
        {"a creative that does not load", houseRecord("Resource/none.png"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        install(c.record);
        ASSERT_TRUE(enter());
        EXPECT_EQ(*asked, std::vector<std::string>{"HOUSE"});
        auto* tile = chooser()->houseAdTile();
        EXPECT_EQ(tile != nullptr, c.tile);
        const double shift = c.tile ? 192 : 0;
        EXPECT_NEAR(thumbnail(10).x, 720, kEps);
        EXPECT_NEAR(thumbnail(11).x, 880 + shift, kEps);
        EXPECT_NEAR(thumbnail(20).x, 1520 + shift, kEps);
        EXPECT_NEAR(chooser()->list()->contentSize().width, 1600 + shift, kEps);
        if (tile) {
            EXPECT_NEAR(tile->x, 800 + 96, kEps);
            EXPECT_NEAR(tile->y, 160, kEps);
        }
    }
}

TEST_F(HouseAdTileTest, TappingTheTileOpensItsLinkUnchangedAndKeepsNoPosition) {
    install(houseRecord("Resource/Scratch4/color.jpg"));
    ASSERT_TRUE(enter());
    chooser()->list()->scrollToPosition(-700, 0);
    g->advance(kFrame);
    tap(896 - 700, 160);
    const auto& record = g->recordedNative()->record();
    const bool opened = std::any_of(record.begin(), record.end(), [](const json& r) {
        return r.value("op", "") == "openUrl" && r.value("url", "") == "market://details?id=com.example.more";
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(analyticsCalls({{"category", "AdsHouse"},
                              {"action", "creative7"},
                              {"label", "com.example.more_b"},
                              {"tracker", "ga_crosspromo"}}),
              1);
    EXPECT_EQ(current(), LevelScene::kName);
    EXPECT_EQ(g->ctx().userData->scrollPositionX, 0);
}

}  // namespace
