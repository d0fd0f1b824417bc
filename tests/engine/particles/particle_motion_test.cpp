// How particles move, turn, fade and grow on the manual clock, where they are born, and how
// many an emission window gives: the integration contract of particle_kit.hpp, case by case.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/display/image_object.hpp"
#include "particle_fixture.hpp"

namespace {

using engine::EmitterDef;
using nlohmann::json;
using particle_test::restingTable;

// The tests compare particle paths, opacity, births and counts with values worked out apart from
// the kit. A typical test creates an emitter and a type, attaches one to the other, starts the
// automatic update and then the emitter, and moves the manual clock to the moments it checks. The
// resting table's long life and its switched-off kill at the screen's edge keep particles in place
// of measurement unless a case overrides them. Rotations are degrees clockwise from up, and y
// grows downwards, which explains the signs in the formulas.
class ParticleMotionTest : public particle_test::ParticleFixture {};

struct MotionCase {
    const char* what;
    json params;
    double emitterRotation;
    // Counted from after the frame of birth, in which the particle is still at the emitter's
    // point.
    int frames;
};

// Position, rotation and scale after N frames of 1/30 s, against the contract in closed form:
// the speed after k frames is v0 (1 + c dt)^k and the gravity speed k w 980 dt.
TEST_F(ParticleMotionTest, PositionRotationAndScaleFollowTheContract) {
    const std::vector<MotionCase> cases = {
        {"straight up", {{"velocityStart", 300}}, 0, 6},
        {"right, slowing down", {{"velocityStart", 200}, {"velocityChange", -1}}, 90, 9},
        {"down, falling", {{"velocityStart", 50}, {"weight", 0.5}}, 180, 12},
        {"left, speeding up, rising",
         {{"velocityStart", 100}, {"velocityChange", 0.5}, {"weight", -0.2}},
         270,
         10},
        {"turned, spinning, growing to its bound",
         {{"velocityStart", 120},
          {"rotationChange", 70},
          {"scaleStart", 0.5},
          {"scaleInSpeed", 3},
          {"scaleMax", 1.5}},
         30,
         15},
        {"shrinking", {{"velocityStart", 10}, {"scaleInSpeed", -0.5}, {"weight", 0.2}}, 135, 20},
        {"braking harder than one frame allows: it stops, never turns back",
         {{"velocityStart", 300}, {"velocityChange", -40}},
         0,
         3},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::NullEngineFixture fx2;
        engine::Rng rng2{7};
        engine::ParticleKit kit2{fx2.engine(), rng2};
        ASSERT_TRUE(kit2.createEmitter("e", nullptr, {.x = 240, .y = 160, .rotation = c.emitterRotation}));
        ASSERT_TRUE(kit2.createParticleType("p", restingTable(c.params)));
        ASSERT_TRUE(kit2.attachParticleType("e", "p", 1, 1, 0));
        kit2.startAutoUpdate();
        kit2.startEmitter("e");
        fx2.frame();
        // A whole number of frames, so that no shorter last step disturbs the sums below.
        fx2.advance(c.frames * fx2.engine().frameMs());

        auto ids = kit2.liveParticles();
        ASSERT_EQ(ids.size(), 1u);
        const engine::ImageObject* img = kit2.particleImage(ids[0]);
        ASSERT_NE(img, nullptr);

        // The table is built again to read the parameters back, with the fallbacks standing for
        // the kit's defaults where a row leaves a key out.
        const json p = restingTable(c.params);
        double v0 = p.value("velocityStart", 0.0), change = p.value("velocityChange", 0.0);
        double weight = p.value("weight", 0.0), dt = 1.0 / 30, n = c.frames;
        // A change of -40 gives 1 - 40/30, which is below zero. Held at 0 it stops the particle in
        // its first frame, so that row ends at (240, 160).
        double r = std::max(0.0, 1 + change * dt);
        // Sums v0 r + v0 r^2 up to v0 r^n, as the speed changes before each move. Without a change
        // r is 1 and the quotient would divide by zero, hence the plain product: 300 over 6 frames
        // sums to 1800, or 60 units, and y ends at 100.
        double speedSum = change == 0 ? v0 * n : v0 * r * (std::pow(r, n) - 1) / (r - 1);
        // Gravity also acts before the move, so its steps add up as 1 + 2 up to n. Weight 0.5 over
        // 12 frames gives 0.5 * 980 / 30 * 78 = 1274, about 42.5 units down beside the 20 from the
        // start speed.
        double gravitySum = weight * 980 * dt * n * (n + 1) / 2;
        double rad = c.emitterRotation * M_PI / 180;
        EXPECT_NEAR(img->x, 240 + std::sin(rad) * speedSum * dt, 1e-6);
        // Gravity goes into y alone and does not turn with the emitter.
        EXPECT_NEAR(img->y, 160 - std::cos(rad) * speedSum * dt + gravitySum * dt, 1e-6);
        double t = n * dt;
        EXPECT_NEAR(img->rotation, c.emitterRotation + p.value("rotationChange", 0.0) * t, 1e-6);
        // The growing row reaches 0.5 + 3 * 0.5 = 2 after 15 frames and is then held at 1.5.
        // Without a positive scaleMax there is no upper bound.
        double scale = std::max(0.0, p.value("scaleStart", 1.0) + p.value("scaleInSpeed", 0.0) * t);
        if (p.value("scaleMax", 0.0) > 0) scale = std::min(scale, p.value("scaleMax", 0.0));
        EXPECT_NEAR(img->xScale, scale, 1e-6);
        EXPECT_NEAR(img->yScale, scale, 1e-6);
        // Growth shows in the scale, while the width stays as the table gives it.
        EXPECT_EQ(img->width, 20);
        EXPECT_EQ(img->name, "p");
    }
}

struct CountCase {
    const char* what;
    // The rate is in particles per second, the other two are in milliseconds.
    double rate, durationMs, delayMs;
    bool loop;
    std::vector<std::pair<double, size_t>> checkpoints;  // ms after the start, particles by then
};

TEST_F(ParticleMotionTest, AWindowEmitsAtItsRateForItsDurationAfterItsDelay) {
    // Births are due at steps of 1 / rate from the window's start, and one due exactly at its end
    // is left out: 100 a second for 100 ms gives births at 0 to 90 ms, ten in all. The looping row
    // gives five in each window of 500 ms, so four windows have given 20 by 1950 ms.
    const std::vector<CountCase> cases = {
        {"3/s for 5000 ms", 3, 5000, 0, false, {{0, 1}, {340, 2}, {4900, 15}, {8000, 15}}},
        {"100/s for 100 ms", 100, 100, 0, false, {{0, 1}, {50, 6}, {500, 10}}},
        {"30/s for 50 ms", 30, 50, 0, false, {{0, 1}, {40, 2}, {500, 2}}},
        {"after a delay", 5, 1000, 500, false, {{400, 0}, {500, 1}, {3000, 5}}},
        {"no rate", 0, 1000, 0, false, {{2000, 0}}},
        {"looping", 10, 500, 0, true, {{450, 5}, {1950, 20}}},
        {"not looping", 10, 500, 0, false, {{1950, 5}}},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::NullEngineFixture fx2;
        engine::Rng rng2{7};
        engine::ParticleKit kit2{fx2.engine(), rng2};
        ASSERT_TRUE(kit2.createEmitter("e", nullptr, {.x = 240, .y = 160, .loop = c.loop}));
        ASSERT_TRUE(kit2.createParticleType("p", restingTable()));
        ASSERT_TRUE(kit2.attachParticleType("e", "p", c.rate, c.durationMs, c.delayMs));
        kit2.startAutoUpdate();
        kit2.startEmitter("e");
        fx2.frame();
        // Checkpoints are absolute times and the clock moves by the difference, so each row has to
        // list them in rising order.
        for (auto [at, expected] : c.checkpoints) {
            fx2.advance(at - fx2.clock().nowMs());
            EXPECT_EQ(kit2.liveParticleCount(), expected) << "at " << at << " ms";
        }
    }
}

TEST_F(ParticleMotionTest, ARestartCutsTheOpenWindowAndAStopEndsIt) {
    emitFrom(restingTable(), {.x = 240, .y = 160}, 100, 100);
    fx.advance(2 * frameMs());
    ASSERT_EQ(kit.liveParticleCount(), 7u);  // due at 0, 10, ... 60 ms
    kit.startEmitter("e");                   // the three still due in the first window never come
    fx.advance(500);
    // The seven already born stay alive, and the new window adds its full ten.
    EXPECT_EQ(kit.liveParticleCount(), 17u);

    kit.startEmitter("e");
    fx.advance(frameMs());
    // The third window has given four, due at 0, 10, 20 and 30 ms, before the stop drops its other
    // six.
    EXPECT_EQ(kit.liveParticleCount(), 21u);
    kit.stopEmitter("e");
    fx.advance(500);
    EXPECT_EQ(kit.liveParticleCount(), 21u);
}

// Three images of one reward, each for a third of five seconds, starting half a second apart.
TEST_F(ParticleMotionTest, StaggeredDelaysStartEachTypeInTurn) {
    ASSERT_TRUE(kit.createEmitter("e", nullptr, {.x = 240, .y = 160}));
    const std::vector<std::string> types = {"a", "b", "c"};
    for (size_t k = 0; k < types.size(); ++k) {
        ASSERT_TRUE(kit.createParticleType(types[k], restingTable()));
        // Three a second over 1666.7 ms gives five births 333.3 ms apart; a sixth would fall on
        // the window's end.
        ASSERT_TRUE(kit.attachParticleType("e", types[k], 3, 5000.0 / 3, 500.0 * static_cast<double>(k)));
    }
    kit.startAutoUpdate();
    kit.startEmitter("e");
    fx.frame();
    // By 1250 ms type a was born at 0, 333, 667 and 1000, type b at 500, 833 and 1167, and type c
    // at 1000.
    const std::vector<std::pair<double, std::vector<size_t>>> checkpoints = {
        {250, {1, 0, 0}}, {750, {3, 1, 0}}, {1250, {4, 3, 1}}, {6000, {5, 5, 5}}};
    for (const auto& [at, expected] : checkpoints) {
        fx.advance(at - fx.clock().nowMs());
        for (size_t k = 0; k < types.size(); ++k)
            EXPECT_EQ(countOnStage(types[k]), expected[k]) << types[k] << " at " << at << " ms";
    }
}

struct FadeCase {
    const char* what;
    json params;
    std::vector<std::pair<double, std::optional<double>>> checkpoints;  // opacity, or dead
};

TEST_F(ParticleMotionTest, OpacityFadesInThenOutAndBelowZeroTheParticleDies) {
    // The spark is already at the cap of 1, so its fade-in changes nothing; fading from 150 ms it
    // has 0.5 at 200 and falls below zero by 266.7. The second row climbs to 0.6 at 300 ms, then
    // sinks to 0.4 at 400, 0.1 at 550 and nothing at 600.
    const std::vector<FadeCase> cases = {
        {"spark: full, then fading from 150 ms",
         {{"alphaStart", 1},
          {"fadeInSpeed", 50},
          {"fadeOutDelay", 150},
          {"fadeOutSpeed", -10},
          {"lifeTime", 400}},
         {{100, 1.0}, {200, 0.5}, {700.0 / 3, 1.0 / 6}, {800.0 / 3, std::nullopt}}},
        {"in until the delay, out after it",
         {{"alphaStart", 0}, {"fadeInSpeed", 2}, {"fadeOutDelay", 300}, {"fadeOutSpeed", -2}},
         {{200, 0.4}, {400, 0.4}, {550, 0.1}, {700, std::nullopt}}},
        {"in only, capped at 1", {{"alphaStart", 0.2}, {"fadeInSpeed", 1}}, {{500, 0.7}, {2000, 1.0}}},
        {"no fading", {{"alphaStart", 0.6}}, {{3000, 0.6}}},
        {"capped at emission", {{"alphaStart", 1.4}}, {{0, 1.0}}},
        {"default life of one second", {{"lifeTime", nullptr}}, {{2900.0 / 3, 1.0}, {1000, std::nullopt}}},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::NullEngineFixture fx2;
        engine::Rng rng2{7};
        engine::ParticleKit kit2{fx2.engine(), rng2};
        json table = restingTable(c.params);
        // Merging a null stores it in place of the long life instead of dropping the key, so the
        // key is erased here to let the kit's default apply.
        if (table["lifeTime"].is_null()) table.erase("lifeTime");
        ASSERT_TRUE(kit2.createEmitter("e", nullptr, {.x = 240, .y = 160}));
        ASSERT_TRUE(kit2.createParticleType("p", table));
        ASSERT_TRUE(kit2.attachParticleType("e", "p", 1, 1, 0));
        kit2.startAutoUpdate();
        kit2.startEmitter("e");
        fx2.frame();
        for (auto [at, alpha] : c.checkpoints) {
            fx2.advance(at - fx2.clock().nowMs());
            auto ids = kit2.liveParticles();
            // No value means the particle has to be gone, and then there is no image whose opacity
            // could be read.
            if (!alpha) {
                EXPECT_TRUE(ids.empty()) << "alive at " << at << " ms";
                continue;
            }
            ASSERT_EQ(ids.size(), 1u) << "dead at " << at << " ms";
            EXPECT_NEAR(kit2.particleImage(ids[0])->alpha, *alpha, 1e-6) << "at " << at << " ms";
        }
    }
}

TEST_F(ParticleMotionTest, KillOutsideScreenIsOnUnlessTheTableSaysNo) {
    const std::vector<std::pair<json, bool>> cases = {
        {{{"killOutsideScreen", true}}, true},
        {{{"killOutsideScreen", false}}, false},
        {{{"killOutsideScreen", nullptr}}, true},  // left out: the default
    };
    for (const auto& [flag, dies] : cases) {
        SCOPED_TRACE(flag.dump());
        testing_support::NullEngineFixture fx2;
        engine::Rng rng2{7};
        engine::ParticleKit kit2{fx2.engine(), rng2};
        json table = restingTable({{"velocityStart", 300}});
        table.update(flag);
        if (table["killOutsideScreen"].is_null()) table.erase("killOutsideScreen");
        // Moving right at 10 units a frame, the centre is at 475 and then at 485, past the edge at
        // 480. The centre decides: the image's left side is still on the screen when the particle
        // dies.
        ASSERT_TRUE(kit2.createEmitter("e", nullptr, {.x = 465, .y = 160, .rotation = 90}));
        ASSERT_TRUE(kit2.createParticleType("p", table));
        ASSERT_TRUE(kit2.attachParticleType("e", "p", 1, 1, 0));
        kit2.startAutoUpdate();
        kit2.startEmitter("e");
        fx2.frame();
        fx2.advance(fx2.engine().frameMs());  // its centre 5 units from the right edge
        EXPECT_EQ(kit2.liveParticleCount(), 1u);
        fx2.advance(fx2.engine().frameMs());
        EXPECT_EQ(kit2.liveParticleCount(), dies ? 0u : 1u);
    }
}

struct ShapeCase {
    const char* what;
    int shape;
    double rotation;
    // The line the particles must lie on: (x - 240) * ax + (y - 160) * ay == 0, and its half length.
    double ax, ay, halfLength;
};

TEST_F(ParticleMotionTest, ALineShapeSpreadsBirthsAcrossTheEmittersDirection) {
    const double s = std::sqrt(0.5);
    // The pair (ax, ay) lies along the emitter's heading, so a zero sum means a birth straight
    // across it. At 135 degrees, for example, an offset of (50, -50) gives 0. In the last row the
    // half length of 0 pins births to the point.
    const std::vector<ShapeCase> cases = {
        {"pointing up: a horizontal line", 1, 0, 0, 1, 100},
        {"pointing right: a vertical line", 1, 90, 1, 0, 100},
        {"pointing down-right: the other diagonal", 1, 135, s, s, 100},
        {"no shape: the emitter's point", 0, 0, 1, 1, 0},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::NullEngineFixture fx2;
        engine::Rng rng2{7};
        engine::ParticleKit kit2{fx2.engine(), rng2};
        ASSERT_TRUE(kit2.createEmitter("e", nullptr, {.x = 240, .y = 160, .rotation = c.rotation}));
        ASSERT_TRUE(kit2.createParticleType(
            "p", restingTable({{"emissionShape", c.shape}, {"emissionRadius", 100}})));
        // One birth per millisecond for 60 ms. The type has no start speed, so positions read at
        // 100 ms are still the birthplaces.
        ASSERT_TRUE(kit2.attachParticleType("e", "p", 1000, 60, 0));
        kit2.startAutoUpdate();
        kit2.startEmitter("e");
        fx2.advance(100);
        auto ids = kit2.liveParticles();
        ASSERT_EQ(ids.size(), 60u);
        double nearest = 1e9, farthest = 0;
        for (auto id : ids) {
            const engine::ImageObject* img = kit2.particleImage(id);
            double dx = img->x - 240, dy = img->y - 160;
            EXPECT_NEAR(dx * c.ax + dy * c.ay, 0, 1e-9);
            double along = std::hypot(dx, dy);
            EXPECT_LE(along, c.halfLength + 1e-9);
            nearest = std::min(nearest, along);
            farthest = std::max(farthest, along);
        }
        if (c.halfLength > 0) {
            // Some births have to be near the centre and some near an end, so a cluster at either
            // would fail. The fixed seed keeps the 60 draws the same in each run.
            EXPECT_LT(nearest, 0.2 * c.halfLength);
            EXPECT_GT(farthest, 0.8 * c.halfLength);
        }
    }
}

struct HeadingCase {
    const char* what;
    json params;
    double emitterRotation;
    // Checks one particle's flight heading (degrees, 0 up) against its rotation at birth.
    std::function<void(double heading, double rotation)> check;
    double minSpread;  // of the headings over all particles
};

// Folds the difference into -180 to 180, so that 359 and 1 come out as -2 and not 358.
double degreesBetween(double a, double b) {
    return std::remainder(a - b, 360.0);
}

TEST_F(ParticleMotionTest, ParticlesHeadWhereTheEmitterPointsOrWhereTheyAreTurned) {
    const std::vector<HeadingCase> cases = {
        {"the emitter's direction, however turned",
         {{"rotationVariation", 360}},
         90,
         [](double heading, double) { EXPECT_NEAR(degreesBetween(heading, 90), 0, 1e-6); },
         0},
        {"spread around it",
         {{"directionVariation", 60}},
         90,
         [](double heading, double) { EXPECT_LE(std::abs(degreesBetween(heading, 90)), 30 + 1e-6); },
         40},
        {"a start rotation turns the image, not the heading",
         {{"rotationStart", 45}},
         90,
         [](double heading, double rotation) {
             EXPECT_NEAR(degreesBetween(heading, 90), 0, 1e-6);
             EXPECT_EQ(rotation, 135);
         },
         0},
        {"random motion mode 2: along its own starting rotation",
         {{"rotationVariation", 360}, {"directionVariation", 60}, {"randomMotionMode", 2}},
         90,
         [](double heading, double rotation) { EXPECT_NEAR(degreesBetween(heading, rotation), 0, 1e-6); },
         180},
    };
    for (const HeadingCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::NullEngineFixture fx2;
        engine::Rng rng2{7};
        engine::ParticleKit kit2{fx2.engine(), rng2};
        ASSERT_TRUE(kit2.createEmitter("e", nullptr, {.x = 240, .y = 160, .rotation = c.emitterRotation}));
        json table = restingTable(c.params);
        // The heading is read from how far the particle moves, so it needs a speed.
        table["velocityStart"] = 100;
        ASSERT_TRUE(kit2.createParticleType("p", table));
        // A window of 1 ms has room for the birth at 0 alone, so each start adds one particle.
        ASSERT_TRUE(kit2.attachParticleType("e", "p", 30, 1, 0));
        kit2.startAutoUpdate();
        std::vector<double> headings;
        for (int i = 0; i < 30; ++i) {
            kit2.startEmitter("e");
            fx2.frame();
            auto ids = kit2.liveParticles();
            // Earlier particles live on, and the newest is the last in the list.
            engine::ImageObject* img = kit2.particleImage(ids.back());
            double x0 = img->x, y0 = img->y, rotation = img->rotation;
            if (c.params.contains("rotationVariation")) {
                double turn = rotation - c.emitterRotation;
                // A variation of 360 turns the image by a whole number of degrees from 1 to 360,
                // on top of the emitter's rotation.
                EXPECT_EQ(turn, std::round(turn));
                EXPECT_GE(turn, 1);
                EXPECT_LE(turn, 360);
            }
            fx2.advance(fx2.engine().frameMs());
            // Taking the sideways distance first and the upward one second makes 0 point up and 90
            // point right.
            double heading = std::atan2(img->x - x0, y0 - img->y) * 180 / M_PI;
            c.check(heading, rotation);
            headings.push_back(degreesBetween(heading, c.emitterRotation));
        }
        auto [lo, hi] = std::minmax_element(headings.begin(), headings.end());
        // A variation of 60 reaches 30 to either side, so that row can ask for a spread of 40. The
        // 180 asked in mode 2 is more than such a band could give, so those headings have to come
        // from the starting rotation.
        EXPECT_GE(*hi - *lo, c.minSpread);
    }
}

// A variation far beyond a whole turn still turns each particle by its own random amount.
TEST_F(ParticleMotionTest, AHugeRotationVariationStillTurnsEachParticleAtRandom) {
    // The variation is above the largest signed 64-bit integer, about 9.2e18, so the draw cannot
    // rely on its fitting one.
    emitFrom(restingTable({{"rotationVariation", 1e19}}), {.x = 240, .y = 160}, 30, 1);
    std::vector<double> turns;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(kit.startEmitter("e"));
        fx.frame();
    }
    for (engine::ParticleId id : kit.liveParticles()) turns.push_back(kit.particleImage(id)->rotation);
    // One particle comes from emitFrom and ten from the loop. The emitter is not turned, so each
    // image's rotation is the turn itself.
    ASSERT_EQ(turns.size(), 11u);
    for (double turn : turns) EXPECT_GE(turn, 1);
    // A turn this large shows that the range was not cut to one whole turn or stuck at its lowest
    // value.
    EXPECT_GT(*std::max_element(turns.begin(), turns.end()), 1e6);
}

