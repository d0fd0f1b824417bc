// A scratch engine on a headless engine at the simulator's content size (569 by 320, two output
// pixels a unit), with the recording audio twin, the analytics stand-in, the real content
// tables and a seeded random source. start() makes FilterEffects for a stored scratchMode and
// starts a pack in a view of the scene layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/headless/recording_audio.hpp"
#include "foundation/persistence/user_data.hpp"
#include "foundation/startup/stand_ins.hpp"
#include "game/content/scratch_config.hpp"
#include "game/game_services.hpp"
#include "support/engine_fixture.hpp"

namespace game::scratch_testing {

class ScratchFixture {
  public:
    static constexpr double kW = 569, kH = 320;

    ScratchFixture() {
        // With channels 1 and 2 reserved, the first free one is 3, where the tests expect the
        // scratching loop.
        audio.reserveChannels(2);
        screen.setSize(kW, kH);
        game.content = ScratchConfig::publish("none", true);
    }
    ~ScratchFixture() { manager.reset(); }

    Manager& start(int scratchMode = 2, int scratchId = 1) {
        userData.scratchMode = scratchMode;
        game.scratchId = scratchId;
        effects = std::make_unique<FilterEffects>(true, "none", userData, tree(), rng);
        // A test may bring a config of its own.
        if (!config) config = std::make_unique<ParticleConfig>(kW);
        manager = std::make_unique<Manager>(ScratchParts{.engine = engine(),
                                                         .screen = screen,
                                                         .audio = &audio,
                                                         .sound = nullptr,
                                                         .analytics = &analytics,
                                                         .logger = logger,
                                                         .rng = rng,
                                                         .game = game,
                                                         .filterEffects = *effects,
                                                         .particleConfig = *config});
        view = tree().newGroup(&tree().sceneLayer());
        manager->initWithScratchPack(view, game.content.packs[static_cast<size_t>(scratchId - 1)]);
        return *manager;
    }

    engine::Engine& engine() { return fixture.engine(); }
    engine::DisplayTree& tree() { return fixture.engine().display(); }
    void touch(engine::TouchPhase phase, double x, double y, int64_t id = 1) {
        fixture.touch(phase, x, y, id);
    }
    // The cover's alpha at a content point (the cover spans the content area).
    int coverAlpha(double x, double y) const {
        const engine::CanvasObject* c = manager->cover();
        const double scale = c->pixelWidth() / c->width;
        return c->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale))[3];
    }
    // Plays of the file, in order.
    std::vector<engine::AudioEvent> playsOf(const std::string& path) const {
        std::vector<engine::AudioEvent> out;
        for (const auto& e : audio.eventsOf("play"))
            if (e.path == path) out.push_back(e);
        return out;
    }

    testing_support::EngineFixture fixture{
        engine::EngineConfig{.contentWidth = 569, .contentHeight = 320, .drawEveryFrame = false}};
    engine::RecordingAudio audio{fixture.engine().loop(), fixture.engine().storage()};
    std::vector<std::string> lines;
    foundation::Logger logger{[this](const std::string& text) { lines.push_back(text); }};
    engine::Rng rng{11};
    foundation::UserData userData{fixture.storage(), logger, rng};
    foundation::ScreenMetrics screen;
    foundation::StandInAnalytics analytics{logger};
    GameServices game;
    std::unique_ptr<FilterEffects> effects;
    std::unique_ptr<ParticleConfig> config;
    std::unique_ptr<Manager> manager;
    engine::Group* view = nullptr;
};

}  // namespace game::scratch_testing
