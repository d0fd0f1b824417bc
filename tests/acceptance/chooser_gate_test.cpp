// The chooser's house-ad tile behind the parental gate, in the whole app on an Apple and a
// Google phone with a house app whose pictures are cached in the documents folder: gate off
// opens the link at once and reports it; gate on opens "ParentGatePopup" at 0.9 of the screen,
// whose right key opens the link and reports it, and whose wrong key opens and reports nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/persistence/state.hpp"
#include "game/scenes/level_scene.hpp"
#include "game/scenes/menu_scene.hpp"
#include "support/app_harness.hpp"
#include "ui/gates/parent_gate_popup.hpp"

namespace {

namespace fs = std::filesystem;
using engine::TouchPhase;
using game::LevelScene;
using nlohmann::json;

using testing_support::kFrame;
constexpr const char* kLink = "market://details?id=com.example.more";

// Stands in for the analytics layer and keeps each event as a four-element array of category,
// action, label and tracker, the shape the expected report is compared with. The optional number
// is dropped.
class GateEvents final : public foundation::AnalyticsService {
  public:
    void init(const json&, const std::string&, const std::string&) override {}
    void event(const std::string& category, const std::string& action, const json& label,
               const std::string& tracker, std::optional<double>) override {
        events.push_back({category, action, label, tracker});
    }
    void scene(const std::string&, const std::string&) override {}
    void setIgnore(bool) override {}
    std::vector<json> events;
};

// The ad layer's answer for the tile: one house app of the catalogue, pictures in documents.
class OneHouseTile final : public foundation::AdsService {
  public:
    // Ignores the placement it is asked for and gives the same tile each time. The picture paths
    // are relative to the documents folder named by baseDir, where start() puts the files.
    std::optional<json> showNativeAd(const std::string&) override {
        return json{{"image", "more_games/sun.png"},
                    {"button", "more_games/leaf.png"},
                    {"title", "More vehicles"},
                    {"link", kLink},
                    {"creative", "1x1"},
                    {"package", "com.example.more"},
                    {"experiment", "b"},
                    {"baseDir", "documents"}};
    }
};

struct ChooserRun {
    explicit ChooserRun(std::string profile) : device(std::move(profile)) {}

