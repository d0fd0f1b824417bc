// The splash on the manual clock, counted from its show "did": the pair's alpha timeline, the
// jingle at 800 ms (none with the sound switch off, the same pictures and timings), the menu
// at 4700 ms, the back key swallowed until the menu has appeared; then the first menu's play
// button. On an Android phone a back key nobody takes leaves the app.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/headless/recording_audio.hpp"
#include "game/scenes/menu_scene.hpp"
#include "game/scenes/splash_scene.hpp"
#include "support/app_harness.hpp"

namespace {

using testing_support::AppHarness;

constexpr const char* kSplash = "Classes.Scenes.splash";
constexpr const char* kMenu = "Classes.Scenes.MenuScene";
constexpr const char* kChooser = "Classes.Scenes.LevelScene";

// One frame at 30 fps: the most a chained step may start late.
using testing_support::kFrame;

struct SplashRun {
    explicit SplashRun(const char* device, bool soundOn = true) {
        if (!soundOn) {
            std::filesystem::create_directories(h.dataDir() / "application-support");
            std::ofstream(h.dataDir() / "application-support/state.json")
                << R"({"numLaunch": 1, "sound": false})";
        }
        game = h.launch({.device = device, .audioLog = h.dataDir() / "audio.jsonl"});
        // Until the splash has been shown (an Android profile waits for its start timer).
        for (int i = 0; game && i < 40 && !splash(); ++i) game->advance(kFrame);
        if (splash()) shownAt = splash()->shownAtMs();
    }
    game::SplashScene* splash() {
        auto* s = dynamic_cast<game::SplashScene*>(game->engine().scenes().currentScene());
        return s && s->timesShown() > 0 ? s : nullptr;
    }
    std::string current() { return game->engine().scenes().getSceneName("current"); }
    // Runs until t ms after the splash's show "did".
    void at(double t) { game->advance(shownAt + t - game->engine().clock().nowMs()); }
    std::vector<engine::AudioEvent> jingles() {
        std::vector<engine::AudioEvent> out;
        for (const auto& e : static_cast<engine::RecordingAudio&>(*game->ctx().audio).eventsOf("play"))
            if (e.path == game::SplashScene::kJingle) out.push_back(e);
        return out;
    }

    AppHarness h;
    app::GameApp* game = nullptr;
    double shownAt = 0;
};

TEST(Splash, FadesInHoldsFadesOutAndGoesToTheMenuAt4700WithTheJingleAt800) {
    struct Sample {
        double t, alpha;
    } timeline[] = {
        {0, 0}, {290, 0}, {1050, 0.5}, {1800, 1}, {2000, 1}, {2190, 1}, {2950, 0.5}, {3700, 0}, {4600, 0},
    };
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        SplashRun r("iphone", soundOn);
        ASSERT_TRUE(r.splash());
        engine::Group* logo = r.splash()->logoGroup();
        ASSERT_TRUE(logo);
        for (const auto& s : timeline) {
            r.at(s.t);
            ASSERT_EQ(r.current(), kSplash) << s.t;
            // A step starts at the frame it falls due in, up to one frame late.
            EXPECT_NEAR(logo->alpha, s.alpha, kFrame / 1500 + 1e-9) << "at " << s.t;
        }
        r.at(4700 - kFrame - 1);
        EXPECT_EQ(r.current(), kSplash);
        r.at(4700 + kFrame);
        EXPECT_EQ(r.current(), kMenu);
        auto jingles = r.jingles();
        if (soundOn) {
            ASSERT_EQ(jingles.size(), 1u);
            EXPECT_GE(jingles[0].t - r.shownAt, 800 - 1e-6);
            EXPECT_LT(jingles[0].t - r.shownAt, 800 + kFrame);
            EXPECT_NE(jingles[0].channel, 1);
            EXPECT_NE(jingles[0].channel, 2);
        } else {
            EXPECT_TRUE(jingles.empty());
        }
    }
}

