// The reward-particle wrappers on a headless engine over a small resource tree of their own
// (tests/data/ui_template/resources): three reward images, a sheet of three frames, a
// glitter image and one emitter description; a seeded random source and the console kept.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/rng.hpp"
#include "engine/particles/particle_kit.hpp"
#include "ui/kit/kit_fixture.hpp"
#include "ui/sprites/legacy_sheet_handler.hpp"
#include "ui/template_kit/image_resources.hpp"
#include "ui/template_kit/particle_effects.hpp"
#include "ui/template_kit/particle_factory.hpp"
#include "ui/template_kit/particles.hpp"

namespace reward_test {

inline const char* const kResources = SCRATCH_TEST_DATA "/ui_template/resources";

struct RewardRig {
    RewardRig() {
        kit.logger.setGlobalLogLevel(foundation::Logger::DUMP);
        images.init({{"baseDir", "images/"}, {"objects", {{"glitter", "glitter.png"}}}});
    }

    engine::Engine& eng() { return kit.fx.engine(); }
    void advance(double ms) { kit.fx.advance(ms); }

    // Live particles by type name.
    std::map<std::string, int> live() {
        std::map<std::string, int> n;
        for (engine::ParticleId id : particles.liveParticles()) ++n[particles.particleImage(id)->name];
        return n;
    }
    engine::ImageObject* first() {
        auto ids = particles.liveParticles();
        return ids.empty() ? nullptr : particles.particleImage(ids.front());
    }

    kit_test::Kit kit{kResources};
    engine::Rng rng{42};
    engine::ParticleKit particles{eng(), rng};
    ui::ImageResources images{eng(), kit.logger, kit.ctx.device};
    ui::ParticleEffects effects{480, 320};
    ui::Particles reader{eng(), kit.logger, effects, rng, particles};
    ui::LegacySheetHandler sheets{kit.logger, kit.fx.storage(), eng().display()};
    std::vector<std::string> console;
    ui::ParticleFactory factory{
        particles, kit.logger, rng, kit.ctx.screen, images, sheets, [this](const std::string& line) {
            console.push_back(line);
        }};
};

// A reward whose particles rest where they are born and live long.
inline ui::Reward restingReward(const std::string& name, std::vector<std::string> images = {}) {
    ui::Reward r = ui::rewardFromRecord({{"name", name},
                                         {"params",
                                          {{"lifeTime", 100000},
                                           {"killOutsideScreen", false},
                                           {"velocityStart", 0},
                                           {"rotationVariation", 0}}}});
    r.images = std::move(images);
    return r;
}

}  // namespace reward_test
