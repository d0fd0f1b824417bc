// Where the rising rewards come from for each position a reward entry may name, and which way
// they go: every shipped entry says "bottom", so each other row is tried on the truck's entry.
// A particle is born on the line through the emitter across its direction (the rising table
// spreads births half the width either side) and then flies along that direction.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <unordered_map>

#include "engine/display/image_object.hpp"
#include "scratch_fixture.hpp"

namespace game {
namespace {

using scratch_testing::ScratchFixture;

TEST(RewardPlacement, EachPositionPlacesAndTurnsTheRisingEmitter) {
    constexpr double w = ScratchFixture::kW, h = ScratchFixture::kH;
    struct Case {
        const char* position;
        double x, y, rotation;  // rotation 0 emits upward, 90 to the right
    };
    const Case cases[] = {
        {"bottom", w * 0.5, h, 0},  {"top", w * 0.5, 0, 180},       {"left", 0, h * 0.5, 90},
        {"right", w, h * 0.5, 270}, {"bottomleft", 1, 0.9 * h, 40}, {"bottomright", w - 1, 0.9 * h, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        ScratchFixture f;
        f.config = std::make_unique<ParticleConfig>(w);
        // The config is the test's own, made without const: its truck entry is changed in place.
        const_cast<nlohmann::json&>(*f.config->entry("truck"))["position"] = c.position;
        Manager& m = f.start(2, 1);
        ASSERT_EQ(m.rewardKey(), "truck");
        const double a = c.rotation * std::numbers::pi / 180;
        const double dirX = std::sin(a), dirY = -std::cos(a);  // where the emitter points
        auto along = [&](const engine::ImageObject& img) {
            return (img.x - c.x) * dirX + (img.y - c.y) * dirY;
        };
        auto across = [&](const engine::ImageObject& img) {
            return (img.x - c.x) * dirY - (img.y - c.y) * dirX;
        };

        auto& kit = m.particles();
        ASSERT_TRUE(kit.startEmitter("E1"));
        struct Seen {
            double along;
            int frame;
        };
        std::unordered_map<engine::ParticleId, Seen> seen;  // each particle at first sight
        int checked = 0, ahead = 0;
        for (int frame = 0; frame < 60; ++frame) {
            f.fixture.advance(1000.0 / 30);
            for (auto id : kit.liveParticles()) {
                const auto* img = kit.particleImage(id);
                if (!img || img->name != "reward3.png") continue;
                if (auto it = seen.find(id); it != seen.end()) {
                    // 300 ms on it has flown the emitter's way (gravity and drag only bend it later).
                    if (frame - it->second.frame == 9) {
                        ++checked;
                        ahead += along(*img) > it->second.along + 60;
                    }
                    continue;
                }
                seen[id] = {along(*img), frame};
                EXPECT_LE(std::abs(across(*img)), w / 2 + 1) << "born on the emitter's line";
                EXPECT_GT(along(*img), -5.0) << "born at the emitter";
                EXPECT_LT(along(*img), 30.0) << "born at the emitter";
            }
        }
        EXPECT_GE(checked, 3);
        EXPECT_EQ(ahead, checked) << "flying the emitter's way";
    }
}

}  // namespace
}  // namespace game
