// The scratch engine on a headless engine: what a build makes and where, the stamp spacing, the
// sparks, the scratching loop and whose touch it belongs to, the reward emitters, and that a long
// scratch leaves no objects, textures or sounds behind.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/display/draw_context.hpp"
#include "engine/display/image_object.hpp"
#include "engine/display/rect_object.hpp"
#include "scratch_fixture.hpp"

namespace game {
namespace {

using engine::TouchPhase;
using scratch_testing::ScratchFixture;

class ManagerTest : public ::testing::Test, public ScratchFixture {};

TEST_F(ManagerTest, ABuildPlacesThePictureTheCoverAndAHundredCellsOnTheStage) {
    Manager& m = start();
    ASSERT_NE(m.picture(), nullptr);
    EXPECT_EQ(m.picture()->imagePath, "Resource/Scratch4/color.jpg");
    EXPECT_EQ(m.picture()->width, 570);
    EXPECT_EQ(m.picture()->height, 360);
    EXPECT_EQ(m.picture()->x, 284.5);
    EXPECT_EQ(m.picture()->y, 160);
    EXPECT_EQ(m.picture()->parent(), view);
    ASSERT_NE(m.cover(), nullptr);
    EXPECT_EQ(m.cover()->parent(), m.coverHolder());
    EXPECT_EQ(m.coverHolder()->parent(), view);
    EXPECT_EQ(view->child(1), m.coverHolder()) << "the holder lies just above the picture";
    EXPECT_EQ(m.cover()->width, kW);
    EXPECT_EQ(m.cover()->height, kH);
    EXPECT_EQ(m.cover()->x, kW / 2);
    EXPECT_EQ(m.cover()->y, kH / 2);
    EXPECT_EQ(m.coverHolder()->numChildren(), 1u) << "the effect layer is stamped into the cover, not kept";

    const auto cells = m.cells();
    ASSERT_EQ(cells.size(), 100u);
    for (size_t i = 0; i < cells.size(); ++i) {
        const auto* c = cells[i];
        EXPECT_EQ(c->parent(), &tree().stage());
        EXPECT_FALSE(c->isVisible);
        EXPECT_TRUE(c->isHitTestable);
        EXPECT_DOUBLE_EQ(c->width, kW / 10);
        EXPECT_DOUBLE_EQ(c->height, kH / 10);
        EXPECT_DOUBLE_EQ(c->x, static_cast<double>(i % 10) * kW / 10);
        EXPECT_DOUBLE_EQ(c->y, static_cast<double>(i / 10) * kH / 10);
        EXPECT_EQ(c->anchorX, 0);
        EXPECT_EQ(c->anchorY, 0);
    }
    EXPECT_EQ(m.cellCount(), 0);

    ASSERT_EQ(analytics.calls.size(), 1u);
    EXPECT_EQ(
        analytics.calls[0],
        (nlohmann::json{{"op", "event"}, {"category", "Game"}, {"action", "Level 1"}, {"label", nullptr}}));
    EXPECT_TRUE(m.particles().hasEmitter("scratchEmitter"));
    EXPECT_TRUE(m.particles().hasEmitter("E1"));
    EXPECT_TRUE(m.particles().hasEmitter("E2"));
    EXPECT_TRUE(m.particles().hasParticleType("scratchParticle"));
    EXPECT_TRUE(m.particles().hasParticleType("reward3.png"));
    EXPECT_TRUE(m.particles().hasParticleType("reward3.pngsub"));
    EXPECT_EQ(m.rewardKey(), "truck");
    EXPECT_EQ(m.popSoundPath(), "Resource/Images/Particles/pop1.mp3");
    EXPECT_EQ(m.emitterName1, "E1");
    EXPECT_EQ(m.emitterName2, "E2");
    EXPECT_EQ(m.subParticleName, "reward3.pngsub");
}

// Cover-relative stamps: the first at the touch of "began", then one whenever the finger is more
// than 10 units (squared distance above 100) from the last stamp.
TEST_F(ManagerTest, AStampNeedsMoreThanTenUnitsFromTheLastOne) {
    Manager& m = start();
    struct Move {
        double x, y;
        int stamps;  // after the move
    };
    const Move moves[] = {
        {105, 105, 1},  // 50
        {106, 108, 1},  // exactly 100: not more
        {108, 107, 2},  // 113
        {110, 109, 2},  // 8 from (108, 107)
        {90, 107, 3},  {90, 117, 3}, {90, 117.5, 4},
    };
    touch(TouchPhase::Began, 100, 100);
    EXPECT_EQ(m.stampCount(), 1);
    ASSERT_TRUE(m.lastStampPoint());
    EXPECT_EQ(m.lastStampPoint()->x, 100 - kW / 2);
    EXPECT_EQ(m.lastStampPoint()->y, 100 - kH / 2);
    for (const Move& mv : moves) {
        touch(TouchPhase::Moved, mv.x, mv.y);
        EXPECT_EQ(m.stampCount(), mv.stamps) << mv.x << ", " << mv.y;
    }
    EXPECT_EQ(m.lastStampPoint()->y, 117.5 - kH / 2);
}

TEST_F(ManagerTest, AFingerSlidingOnBeforeAnyBeganStampsNothingLaterStrokesGoOnFromTheLastStamp) {
    Manager& m = start();
    touch(TouchPhase::Moved, 300, 200, 5);
    touch(TouchPhase::Moved, 340, 220, 5);
    EXPECT_EQ(m.stampCount(), 0);
    touch(TouchPhase::Ended, 340, 220, 5);
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Ended, 100, 100);
    // A new stroke that slides on from outside the picture's handler starts from (100, 100).
    touch(TouchPhase::Moved, 104, 104, 2);
    EXPECT_EQ(m.stampCount(), 1);
    touch(TouchPhase::Moved, 112, 100, 2);
    EXPECT_EQ(m.stampCount(), 2);
}

TEST_F(ManagerTest, SparksFlyOnAboutOneMoveInThree) {
    Manager& m = start();
    touch(TouchPhase::Began, 50, 50);
    size_t bursts = 0;
    for (int i = 0; i < 300; ++i) {
        const size_t before = m.particles().liveParticleCount();
        touch(TouchPhase::Moved, 50 + (i % 40) * 10, 60 + (i / 40) * 20);
        if (m.particles().liveParticleCount() > before) ++bursts;
    }
    // A burst opens a 50 ms window: at least one spark at once, so every burst shows.
    EXPECT_GT(bursts, 70u);
    EXPECT_LT(bursts, 130u);
}

TEST_F(ManagerTest, TheScratchingLoopIsTheSprayForBlackAndWhiteOnly) {
    struct Case {
        int scratchMode;
        const char* effect;
        const char* loop;
    };
    const Case cases[] = {{2, "blackAndWhite", "Classes/Engine/spray.wav"},
                          {1, "solidColor", "Classes/Engine/Swipe4.wav"},
                          {3, "swirl", "Classes/Engine/Swipe4.wav"},
                          {7, "invert", "Classes/Engine/Swipe4.wav"}};
    for (const Case& c : cases) {
        ScratchFixture f;
        Manager& m = f.start(c.scratchMode);
        EXPECT_EQ(m.effectName(), c.effect);
        f.touch(TouchPhase::Began, 200, 150);
        const auto plays = f.playsOf(c.loop);
        ASSERT_EQ(plays.size(), 1u) << c.effect;
        EXPECT_EQ(plays[0].loops, -1);
        EXPECT_EQ(plays[0].channel, 3) << "the first free channel above the two reserved ones";
        EXPECT_TRUE(f.audio.isChannelPlaying(3));
        EXPECT_EQ(f.audio.volume(3), 0.3);
    }
}

// The loop belongs to the touch that began it: that touch ending anywhere stops it, another
// touch ending does not, and destroy stops it.
TEST_F(ManagerTest, TheLoopStopsWhenItsOwnTouchEndsAnywhere) {
    Manager& m = start();
    // A button above the picture that takes every touch.
    auto* button = tree().newRect(view, {.x = 500, .y = 280, .width = 60, .height = 60});
    button->addTouchListener([](const engine::TouchEvent&) { return true; });
    struct Case {
        TouchPhase end;
        double x, y;
    };
    const Case cases[] = {{TouchPhase::Ended, 700, 400},  // off the picture and the content
                          {TouchPhase::Ended, 500, 280},  // on the button
                          {TouchPhase::Cancelled, 200, 150},
                          {TouchPhase::Cancelled, -50, 500}};
    for (const Case& c : cases) {
        touch(TouchPhase::Began, 200, 150, 1);
        ASSERT_TRUE(m.scratchLoopPlaying());
        touch(TouchPhase::Began, 650, 380, 2);
        touch(TouchPhase::Ended, 650, 380, 2);
        EXPECT_TRUE(m.scratchLoopPlaying()) << "another touch's end leaves it";
        touch(TouchPhase::Moved, c.x, c.y, 1);
        touch(c.end, c.x, c.y, 1);
        EXPECT_FALSE(m.scratchLoopPlaying()) << c.x << ", " << c.y;
        EXPECT_FALSE(audio.isChannelPlaying(m.scratchChannel()));
    }
    touch(TouchPhase::Began, 200, 150, 1);
    ASSERT_TRUE(audio.isChannelPlaying(3));
    m.destroy();
    EXPECT_FALSE(audio.isChannelPlaying(3));
    EXPECT_FALSE(m.scratchLoopPlaying());
}

TEST_F(ManagerTest, ALongScratchLeavesNoObjectsTexturesOrSoundsBehind) {
    Manager& m = start();
    auto& renderer = engine().platform().renderer();
    // Over the left half only: fewer than 85 cells, so the picture does not complete and its
    // reward (a title, rising particles) does not count as growth.
    auto scratch = [&](int moves) {
        touch(TouchPhase::Began, 20, 20);
        for (int i = 0; i < moves; ++i) touch(TouchPhase::Moved, 20 + (i * 13) % 300, 20 + (i * 7) % 280);
        touch(TouchPhase::Ended, 300, 300);
        // The sparks live 400 ms at most.
        fixture.advance(1000);
        engine().draw();
    };
    scratch(50);
    const size_t objects = tree().liveCount(), textures = renderer.liveTextureCount(),
                 sounds = m.loadedSoundCount(), loads = audio.eventsOf("load").size();
    const int stampsBefore = m.stampCount();
    scratch(2000);
    EXPECT_GT(m.stampCount(), stampsBefore + 1000);
    EXPECT_FALSE(m.completed());
    EXPECT_EQ(tree().liveCount(), objects);
    EXPECT_EQ(renderer.liveTextureCount(), textures);
    EXPECT_EQ(m.loadedSoundCount(), sounds);
    EXPECT_EQ(audio.eventsOf("load").size(), loads);
    EXPECT_EQ(m.particles().liveParticleCount(), 0u);
}

// No shipped pack names a reward animation; one that does gets it made with the view and its
// entry, reset by restart and cleaned up and forgotten by destroy.
TEST_F(ManagerTest, APacksRewardAnimationIsMadeResetAndCleanedUp) {
    game.content.packs[0].winAnimation = "owlReward";
    Manager& m = start();
    ASSERT_NE(m.winAnimation(), nullptr);
    const Animation* animation = m.winAnimation();
    EXPECT_EQ(animation->view(), view);
    EXPECT_EQ(animation->reward()["image"], "Resource/Reward/owl.png");
    m.restart();
    m.restart();
    EXPECT_EQ(animation->resets(), 2);
    EXPECT_EQ(animation->cleanups(), 0);
    m.destroy();
    EXPECT_EQ(m.winAnimation(), nullptr);

    game.content.packs[1].winAnimation = "noSuchReward";
    m.initWithScratchPack(view, game.content.packs[1]);
    EXPECT_EQ(m.winAnimation(), nullptr);
    EXPECT_NE(m.picture(), nullptr) << "the picture starts without it";
}

// The game screen's arrows destroy the picture and start the next in the same view.
TEST_F(ManagerTest, NextAndPreviousInOneViewLeaveNothingBehind) {
    Manager& m = start();
    auto next = [&](int id) {
        m.destroy();
        m.initWithScratchPack(view, game.content.packs[static_cast<size_t>(id)]);
        fixture.frame();
    };
    for (int i = 0; i < 20; ++i) next(i);
    const size_t objects = tree().liveCount(), inView = view->numChildren();
    const size_t emitters = m.particles().emitterCount(), types = m.particles().typeCount();
    for (int i = 0; i < 100; ++i) next((i * 7) % 20);
    EXPECT_EQ(tree().liveCount(), objects);
    EXPECT_EQ(view->numChildren(), inView);
    EXPECT_EQ(m.particles().emitterCount(), emitters);
    EXPECT_EQ(m.particles().typeCount(), types);
    EXPECT_EQ(m.cells().size(), 100u);
    EXPECT_EQ(m.loadedSoundCount(), 3u);
}

// The rising emitter emits each image of the entry for 5000 / n ms at 3 a second, the k-th after
// 500 k ms; "E1" waits for the completion, and a reward particle's death releases a burst.
TEST_F(ManagerTest, RewardEmittersHoldTheEntrysImagesAndBurstWhereOneDies) {
    struct Case {
        int scratchId;
        std::map<std::string, int> emitted;  // by 6000 ms after the start
        const char* burst;
    };
    const Case cases[] = {
        {1, {{"reward3.png", 15}}, "reward3.pngsub"},
        {7, {{"reward6.png", 5}, {"reward8.png", 5}, {"reward16.png", 5}}, "star2p.pngsub"},
    };
    for (const Case& c : cases) {
        ScratchFixture f;
        Manager& m = f.start(2, c.scratchId);
        f.fixture.advance(1000);
        EXPECT_EQ(m.particles().liveParticleCount(), 0u) << "nothing rises before the completion";
        ASSERT_TRUE(m.particles().startEmitter("E1"));
        f.fixture.advance(6000);
        std::map<std::string, int> counted;
        for (auto id : m.particles().liveParticles())
            if (auto* img = m.particles().particleImage(id)) ++counted[img->name];
        EXPECT_EQ(counted, c.emitted) << c.scratchId;
        // A fresh rise, and one particle well inside the screen: a burst below it dies at once.
        ASSERT_TRUE(m.particles().startEmitter("E1"));
        f.fixture.advance(800);
        engine::ParticleId inside;
        for (auto id : m.particles().liveParticles())
            if (auto* img = m.particles().particleImage(id);
                img && img->x > 100 && img->x < kW - 100 && img->y > 60 && img->y < kH - 60)
                inside = id;
        ASSERT_TRUE(inside);
        m.particles().killParticle(inside);
        f.fixture.advance(70);
        int bursts = 0;
        for (auto id : m.particles().liveParticles())
            if (auto* img = m.particles().particleImage(id); img && img->name == c.burst) ++bursts;
        EXPECT_GE(bursts, 1) << c.burst;
    }
}

}  // namespace
}  // namespace game
