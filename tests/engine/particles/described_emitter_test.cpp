// Emitters made from emitter descriptions: a gravity and a radial description whose particles
// go where, and turn the colour, size and rotation, that the fields say; the rate and the cap,
// the duration, the blend, a texture that does not load, the group's removal, and the same
// seed giving the same particles.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/display/image_object.hpp"
#include "particle_fixture.hpp"

namespace {

using engine::EmitterDescription;
using nlohmann::json;
using particle_test::ParticleFixture;

// Builds emitters from JSON descriptions and compares their particles with positions, colours and
// sizes worked out by hand. A test turns fields into a description, hands it to `kit.newEmitter`,
// moves time on through `kit.update` and reads the particles as children of the returned group.
// Some tests jump by passing a later time to `update`, while those that need small steps use
// `runTo`, which advances the clock as well. The last test covers the parsing alone, with no
// emitter.
constexpr double kEps = 1e-6;

// Takes the fields by value, so setting the texture leaves the caller's JSON alone. A failed parse
// is reported with EXPECT, since ASSERT cannot be used in a function that returns a value, and the
// empty description lets the test carry on.
EmitterDescription describe(json fields) {
    fields["textureFileName"] = particle_test::kImage;
    engine::Log log;
    auto d = engine::emitterDescriptionFrom(fields, log, "test");
    EXPECT_TRUE(d);
    return d.value_or(EmitterDescription{});
}

// A particle every 100 ms, each living 1 s, flying straight up at 100 units/s from red and
// opaque to blue and clear, 20 to 40 big, turning 0 to 90 degrees.
const json kGravity = {
    {"emitterType", 0},      {"maxParticles", 10},      {"particleLifespan", 1},    {"angle", 90},
    {"speed", 100},          {"startColorRed", 1},      {"startColorGreen", 0},     {"startColorBlue", 0},
    {"startColorAlpha", 1},  {"finishColorRed", 0},     {"finishColorGreen", 0},    {"finishColorBlue", 1},
    {"finishColorAlpha", 0}, {"startParticleSize", 20}, {"finishParticleSize", 40}, {"rotationStart", 0},
    {"rotationEnd", 90}};

class DescribedEmitterTest : public ParticleFixture {
  protected:
    double now() { return fx.clock().nowMs(); }
    // Gives null for an index past the end or a child that is not an image, so a test can assert
    // on the result before reading it.
    engine::ImageObject* particle(engine::Group& group, size_t i) {
        return i < group.numChildren() ? dynamic_cast<engine::ImageObject*>(group.child(i)) : nullptr;
    }
    // Updates every 10 ms from now to `to` ms after t0.
    void runTo(double t0, double to) {
        // `to` counts from t0 and not from the present time, so calling with 2000 and then 2500
        // adds 500 ms. The epsilon keeps rounding in the sums from losing the last step.
        while (now() + 10 <= t0 + to + kEps) {
            fx.clock().advance(10);
            kit.update(now());
        }
    }
};

TEST_F(DescribedEmitterTest, GravityParticlesFlyAlongTheAngleAndTurnTheirColourSizeAndRotation) {
    const double t0 = now();
    engine::Group* group = kit.newEmitter(describe(kGravity));
    ASSERT_TRUE(group);
    EXPECT_TRUE(kit.autoUpdating());
    // Ten particles over a life of 1 s make one every 100 ms, so this update brings the first one,
    // still at its starting values.
    kit.update(t0 + 100);
    ASSERT_EQ(group->numChildren(), 1u);
    auto* first = particle(*group, 0);
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->x, 0, kEps);
    EXPECT_NEAR(first->y, 0, kEps);
    EXPECT_EQ(first->fill, (engine::Color{1, 0, 0, 1}));
    EXPECT_NEAR(first->alpha, 1, kEps);
    EXPECT_NEAR(first->width, 20, kEps);

    // Born at 100 ms, it is now 500 ms old: it has flown 100 x 0.5 = 50 units, and its size is 20
    // + (40 - 20) x 0.5 = 30. Screen y grows downwards, so flying up makes y negative.
    kit.update(t0 + 600);  // the first is half-way through its life
    EXPECT_EQ(group->numChildren(), 6u) << "ten a second";
    EXPECT_NEAR(first->x, 0, kEps);
    EXPECT_NEAR(first->y, -50, kEps) << "90 degrees is up the screen";
    EXPECT_NEAR(first->fill.r, 0.5, 1e-6);
    EXPECT_NEAR(first->fill.g, 0, 1e-6);
    EXPECT_NEAR(first->fill.b, 0.5, 1e-6);
    EXPECT_NEAR(first->alpha, 0.5, kEps);
    EXPECT_NEAR(first->width, 30, kEps);
    EXPECT_NEAR(first->height, 30, kEps);
    EXPECT_NEAR(first->rotation, 45, kEps);
    EXPECT_EQ(first->blend, engine::BlendMode::Normal);

