// A headless engine with a particle kit on a seeded random source, and the small helpers the
// particle tests share: a resting, long-lived particle table, and counting particles by type.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/rng.hpp"
#include "engine/particles/particle_kit.hpp"
#include "support/engine_fixture.hpp"

namespace particle_test {

inline constexpr const char* kImage = "Classes/Engine/circle.png";

// A particle that stays where it is born until told otherwise.
inline nlohmann::json restingTable(nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json t = {{"imagePath", kImage},
                        {"imageWidth", 20},
                        {"imageHeight", 20},
                        {"lifeTime", 100000},
                        {"killOutsideScreen", false}};
    if (extra.is_object()) t.update(extra);
    return t;
}

class ParticleFixture : public ::testing::Test {
  protected:
    engine::Engine& eng() { return fx.engine(); }
    engine::DisplayTree& display() { return fx.engine().display(); }
    double frameMs() { return fx.engine().frameMs(); }

    // An emitter "e" with type "p" attached, started and updated once (the first particle).
    void emitFrom(const nlohmann::json& table, engine::EmitterDef def, double rate = 1,
                  double durationMs = 1) {
        ASSERT_TRUE(kit.createEmitter("e", nullptr, def));
        ASSERT_TRUE(kit.createParticleType("p", table));
        ASSERT_TRUE(kit.attachParticleType("e", "p", rate, durationMs, 0));
        kit.startAutoUpdate();
        ASSERT_TRUE(kit.startEmitter("e"));
        fx.frame();
    }

    // Images on the stage named after the type.
    size_t countOnStage(const std::string& type) {
        size_t n = 0;
        engine::Group& stage = display().stage();
        for (size_t i = 0; i < stage.numChildren(); ++i)
            if (stage.child(i)->name == type) ++n;
        return n;
    }

    engine::ImageObject* only() {
        auto ids = kit.liveParticles();
        return ids.size() == 1 ? kit.particleImage(ids[0]) : nullptr;
    }

    testing_support::NullEngineFixture fx;
    engine::Rng rng{1234};
    engine::ParticleKit kit{fx.engine(), rng};
};

}  // namespace particle_test
