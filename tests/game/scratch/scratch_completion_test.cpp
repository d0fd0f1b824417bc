// The completion on a headless engine without the sound module: a pack without a name, the
// title's size and band, and the clearing ending what a completion left pending.
#include <gtest/gtest.h>

#include "engine/display/image_object.hpp"
#include "engine/display/text_object.hpp"
#include "game/scratch/scratch_completion.hpp"
#include "scratch_fixture.hpp"

namespace game {
namespace {

using scratch_testing::ScratchFixture;

class CompletionTest : public ::testing::Test, public ScratchFixture {
  protected:
    void completeNow(Manager& m) {
        // As the grid does: the latch first, then the sequence.
        for (size_t i = 0; i < 75; ++i)
            (void)m.onScratchBoxTouch(i, engine::TouchEvent{.phase = engine::TouchPhase::Began, .id = 9});
        ASSERT_TRUE(m.completed());
    }
};

// A pack without a name: the completion sound on the first free channel from 3, the reward
// animation's move and the rewards at once; no title, voice or zoom.
TEST_F(CompletionTest, APackWithoutANameGetsTheCompletionSoundAndItsRewardsAtOnce) {
    game.content.packs[0].text.reset();
    game.content.packs[0].winAnimation = "ufoReward";
    int hidden = 0;
    engine::Subscription listening = game.particlesStartCallback->add([&] { ++hidden; });
    Manager& m = start();
    audio.reserveChannels(2);
    (void)audio.play(audio.loadSound("Resource/Sounds/navigation.mp3"), {.channel = 3});
    completeNow(m);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(m.completion().titleGroup(), nullptr);
    ASSERT_NE(m.winAnimation(), nullptr);
    EXPECT_EQ(m.winAnimation()->moves(), 1);
    const auto plays = playsOf("Resource/Sounds/scratchCompleted.mp3");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].channel, 4) << "channel 3 is busy";
    fixture.advance(100);
    EXPECT_GT(m.particles().liveParticleCount(), 0u);
    fixture.advance(3000);
    EXPECT_DOUBLE_EQ(m.picture()->xScale, 1);
    EXPECT_DOUBLE_EQ(m.picture()->rotation, 0);
    EXPECT_EQ(analytics.calls.back()["action"], "Completed");
}

// Every title is fitted by the same probe, so a long name and a short one share a size; on a
// screen no wider than 1.5 the band is 9 % of the height.
TEST_F(CompletionTest, TitlesShareOneSizeInABandOfTheScreensShape) {
    Manager& m = start();
    auto titleOf = [&](const char* name) {
        m.scratchPack.text = name;
        m.completion().showPackTitle();
        auto* group = m.completion().titleGroup();
        EXPECT_TRUE(group);
        return group ? dynamic_cast<engine::TextObject*>(group->child(1)) : nullptr;
    };
    auto* longName = titleOf("Forrest harvester");
    ASSERT_TRUE(longName);
    EXPECT_EQ(longName->text(), "FORREST HARVESTER");
    const double size = longName->style().size;
    auto* taxi = titleOf("Taxi");
    ASSERT_TRUE(taxi);
    EXPECT_EQ(taxi->text(), "TAXI");
    EXPECT_DOUBLE_EQ(taxi->style().size, size);
    EXPECT_GT(size, 1);
    const double band = kH * 0.1 * 0.9;
    EXPECT_DOUBLE_EQ(taxi->y, kH - band / 2);
    EXPECT_EQ(m.completion().titleGroup()->parent(), view);
}

// The clearing ends the voice timer, the zoom and the title, so a restart just after the
// completion leaves the fresh picture alone.
TEST_F(CompletionTest, TheClearingEndsWhatTheCompletionLeftPending) {
    Manager& m = start();
    completeNow(m);
    EXPECT_TRUE(m.completion().voicePending());
    ASSERT_TRUE(m.completion().titleGroup());
    fixture.advance(200);
    m.restart();
    EXPECT_FALSE(m.completion().voicePending());
    EXPECT_EQ(m.completion().titleGroup(), nullptr);
    fixture.advance(4000);
    EXPECT_DOUBLE_EQ(m.picture()->xScale, 1);
    EXPECT_DOUBLE_EQ(m.picture()->rotation, 0);
    EXPECT_EQ(m.particles().liveParticleCount(), 0u);
}

}  // namespace
}  // namespace game
