// The whole app, headless on the simulator profile (569 by 320) with its audio record kept,
// opened on the game screen as the chooser would (scratchId first, then the scene). Taps land
// in the content area; complete() marks 75 distinct cells away from the buttons, the last in a
// frame of its own, and answers the time of that frame. For the acceptance tests of the game
// screen and the completion; it needs the app harness (test_support).
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/platform/headless/recording_audio.hpp"
#include "foundation/persistence/state.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scratch/scratch_completion.hpp"
#include "support/app_harness.hpp"

namespace game::screen_testing {

// A stand-in for the chooser: it removes the hidden game screen when it has appeared, as every
// screen does.
class ChooserStandIn final : public engine::Scene {
  public:
    explicit ChooserStandIn(engine::Engine& engine) : m_engine(engine) {}
    void show(engine::ScenePhase phase, const nlohmann::json&) override {
        if (phase == engine::ScenePhase::Did) m_engine.scenes().removeHidden();
    }

  private:
    engine::Engine& m_engine;
};

class GameScreenRig {
  public:
    static constexpr double kW = 569, kH = 320;
    static constexpr double kFrameMs = 1000.0 / 30;

    explicit GameScreenRig(app::RunOptions options = {}) {
        options.audioLog = h.dataDir() / "audio.jsonl";
        options.analyticsLog = h.dataDir() / "analytics.jsonl";
        if (!options.seed) options.seed = 7;
        g = h.launch(options);
        if (!g) return;
        g->engine().scenes().registerScene(GameScene::kChooserScene,
                                           [this] { return std::make_unique<ChooserStandIn>(g->engine()); });
        // Start-up enters the splash; the chooser would open the game screen from there.
        g->advance(1000);
    }

    void open(int scratchId) {
        g->services().game.scratchId = scratchId;
        g->engine().scenes().gotoScene(GameScene::kName);
        g->advance(kFrameMs);
    }

    engine::Engine& engine() { return g->engine(); }
    double now() { return engine().clock().nowMs(); }
    GameScene* scene() { return dynamic_cast<GameScene*>(engine().scenes().currentScene()); }
    Manager& manager() { return g->services().game.scratchEngine->manager(); }
    engine::RecordingAudio& audio() { return dynamic_cast<engine::RecordingAudio&>(*g->ctx().audio); }
    void soundSwitch(bool on) { g->ctx().state->set("sound", on, false); }

    // Queued for the next frame.
    void touch(engine::TouchPhase phase, double x, double y, int64_t id = 1) {
        engine().inject(engine::TouchInput{phase, x, y, id, true});
    }
    void tap(double x, double y, int64_t id = 1) {
        touch(engine::TouchPhase::Began, x, y, id);
        touch(engine::TouchPhase::Ended, x, y, id);
    }
    // A tap that the next frame delivers.
    void tapNow(double x, double y, int64_t id = 1) {
        tap(x, y, id);
        g->advance(kFrameMs);
    }
    void tapButton(GameScene::Button b) {
        auto* group = scene()->button(b);
        tapNow(group->x, group->y);
    }

    // The centre of cell (column, row): rows 1 to 9 hold no button there. A stamp at a centre
    // uncovers no other cell's centre, so each tap marks one cell.
    static engine::Point cell(int column, int row) {
        return {(column + 0.5) * kW / 10, (row + 0.5) * kH / 10};
    }
    // Taps 74 cells in one frame and the 75th in the next; the time of the completing frame.
    double complete() {
        for (int i = 0; i < 74; ++i) {
            auto p = cell(i % 10, 1 + i / 10);
            tap(p.x, p.y);
        }
        g->advance(kFrameMs);
        EXPECT_FALSE(manager().completed());
        auto last = cell(4, 8);
        tapNow(last.x, last.y);
        EXPECT_TRUE(manager().completed());
        return now();
    }
    // Runs frame by frame until t (absolute ms), calling each(now) after every frame.
    template <class Fn>
    void runUntil(double t, Fn each) {
        while (now() < t - 1e-6) {
            g->advance(kFrameMs);
            each(now());
        }
    }
    void runUntil(double t) {
        if (now() < t) g->advance(t - now());
    }

    std::vector<engine::AudioEvent> plays(const std::string& path) {
        std::vector<engine::AudioEvent> out;
        for (const auto& e : audio().eventsOf("play"))
            if (e.path == path) out.push_back(e);
        return out;
    }
    size_t loads(const std::string& path) {
        size_t n = 0;
        for (const auto& e : audio().eventsOf("load")) n += e.path == path;
        return n;
    }
    // The analytics events of a category, as their actions, in order.
    std::vector<std::string> events(const std::string& category) {
        std::vector<std::string> out;
        for (const auto& c : g->services().telemetry.analytics->calls())
            if (c.value("call", "") == "event" && c.value("category", "") == category)
                out.push_back(c.value("action", ""));
        return out;
    }
    // Live reward particles whose type is one of the names.
    size_t particlesOf(const std::set<std::string>& types) {
        size_t n = 0;
        auto& kit = manager().particles();
        for (auto id : kit.liveParticles())
            if (auto* img = kit.particleImage(id); img && types.contains(img->name)) ++n;
        return n;
    }

    testing_support::AppHarness h;
    app::GameApp* g = nullptr;
};

}  // namespace game::screen_testing