    // Order matters here: the pictures are in place before the launch, and the recorder, the gate
    // setting and the one-tile ad layer are set before the chooser is entered, so the scene is
    // built with them. Returns null if the app doesn't launch or the chooser isn't the current
    // scene afterwards.
    LevelScene* start(bool gate) {
        fs::create_directories(h.dataDir() / "documents/more_games");
        for (const char* name : {"sun.png", "leaf.png"})
            fs::copy_file(fs::path(SCRATCH_TEST_DATA) / "more_games" / name,
                          h.dataDir() / "documents/more_games" / name, fs::copy_options::overwrite_existing);
        g = h.launch({.device = device});
        if (!g) return nullptr;
        // The wait for the menu is capped at 400 frames, so a start-up that gets stuck can't hang
        // the test.
        for (int i = 0; i < 400 && current() != game::MenuScene::kName; ++i) g->advance(kFrame);
        // The app gets a plain pointer to this struct's own recorder. Swapping it in after the
        // menu is reached keeps earlier start-up events out of the list.
        g->ctx().layers.analytics = &analytics;
        g->ctx().state->set("useParentGate", gate);
        g->services().ads.adsManager = std::make_unique<OneHouseTile>();
        g->engine().scenes().gotoScene(LevelScene::kName);
        g->advance(kFrame * 2);
        return chooser();
    }
    std::string current() { return g->engine().scenes().getSceneName("current"); }
    LevelScene* chooser() { return dynamic_cast<LevelScene*>(g->engine().scenes().currentScene()); }
    // Touches the object's local origin. The stage's offset is added because localToContent gives
    // content coordinates while the injected touch carries the stage's shift too. Each phase gets
    // its own frame, so press and release are handled one after the other.
    void tap(const engine::DisplayObject& obj) {
        const auto p = obj.localToContent({0, 0});
        const auto& stage = g->engine().display().stage();
        for (auto phase : {TouchPhase::Began, TouchPhase::Ended}) {
            g->engine().inject(engine::TouchInput{phase, p.x + stage.x, p.y + stage.y, 1, true});
            g->advance(kFrame);
        }
    }
    // Brings the tile to the middle of the screen and taps it.
    void tapTile() {
        // A failed ASSERT leaves only this helper, not the test that called it; the test's later
        // checks still run.
        auto* tile = chooser()->houseAdTile();
        ASSERT_TRUE(tile);
        // The scroll position is the negative of how far the tile lies past the middle: a tile at
        // x 900 on a screen 568 wide gives -(900 - 284) = -616.
        chooser()->list()->scrollToPosition(-(tile->x - g->ctx().screen.w / 2), 0);
        g->advance(kFrame);
        tap(*tile);
    }
    // Looks through popup ids 1 to 63 for the first visible parent gate and returns null when
    // there is none. Hidden popups are skipped, so a gate that was closed but still exists doesn't
    // count as open.
    ui::ParentGatePopup* gate() {
        auto& popups = *g->services().ui.popupManager;
        for (ui::PopupId id = 1; id < 64; ++id)
            if (auto* w = popups.find(id); w && !w->isHidden())
                if (auto* p = dynamic_cast<ui::ParentGatePopup*>(&w->popup())) return p;
        return nullptr;
    }
    // The gate's keys follow its seven pictures as "1", "10", "2" ... "9".
    void pressKey(ui::ParentGatePopup& gate, int key) {
        // Children 0 to 6 are the pictures, so key 1 is child 7, key 10 is child 8, key 2 is child
        // 9 and key 9 is child 16. Only keys 1 to 10 are valid.
        const size_t index = key == 1 ? 7 : key == 10 ? 8 : static_cast<size_t>(key) + 7;
        tap(*gate.popupObject()->childAt(index));
    }
    // Returns the links opened since launch, in order and with repeats, so a link opened twice
    // shows up as two entries.
    std::vector<std::string> urls() {
        std::vector<std::string> out;
        for (const auto& r : g->recordedNative()->record())
            if (r.value("op", "") == "openUrl") out.push_back(r.value("url", ""));
        return out;
    }
    std::string device;
    testing_support::AppHarness h;
    app::GameApp* g = nullptr;
    GateEvents analytics;
};

TEST(ChooserHouseAdGate, TheTileAsksTheGateWhenItIsOnAndOnlyTheRightKeyOpensTheLink) {
    // The label joins the tile's package and experiment with an underscore, "com.example.more" and
    // "b", and the action is its creative.
    const json reported = {"AdsHouse", "1x1", "com.example.more_b", "ga_crosspromo"};
    enum class Answer { None, Right, Wrong };
    struct Case {
        bool gate;
        Answer answer;
        bool opens;
    } cases[] = {{false, Answer::None, true}, {true, Answer::Right, true}, {true, Answer::Wrong, false}};
    for (const char* device : {"iphone", "google-phone"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(device) + (c.gate ? " gate on" : " gate off") +
                         (c.answer == Answer::Wrong ? ", wrong key" : ""));
            // Each case launches its own app, so links and events from one case can't leak into
            // the next.
            ChooserRun r(device);
            ASSERT_TRUE(r.start(c.gate));
            r.tapTile();
            ui::ParentGatePopup* gate = r.gate();
            if (!c.gate) {
                EXPECT_FALSE(gate);
            } else {
                ASSERT_TRUE(gate) << "the gate opens on the tile's press";
                EXPECT_TRUE(r.urls().empty()) << "nothing opens before the answer";
                EXPECT_TRUE(r.analytics.events.empty());
                // The sheet's 512 x 512 canvas fitted into 0.9 w x 0.9 h.
                const auto& s = r.g->ctx().screen;
                // The canvas is square, so the shorter side decides the scale: on a 568 x 320
                // screen it is 0.9 * 320 / 512 = 0.5625.
                EXPECT_NEAR(gate->popupObject()->childAt(0)->xScale, 0.9 * std::min(s.w, s.h) / 512, 1e-9);
                const int right = std::stoi(gate->solution());
                // The wrong key is 1 unless 1 is the solution, and then it is 2, so it can never
                // match by chance.
                r.pressKey(*gate, c.answer == Answer::Right ? right : (right == 1 ? 2 : 1));
                r.g->advance(kFrame);
                // The gate is looked up again rather than read through the earlier pointer, since
                // the answer closes it.
                EXPECT_FALSE(r.gate()) << "either answer closes the gate";
            }
            // Whole lists are compared, so a link opened or reported twice fails, as does anything
            // at all after a wrong key.
            EXPECT_EQ(r.urls(), c.opens ? std::vector<std::string>{kLink} : std::vector<std::string>{});
            EXPECT_EQ(r.analytics.events, c.opens ? std::vector<json>{reported} : std::vector<json>{});
            EXPECT_EQ(r.current(), LevelScene::kName);
        }
    }
}

}  // namespace