TEST(Splash, LogoIsFortyFourHundredthsOfTheScreenAndThePairIsCentred) {
    SplashRun r("iphone");
    ASSERT_TRUE(r.splash());
    const auto& screen = r.game->ctx().screen;
    engine::Group* logoGroup = r.splash()->logoGroup();
    ASSERT_EQ(logoGroup->numChildren(), 2u);
    auto* logo = dynamic_cast<engine::ImageObject*>(logoGroup->child(0));
    auto* lettering = dynamic_cast<engine::ImageObject*>(logoGroup->child(1));
    ASSERT_TRUE(logo && lettering);
    const double f = 0.44 * screen.h / logo->naturalHeight;
    EXPECT_DOUBLE_EQ(logo->height, 0.44 * screen.h);
    EXPECT_DOUBLE_EQ(logo->width, logo->naturalWidth * f);
    EXPECT_DOUBLE_EQ(lettering->width, lettering->naturalWidth * f);
    EXPECT_DOUBLE_EQ(lettering->height, lettering->naturalHeight * f);
    const double top = logo->y - logo->height / 2, bottom = lettering->y + lettering->height / 2;
    EXPECT_NEAR(logo->y + logo->height / 2, lettering->y - lettering->height / 2, 1e-9) << "no gap";
    EXPECT_NEAR((top + bottom) / 2, screen.centerY, 1e-9);
    EXPECT_DOUBLE_EQ(logo->x, screen.centerX);
    EXPECT_DOUBLE_EQ(lettering->x, screen.centerX);
}

TEST(Splash, BackIsSwallowedUntilTheMenuHasAppearedThenAPhoneLeavesTheApp) {
    struct Case {
        const char* device;
        bool leavesFromTheMenu;
    } cases[] = {{"google-phone", true}, {"iphone", false}, {"simulator", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        SplashRun r(c.device);
        ASSERT_TRUE(r.splash());
        auto press = [&](const char* key) {
            r.game->engine().inject(engine::KeyEvent{key, engine::KeyPhase::Down});
            r.game->engine().inject(engine::KeyEvent{key, engine::KeyPhase::Up});
            r.game->advance(kFrame);
        };
        for (double t : {100.0, 2000.0, 4600.0}) {
            r.at(t);
            press("back");
            press("q");
            EXPECT_FALSE(r.game->engine().exitRequested()) << t;
            EXPECT_EQ(r.current(), kSplash);
        }
        r.at(4800);
        ASSERT_EQ(r.current(), kMenu);
        EXPECT_FALSE(r.game->engine().scenes().isLoaded(kSplash)) << "the menu removed it";
        press("back");
        EXPECT_EQ(r.game->engine().exitRequested(), c.leavesFromTheMenu);
        EXPECT_EQ(r.h.linesWith("back key not taken: leaving the app").size(), c.leavesFromTheMenu ? 1u : 0u);
    }
}

TEST(Menu, ThePlayButtonOpensTheChooserOnceWithAClick) {
    SplashRun r("iphone");
    ASSERT_TRUE(r.splash());
    // The menu comes at 4700 and its buttons have faded in 750 ms later.
    r.at(5500);
    ASSERT_EQ(r.current(), kMenu);
    auto& engine = r.game->engine();
    // The chooser is not this test's: a plain scene stands in for it.
    engine.scenes().registerScene(kChooser, [] { return std::make_unique<engine::Scene>(); });
    auto* menu = dynamic_cast<game::MenuScene*>(engine.scenes().currentScene());
    ASSERT_TRUE(menu);
    ui::IconButton* play = menu->playButton();
    const auto& screen = r.game->ctx().screen;
    EXPECT_DOUBLE_EQ(play->x, screen.centerX);
    EXPECT_DOUBLE_EQ(play->y, screen.centerY);
    EXPECT_DOUBLE_EQ(play->bg->width, 2 * screen.h / 7);
    auto tap = [&](double x, double y) {
        engine.inject(engine::TouchInput{engine::TouchPhase::Began, x, y, 1, true});
        engine.inject(engine::TouchInput{engine::TouchPhase::Ended, x, y, 1, true});
        r.game->advance(kFrame);
    };
    // Touches arrive in screen coordinates; the stage sits at the screen's origin.
    const double x = screen.centerX + engine.display().stage().x,
                 y = screen.centerY + engine.display().stage().y;
    const engine::ObjectId playId = play->handle();
    tap(x, y);
    EXPECT_EQ(r.current(), kChooser);
    // The menu takes its buttons away as it hides: the same spot presses nothing more.
    EXPECT_FALSE(engine.display().find(playId));
    tap(x, y);
    int clicks = 0;
    for (const auto& e : static_cast<engine::RecordingAudio&>(*r.game->ctx().audio).eventsOf("play"))
        clicks += e.path == "Resource/Sounds/Clicks/click.mp3";
    EXPECT_EQ(clicks, 1);
}

}  // namespace