    // The first is exactly 1 s old and goes in this same update, which makes room for the eleventh
    // birth under the cap of ten.
    kit.update(t0 + 1100);  // its life is over
    EXPECT_TRUE(first->isRemoved());
    EXPECT_EQ(group->numChildren(), 10u) << "the cap: ten alive at most";
}

TEST_F(DescribedEmitterTest, GravityAndTheAccelerationsBendThePath) {
    struct Case {
        const char* what;
        json fields;
        // The values follow from v x t + a x t x t / 2. Gravity of -200 gives 200 x 0.25 / 2 = 25
        // down the screen, so the description's y axis points up. The radial case gives 10 x 0.5 +
        // 100 x 0.25 / 2 = 17.5. The tolerances leave room for moving in 10 ms steps and for a
        // tangential direction that turns with the particle.
        double x, y, tolerance;  // at 0.5 s, on the screen
    } cases[] = {
        {"gravity down pulls the path down the screen",
         {{"angle", 0}, {"speed", 100}, {"gravityx", 0}, {"gravityy", -200}},
         50,
         25,
         1.5},
        {"gravity sideways", {{"angle", 90}, {"speed", 100}, {"gravityx", 40}, {"gravityy", 0}}, 5, -50, 0.5},
        {"radial acceleration pushes away from the source",
         {{"angle", 0}, {"speed", 10}, {"radialAcceleration", 100}},
         17.5,
         0,
         0.6},
        {"a negative one pulls back in",
         {{"angle", 180}, {"speed", 100}, {"radialAcceleration", -100}},
         -37.5,
         0,
         0.6},
        {"tangential acceleration turns it anticlockwise",
         {{"angle", 0}, {"speed", 100}, {"tangentialAcceleration", 100}},
         50,
         -12.5,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json fields = c.fields;
        // One particle every 2 s, living 2 s: the first comes at 2 s and is followed 0.5 s.
        fields.update({{"maxParticles", 1}, {"particleLifespan", 2}});
        engine::Group* group = kit.newEmitter(describe(fields));
        ASSERT_TRUE(group);
        // The clock has moved on in the earlier cases, so each case measures from its own start.
        const double t1 = now();
        runTo(t1, 2000);
        ASSERT_EQ(group->numChildren(), 1u);
        // Small steps matter here because the accelerations are applied along the way; the
        // particle is 0.5 s old at the end.
        runTo(t1, 2500);
        auto* p = particle(*group, 0);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->x, c.x, c.tolerance);
        EXPECT_NEAR(p->y, c.y, c.tolerance);
        // Removes this case's emitter so that it does not run on into the next one.
        kit.cleanUp();
    }
}

TEST_F(DescribedEmitterTest, RadialParticlesCircleTheSourceWhileTheirRadiusShrinks) {
    // One particle a second, each living 2 s, starting 100 out at 0 degrees, 90 degrees a
    // second anticlockwise, ending at the source.
    const double t0 = now();
    engine::Group* group = kit.newEmitter(describe({{"emitterType", 1},
                                                    {"maxParticles", 2},
                                                    {"particleLifespan", 2},
                                                    {"angle", 0},
                                                    {"maxRadius", 100},
                                                    {"minRadius", 0},
                                                    {"rotatePerSecond", 90},
                                                    {"speed", 500},
                                                    {"gravityy", -1000}}));
    ASSERT_TRUE(group);
    // Particle positions are relative to the group, so moving it to 200, 150 leaves the expected
    // values centred on 0, 0.
    group->x = 200;
    group->y = 150;
    kit.update(t0 + 1000);
    ASSERT_EQ(group->numChildren(), 1u);
    auto* first = particle(*group, 0);
    EXPECT_NEAR(first->x, 100, kEps);
    EXPECT_NEAR(first->y, 0, kEps);
    // One second old, the particle is at 90 degrees with its radius down from 100 to 50, which
    // puts it straight above the source.
    kit.update(t0 + 2000);
    EXPECT_NEAR(first->x, 0, kEps) << "a quarter turn in a second";
    EXPECT_NEAR(first->y, -50, kEps) << "half the radius at half the life; speed and gravity do not apply";
    ASSERT_EQ(group->numChildren(), 2u);
    EXPECT_NEAR(particle(*group, 1)->x, 100, kEps);
    kit.update(t0 + 2500);
    // 135 degrees, radius 25.
    EXPECT_NEAR(first->x, -12.5 * std::sqrt(2.0), 1e-6);
    // 25 x cos 135 degrees is -12.5 x the root of 2, and y has the same size: 25 x sin 135
    // degrees, negative because it lies above the source.
    EXPECT_NEAR(first->y, -12.5 * std::sqrt(2.0), 1e-6);
}

