// The reward-emitter factory: the image form's staggered windows and their cycle, missing
// images, placement by position, touches on reward particles, restarts and deletion, the
// sprite-sheet form, and one-burst sub-particles.
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "reward_fixture.hpp"

namespace {

using engine::TouchPhase;
using Counts = std::map<std::string, int>;
using reward_test::restingReward;
using reward_test::RewardRig;

// With three names each image gets a third of three particles a second. At 5500 ms car.png has
// emitted at 0, 1000, 2000 and 3000 and its window is over; the cycle ends with the last window at
// 6000, so its fifth particle is there at 6500. With ghost.png left out, sign.png moves up to
// 1000-5000 and the cycle restarts at 5000, which gives car.png its fifth particle by 5500.
TEST(ParticleFactory, EachImageEmitsOncePerSecondForFourSecondsOneSecondAfterTheOneBefore) {
    struct Case {
        const char* what;
        std::vector<std::string> images;
        // Times are absolute and must rise, because the loop below advances by the difference to
        // the entry before.
        std::vector<std::pair<double, Counts>> at;  // time since the start -> live particles
    } cases[] = {
        {"three images: 0-4000, 1000-5000, 2000-6000 ms, then again",
         {"car.png", "boat.png", "sign.png"},
         {{500, {{"car.png", 1}}},
          {1500, {{"car.png", 2}, {"boat.png", 1}}},
          {2500, {{"car.png", 3}, {"boat.png", 2}, {"sign.png", 1}}},
          {5500, {{"car.png", 4}, {"boat.png", 4}, {"sign.png", 4}}},
          {6500, {{"car.png", 5}, {"boat.png", 4}, {"sign.png", 4}}}}},
        {"a missing image takes no step, and the rate still divides by three names",
         {"car.png", "ghost.png", "sign.png"},
         {{500, {{"car.png", 1}}},
          {1500, {{"car.png", 2}, {"sign.png", 1}}},
          {5500, {{"car.png", 5}, {"sign.png", 4}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RewardRig rig;
        ASSERT_TRUE(rig.factory.initiateReward(restingReward("r", c.images)));
        double now = 0;
        for (const auto& [t, counts] : c.at) {
            rig.advance(t - now);
            now = t;
            // The whole map is compared, so a particle of an unexpected type fails the case too.
            // The particles live for 100000 ms, so none drops out of the counts during the test.
            EXPECT_EQ(rig.live(), counts) << "at " << t;
        }
        // The missing image is reported once, even when the cycle has started again.
        EXPECT_EQ(rig.kit.linesWith("Image ghost.png does not exist"), c.images[1] == "ghost.png" ? 1 : 0);
    }
}

// The screen is 480 by 320 and the reward's velocity and rotation variation are 0. The first
// particle therefore still shows the emitter's own point and rotation when it is read.
TEST(ParticleFactory, APositionPutsTheEmitterOnThatEdgeFacingIn) {
    struct Case {
        std::optional<std::string> position;
        double x, y, rotation;
    } cases[] = {
        {std::nullopt, 240, 320, 0},    {"bottom", 240, 320, 0},    {"top", 240, 0, 180},
        {"left", 0, 160, 90},           {"bottomleft", 1, 288, 40}, {"right", 480, 160, 270},
        {"bottomright", 479, 288, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position.value_or("absent"));
        RewardRig rig;
        ui::Reward r = restingReward("r", {"car.png"});
        r.position = c.position;
        ASSERT_TRUE(rig.factory.initiateReward(r));
        // One millisecond is enough, since the first particle comes at the start of the window and
        // not after a full interval.
        rig.advance(1);
        engine::ImageObject* p = rig.first();
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->x, c.x, 1e-9);
        EXPECT_NEAR(p->y, c.y, 1e-9);
        EXPECT_EQ(p->rotation, c.rotation);
        EXPECT_EQ(p->width, 16);  // no size in the table: the old kit's 16 by 16
    }
}

// The callback belongs to the factory and not to the reward: starting the second reward replaces
// the first one's callback, so a touch on a car.png particle is told to second.
TEST(ParticleFactory, ATouchedParticleGoesAtOnceAndTellsTheLatestRewardsCallback) {
    RewardRig rig;
    int below = 0;
    auto* under = rig.eng().display().newRect(nullptr, {.x = 240, .y = 160, .width = 480, .height = 320});
    // The comma counts the event and then returns true, which marks it as handled. The rectangle
    // is made before the rewards, so it lies under their particles and hears only what they let
    // through.
    under->addTouchListener([&](const engine::TouchEvent&) { return ++below, true; });
    std::vector<std::string> heard;
    ui::Reward first = restingReward("first", {"car.png"});
    // left and top put the two particles at (0, 160) and (240, 0), far enough apart for a touch to
    // hit just one of them.
    first.position = "left";
    first.callback = [&](const engine::TouchEvent&) { heard.push_back("first"); };
    ui::Reward second = restingReward("second", {"boat.png"});
    second.position = "top";
    second.callback = [&](const engine::TouchEvent&) { heard.push_back("second"); };
    ASSERT_TRUE(rig.factory.initiateReward(first));
    ASSERT_TRUE(rig.factory.initiateReward(second));
    rig.advance(1);
    ASSERT_EQ(rig.live(), (Counts{{"car.png", 1}, {"boat.png", 1}}));

    // The particle is 16 wide around x = 0, so it reaches to x = 8 and covers this point.
    rig.kit.fx.touch(TouchPhase::Began, 2, 160);  // the first reward's particle
    EXPECT_EQ(heard, std::vector<std::string>{"second"});
    // The particle took the press, so the rectangle heard nothing.
    EXPECT_EQ(below, 0);
    EXPECT_EQ(rig.live(), (Counts{{"boat.png", 1}}));
    EXPECT_EQ(rig.kit.linesWith("Particle destroyed"), 1);
    rig.kit.fx.touch(TouchPhase::Ended, 2, 160);  // nothing left there: it goes below
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(below, 1);
}

// Starting a reward under a name that already has an emitter reuses that emitter. A second set of
// attachments would show as two new particles after the restart instead of one.
TEST(ParticleFactory, ARestartedRewardKeepsItsAttachmentsAndDeletionTakesItsParticles) {
    RewardRig rig;
    ui::Reward r = restingReward("r", {"car.png"});
    ASSERT_TRUE(rig.factory.initiateReward(r));
    rig.advance(1500);  // one name: three a second
    // A third of a second apart, the emissions fall at 0, 333, 667, 1000 and 1333 ms: five by
    // 1500.
    EXPECT_EQ(rig.live(), (Counts{{"car.png", 5}}));
    r.position = "top";
    ASSERT_TRUE(rig.factory.initiateReward(r));  // moved and restarted, not attached twice
    rig.advance(1);
    EXPECT_EQ(rig.live(), (Counts{{"car.png", 6}}));
    // The newest particle comes last in the list. Its y of 0 shows that the move to the top took
    // effect before the restart emitted; without a position it would stand at 320.
    EXPECT_EQ(rig.particles.particleImage(rig.particles.liveParticles().back())->y, 0);

    rig.factory.deleteReward("r");
    rig.advance(1);
    EXPECT_TRUE(rig.live().empty());
    EXPECT_FALSE(rig.particles.hasEmitter("r"));
    // Deleting an unknown or already deleted reward must be harmless.
    rig.factory.deleteReward("r");  // nothing left to delete
    // After a deletion the same name starts from nothing, so the count is one again.
    ASSERT_TRUE(rig.factory.initiateReward(r));
    rig.advance(1);
    EXPECT_EQ(rig.live(), (Counts{{"car.png", 1}}));
    // Takes both the emitters and the particle types, so that the kit holds nothing of the
    // factory's afterwards.
    rig.factory.cleanup();
    EXPECT_EQ(rig.particles.emitterCount(), 0u);
    EXPECT_EQ(rig.particles.typeCount(), 0u);
}

// The group counts only when the emitter is first made. The console line tells the two cases
// apart: it appears once for the new emitter and not for the restarted one.
TEST(ParticleFactory, IntoAGroupTheParticlesAreDrawnInIt) {
    RewardRig rig;
    engine::Group* group = rig.eng().display().newGroup();
    ASSERT_TRUE(rig.factory.initiateReward(restingReward("r", {"car.png"}), group));
    rig.advance(1);
    EXPECT_EQ(group->numChildren(), 1u);
    EXPECT_EQ(rig.console, std::vector<std::string>{"Inserting emitter into group"});

    // A reward whose emitter stands elsewhere already restarts there: nothing goes into the group.
    RewardRig again;
    engine::Group* other = again.eng().display().newGroup();
    ASSERT_TRUE(again.factory.initiateReward(restingReward("r", {"car.png"})));
    ASSERT_TRUE(again.factory.initiateReward(restingReward("r", {"car.png"}), other));
    again.advance(1);
    EXPECT_EQ(other->numChildren(), 0u);
    EXPECT_TRUE(again.console.empty());
}

// Twenty a second is one every 50 ms. By 1000 ms that makes 21, with both ends counted; the ten
// seconds hold 200, and the next 100 ms add three from the new cycle.
TEST(ParticleFactory, TheSpriteSheetFormShowsRandomFramesAtItsRateForTenSeconds) {
    struct Case {
        const char* what;
        nlohmann::json frames;  // null: the layout's
        std::set<std::pair<double, double>> sizes;
        std::vector<std::string> console;
    } cases[] = {
        {"every frame of the layout", nullptr, {{16, 16}, {10, 12}, {6, 6}}, {"frames created : 3"}},
        {"the frames it names", {2}, {{10, 12}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RewardRig rig;
        nlohmann::json sheet = {{"layoutName", "sheets/rewards"}, {"imageSheetName", "sheets/rewards.png"}};
        // The key is left out when the case has no frames, since its absence is what makes the
        // factory take the whole layout.
        if (!c.frames.is_null()) sheet["frames"] = c.frames;
        ui::Reward r =
            ui::rewardFromRecord({{"name", "sheety"},
                                  {"spriteSheet", sheet},
                                  {"particles_per_second", 20},
                                  {"params", {{"lifeTime", 100000}, {"killOutsideScreen", false}}}});
        ASSERT_TRUE(rig.factory.initiateReward(r));
        rig.advance(1000);
        EXPECT_EQ(rig.live(), (Counts{{"sheety", 21}}));
        // Each frame of the sheet has a size of its own, so the set of sizes tells which frames
        // were drawn. The random source has a fixed seed, so 21 draws give the same set in each
        // run.
        std::set<std::pair<double, double>> sizes;
        for (engine::ParticleId id : rig.particles.liveParticles()) {
            const engine::ImageObject* img = rig.particles.particleImage(id);
            sizes.insert({img->width, img->height});
        }
        EXPECT_EQ(sizes, c.sizes);
        rig.advance(9000);
        EXPECT_EQ(rig.live(), (Counts{{"sheety", 200}}));  // then the cycle begins again
        rig.advance(100);
        EXPECT_EQ(rig.live(), (Counts{{"sheety", 203}}));
        EXPECT_EQ(rig.console, c.console);
    }
    RewardRig rig;
    ui::Reward missing = ui::rewardFromRecord(
        {{"name", "gone"},
         {"spriteSheet", {{"layoutName", "sheets/none"}, {"imageSheetName", "sheets/none.png"}}}});
    // A sheet that cannot be loaded makes the call return false and leaves no emitter under the
    // name.
    EXPECT_FALSE(rig.factory.initiateReward(missing));
    EXPECT_FALSE(rig.particles.hasEmitter("gone"));
}

// Preparing and starting are separate steps: initiateSubParticle sets up a silent emitter, and
// each startEmitter call then gives one burst of ten at the point it is handed.
TEST(ParticleFactory, ASubParticleEmitterBurstsWhereAndInTheColourItIsStarted) {
    RewardRig rig;
    const ui::Reward r = restingReward("r", {"car.png"});
    const nlohmann::json params = {{"lifeTime", 100000}, {"killOutsideScreen", false}};
    rig.factory.initiateSubParticle(r, "spark", "burst", params);
    rig.advance(500);
    EXPECT_TRUE(rig.live().empty());  // prepared, not started

    // subparticleName says which particle type takes the colour. #00FF00 becomes the fill 0, 1, 0,
    // 1.
    rig.factory.startEmitter("burst", {.x = 100, .y = 50, .color = "#00FF00", .subparticleName = "spark"});
    rig.advance(500);
    EXPECT_EQ(rig.live(), (Counts{{"spark", 10}}));
    const engine::ImageObject* p = rig.first();
    EXPECT_EQ(p->x, 100);
    EXPECT_EQ(p->y, 50);
    EXPECT_EQ(p->fill, (engine::Color{0, 1, 0, 1}));
    // The path starts at the rewards folder and not at the images/ baseDir that the fixture gives
    // to the image lookup.
    EXPECT_EQ(p->imagePath, "assets/game/rewards/car.png");
    // Colour and type name may be left out; the burst comes all the same and adds ten to the ten
    // still alive.
    rig.factory.startEmitter("burst", {.x = 100, .y = 50});
    rig.advance(500);
    EXPECT_EQ(rig.live(), (Counts{{"spark", 20}}));

    // Preparing the same emitter again removes the old one with its twenty particles, and the new
    // one waits for its own start.
    rig.factory.initiateSubParticle(r, "spark", "burst", params);  // made anew
    rig.advance(1);
    EXPECT_TRUE(rig.live().empty());
    rig.factory.startEmitter("nowhere", {.x = 1, .y = 1});
    // Three calls, three lines: the two bursts and the unknown emitter, which is logged and
    // otherwise ignored.
    EXPECT_EQ(rig.kit.linesWith("startEmitter"), 3);
}

}  // namespace