TEST_F(ParticleMotionTest, TheSameSeedGivesTheSameParticles) {
    // Each run builds its engine, random source and kit anew, so the seed is the one input that
    // differs between runs.
    auto run = [](uint64_t seed) {
        testing_support::NullEngineFixture fx2;
        engine::Rng rng2{seed};
        engine::ParticleKit kit2{fx2.engine(), rng2};
        kit2.createEmitter("e", nullptr, {.x = 240, .y = 160});
        kit2.createParticleType("p", restingTable({{"velocityStart", 100},
                                                   {"velocityVariation", 200},
                                                   {"directionVariation", 360},
                                                   {"scaleVariation", 1},
                                                   {"alphaStart", 0.5},
                                                   {"alphaVariation", 0.3}}));
        kit2.attachParticleType("e", "p", 30, 500, 0);
        kit2.startAutoUpdate();
        kit2.startEmitter("e");
        fx2.advance(400);
        std::vector<double> out;
        for (auto id : kit2.liveParticles()) {
            const engine::ImageObject* img = kit2.particleImage(id);
            out.insert(out.end(), {img->x, img->y, img->xScale, img->alpha});
        }
        return out;
    };
    auto first = run(99);
    // Births fall at 0, 33.3 and so on up to 400 ms, thirteen in all, with four values stored for
    // each.
    EXPECT_EQ(first.size(), 4u * 13u);
    // Compared without a tolerance: the same seed has to repeat the numbers exactly.
    EXPECT_EQ(first, run(99));
    EXPECT_NE(first, run(100));
}

}  // namespace