TEST_F(DescribedEmitterTest, VariancesSpreadEachParticleAndASeedRepeatsThem) {
    json fields = kGravity;
    fields.update({{"maxParticles", 50},
                   {"angleVariance", 30},
                   {"speedVariance", 50},
                   {"sourcePositionVariancex", 20},
                   {"sourcePositionVariancey", 0},
                   {"startColorVarianceGreen", 0.5},
                   {"particleLifespanVariance", 0.5}});
    const EmitterDescription d = describe(fields);
    // Seeds before the emitter is made, so that every draw comes from the new sequence. Time moves
    // only through the argument of `update`, not on the clock, so the runs start at the same t0
    // and differ by their seed alone.
    auto positions = [&](uint64_t seed) {
        rng.seed(seed);
        kit.cleanUp();
        engine::Group* group = kit.newEmitter(d);
        const double t0 = now();
        // Fifty a second is one every 20 ms, hence ten by 200 ms. Particles born in one update are
        // not moved on for the time since their birth moment, which is why y is still 0 below.
        kit.update(t0 + 200);  // ten particles, all at their start
        std::vector<double> out;
        for (size_t i = 0; i < group->numChildren(); ++i) {
            auto* p = particle(*group, i);
            EXPECT_LE(std::abs(p->x), 20 + kEps);
            EXPECT_NEAR(p->y, 0, kEps);
            EXPECT_LE(p->fill.g, 0.5 + 1e-6);
            // Start values are stored as pairs of x and green, so entries 0 and 2 are the x of the
            // first two particles, which the last check compares.
            out.push_back(p->x);
            out.push_back(p->fill.g);
        }
        kit.update(t0 + 400);
        for (size_t i = 0; i < group->numChildren(); ++i) {
            auto* p = particle(*group, i);
            out.push_back(p->x);
            out.push_back(p->y);
        }
        return out;
    };
    const auto a = positions(7), b = positions(7), c = positions(8);
    // Ten particles give twenty start values, so two empty runs cannot pass as equal.
    ASSERT_GE(a.size(), 20u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a[0], a[2]) << "each particle draws its own spread";
}

TEST_F(DescribedEmitterTest, DurationBlendTextureAndRemoval) {
    json fields = kGravity;
    fields.update({{"duration", 0.25}, {"blendFuncSource", 770}, {"blendFuncDestination", 1}});
    const double t0 = now();
    engine::Group* group = kit.newEmitter(describe(fields));
    ASSERT_TRUE(group);
    runTo(t0, 1300);
    // An emitter that has run out stays registered while its group is still there, so the count
    // below remains 1.
    EXPECT_EQ(group->numChildren(), 0u) << "the last of 0.25 s of emission died by 1.25 s";
    EXPECT_EQ(kit.describedEmitterCount(), 1u);

    group = kit.newEmitter(describe(fields));
    kit.update(now() + 100);
    ASSERT_EQ(group->numChildren(), 1u);
    EXPECT_EQ(particle(*group, 0)->blend, engine::BlendMode::Add) << "a destination of ONE adds";
    group->removeSelf();
    // The second emitter is counted out after this update, which leaves the finished first one.
    kit.update(now() + 200);
    EXPECT_EQ(kit.describedEmitterCount(), 1u) << "its group went, and the emitter with it";

    EmitterDescription missing = describe(kGravity);
    // Changed after `describe`, which would otherwise put the working image back.
    missing.textureFileName = "Classes/Engine/none.png";
    // Includes the first emitter's group, empty but still on the stage. The failed emitter must
    // not leave a group of its own.
    const size_t before = display().stage().numChildren();
    EXPECT_EQ(kit.newEmitter(missing), nullptr);
    EXPECT_EQ(display().stage().numChildren(), before);

    kit.cleanUp();
    EXPECT_EQ(kit.describedEmitterCount(), 0u);
    EXPECT_EQ(display().stage().numChildren(), before - 1) << "cleanUp removed the first group";
}

TEST(EmitterDescription, AFieldOfTheWrongTypeKeepsItsDefaultAndSaysSo) {
    std::vector<std::string> lines;
    engine::Log log;
    // Keeps the message alone, without level or channel, for the exact comparison below.
    log.setHook([&](engine::LogLevel, std::string_view, std::string_view m) { lines.emplace_back(m); });
    auto d = engine::emitterDescriptionFrom(
        {{"speed", "fast"}, {"maxParticles", 12}, {"emitterType", 1}, {"FinishParticleSizeVariance", 3}}, log,
        "stars.json");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->speed, 0);
    EXPECT_EQ(d->maxParticles, 12);
    EXPECT_EQ(d->emitterType, EmitterDescription::Type::Radial);
    // The field was given with a capital F and is still accepted, without a line in the log.
    EXPECT_EQ(d->finishParticleSizeVariance, 3);
    EXPECT_EQ(lines, std::vector<std::string>{"stars.json: speed \"fast\" is not a number; keeping 0.0"});
    // The top level has to be an object: an array gives no description at all, whereas a single
    // bad field just falls back to its default.
    EXPECT_FALSE(engine::emitterDescriptionFrom(json::array(), log, "list.json"));
}

}  // namespace
