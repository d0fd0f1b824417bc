// The completion and reward sequence in the whole app, headless on the manual clock, with the
// recorder's real sound lengths: one "Completed", the cover's fade, the title, the name spoken at
// 500 ms and the vehicle after it, the zoom and tilt, the rising rewards and their pops, the
// sound switch, and leaving or restarting before the sequence is over.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/display/text_object.hpp"
#include "foundation/audio/sound.hpp"
#include "game/scenes/game_screen_rig.hpp"

namespace {

using engine::TouchPhase;
using game::GameScene;
using game::screen_testing::GameScreenRig;

constexpr const char* kVoice = "Resource/Sounds/Game/voice_truck.mp3";
constexpr const char* kVehicle = "Resource/Sounds/Game/truck.mp3";
constexpr const char* kPop = "Resource/Images/Particles/pop1.mp3";
using testing_support::kFrame;

TEST(Completion, TheTruckFadesItsCoverShowsAndSpeaksItsNameZoomsAndReleasesItsRewards) {
    GameScreenRig r;
    ASSERT_TRUE(r.g);
    r.open(1);
    const double t0 = r.complete();
    auto* cover = r.manager().cover();
    ASSERT_TRUE(cover);

    // The title: the name upper-cased, a black shadow 2 units right and down behind the white
    // text, centred in the bottom band (13.5 % of the height on this wide screen).
    auto* title = r.manager().completion().titleGroup();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->parent(), r.manager().view());
    ASSERT_EQ(title->numChildren(), 2u);
    auto* shadow = dynamic_cast<engine::TextObject*>(title->child(0));
    auto* text = dynamic_cast<engine::TextObject*>(title->child(1));
    ASSERT_TRUE(shadow && text);
    EXPECT_EQ(text->text(), "TRUCK");
    EXPECT_EQ(shadow->text(), "TRUCK");
    EXPECT_EQ(text->fill, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(shadow->fill, (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(text->style().font, "LilitaOne-Regular");
    const double band = 320 * 0.15 * 0.9;
    EXPECT_DOUBLE_EQ(text->x, 569 / 2.0);
    EXPECT_DOUBLE_EQ(text->y, 320 - band / 2);
    EXPECT_DOUBLE_EQ(shadow->x, text->x + 2);
    EXPECT_DOUBLE_EQ(shadow->y, text->y + 2);
    EXPECT_LE(text->height, band);
    EXPECT_DOUBLE_EQ(title->alpha, 0);

    // Frame by frame: the cover falls linearly to 0 by 2000 ms, the title is up by 1000 ms, the
    // picture grows linearly to 1.15 by 3000 ms.
    auto* picture = r.manager().picture();
    std::map<int, std::pair<double, double>> at;  // ms after the completion: cover alpha, scale
    r.runUntil(t0 + 3000 + 2 * kFrame, [&](double t) {
        at[static_cast<int>(std::lround(t - t0))] = {cover->alpha, picture->xScale};
        if (t - t0 > 1000 + 2 * kFrame) {
            EXPECT_DOUBLE_EQ(title->alpha, 1);
        }
    });
    for (const auto& [t, v] : at) {
        EXPECT_NEAR(v.first, std::max(0.0, 1 - t / 2000.0), 0.02) << "at " << t << " ms";
        EXPECT_NEAR(v.second, 1 + 0.15 * std::min(1.0, t / 3000.0), 0.003) << "at " << t << " ms";
    }
    EXPECT_DOUBLE_EQ(cover->alpha, 0);
    EXPECT_FALSE(cover->isRemoved()) << "the cover stays until the clearing";
    EXPECT_DOUBLE_EQ(picture->xScale, 1.15);
    EXPECT_DOUBLE_EQ(picture->yScale, 1.15);
    EXPECT_GE(picture->rotation, -5);
    EXPECT_LE(picture->rotation, 5);
    EXPECT_DOUBLE_EQ(picture->rotation, std::round(picture->rotation));

    // The name on channel 2 at 500 ms, the vehicle on channel 2 as soon as it has ended.
    const auto voice = r.plays(kVoice), vehicle = r.plays(kVehicle);
    ASSERT_EQ(voice.size(), 1u);
    ASSERT_EQ(vehicle.size(), 1u);
    EXPECT_EQ(voice[0].channel, 2);
    EXPECT_EQ(vehicle[0].channel, 2);
    EXPECT_NEAR(voice[0].t - t0, 500, 1.5 * kFrame);
    std::vector<engine::AudioEvent> voiceEnd;
    for (const auto& e : r.audio().eventsOf("complete"))
        if (e.path == kVoice) voiceEnd.push_back(e);
    ASSERT_EQ(voiceEnd.size(), 1u);
    EXPECT_EQ(voiceEnd[0].completed, true);
    EXPECT_GT(voiceEnd[0].t - voice[0].t, 100) << "the rendered name lasts";
    EXPECT_DOUBLE_EQ(vehicle[0].t, voiceEnd[0].t);

    // More cells after the completion complete nothing again.
    for (int i = 0; i < 10; ++i) {
        auto p = GameScreenRig::cell(i, 9);
        r.tap(p.x, p.y);
    }
    r.runUntil(t0 + 12000);
    EXPECT_EQ(r.events("Scratch"), (std::vector<std::string>{"Completed"}));
}

// The rising particles of the pack's entry start with the vehicle sound; pack 7 ("road_signs")
// has three images, started about 500 ms apart, each for 5000 / 3 ms at 3 a second.
TEST(Completion, RisingRewardsAreThePacksEntryThreeImagesStaggeredByHalfASecond) {
    struct Case {
        int scratchId;
        std::vector<std::string> types;
        int each;  // particles per type
    };
    for (const Case& c :
         {Case{1, {"reward3.png"}, 15}, Case{7, {"reward6.png", "reward8.png", "reward16.png"}, 5}}) {
        SCOPED_TRACE(c.scratchId);
        GameScreenRig r;
        ASSERT_TRUE(r.g);
        r.open(c.scratchId);
        const double t0 = r.complete();
        std::map<std::string, double> first;
        std::map<std::string, std::set<uint64_t>> seen;  // particles by index and generation
        r.runUntil(t0 + 9000, [&](double t) {
            auto& kit = r.manager().particles();
            for (auto id : kit.liveParticles()) {
                auto* img = kit.particleImage(id);
                if (!img) continue;
                first.try_emplace(img->name, t);
                seen[img->name].insert(uint64_t{id.index} << 32 | id.generation);
            }
        });
        const auto vehicle =
            r.plays(std::string("Resource/Sounds/Game/") + r.manager().scratchPack.sound + ".mp3");
        ASSERT_EQ(vehicle.size(), 1u);
        for (size_t k = 0; k < c.types.size(); ++k) {
            ASSERT_TRUE(first.contains(c.types[k])) << c.types[k];
            EXPECT_NEAR(first[c.types[k]] - vehicle[0].t, 500.0 * static_cast<double>(k), 1.5 * kFrame)
                << c.types[k];
            EXPECT_NEAR(static_cast<double>(seen[c.types[k]].size()), c.each, 1) << c.types[k];
        }
    }
}

// A finger on a rising particle pops it: the pop sound (loaded once, played whatever the sound
// switch says), the particle ends and a burst flies out where it was; a finger sliding onto
// another pops that one too.
TEST(Completion, TouchingARisingParticlePopsItWithItsSoundAndABurst) {
    GameScreenRig r;
    ASSERT_TRUE(r.g);
    r.open(1);
    r.soundSwitch(false);
    const double t0 = r.complete();
    r.runUntil(t0 + 1500);
    auto& kit = r.manager().particles();
    ASSERT_GE(r.particlesOf({"reward3.png"}), 2u);

    auto popOne = [&](TouchPhase phase, int64_t finger) {
        engine::ObjectId target;
        engine::Point at;
        for (auto id : kit.liveParticles())
            if (auto* img = kit.particleImage(id);
                img && img->name == "reward3.png" && img->y > 40 && img->y < 300) {
                target = img->handle();
                at = {img->x, img->y};  // the view lies at the origin
            }
        if (!target) return false;
        const size_t bursts = r.particlesOf({"reward3.pngsub"});
        r.touch(phase, at.x, at.y, finger);
        r.g->advance(kFrame);
        r.touch(TouchPhase::Ended, at.x, at.y, finger);
        EXPECT_EQ(r.engine().display().find(target), nullptr) << "the touched particle ends";
        // The burst's 100 ms window, from the next frame.
        r.g->advance(150);
        EXPECT_GE(r.particlesOf({"reward3.pngsub"}), bursts + 5) << "and bursts";
        return true;
    };
    // Wait for particles on screen, then pop one by a touch-down and one by a finger sliding on.
    r.runUntil(t0 + 2500);
    ASSERT_TRUE(popOne(TouchPhase::Began, 3));
    ASSERT_TRUE(popOne(TouchPhase::Moved, 4));
    // Two or more: particles on top of each other under the finger all pop.
    const auto pops = r.plays(kPop);
    ASSERT_GE(pops.size(), 2u);
    // On the first free channel from 2: with the sound off nothing holds 2.
    EXPECT_EQ(pops[0].channel, 2);
    for (const auto& p : pops) EXPECT_GE(p.channel.value_or(0), 2);
    // With a voice on channel 2 (the earlier pops over), the next pop takes 3.
    r.g->advance(1500);
    r.soundSwitch(true);
    ASSERT_TRUE(r.g->ctx().sound->loadAndPlaySound("Game", "voice_truck", true));
    ASSERT_TRUE(r.audio().isChannelPlaying(2));
    ASSERT_FALSE(r.audio().isChannelActive(3));
    ASSERT_TRUE(popOne(TouchPhase::Began, 5));
    EXPECT_EQ(r.plays(kPop)[pops.size()].channel, 3);
    EXPECT_EQ(r.loads(kPop), 1u) << "the pop sound is loaded once and kept";
}

// With the sound switch off the name and the vehicle stay silent, and the rewards start when
// the voice would have: at 500 ms.
TEST(Completion, SoundOffGivesNoVoiceNorVehicleAndTheRewardsAt500Ms) {
    GameScreenRig r;
    ASSERT_TRUE(r.g);
    r.open(1);
    r.soundSwitch(false);
    const double t0 = r.complete();
    double firstReward = -1;
    r.runUntil(t0 + 1500, [&](double t) {
        if (firstReward < 0 && r.particlesOf({"reward3.png"}) > 0) firstReward = t;
    });
    EXPECT_NEAR(firstReward - t0, 500, 1.5 * kFrame);
    EXPECT_TRUE(r.plays(kVoice).empty());
    EXPECT_TRUE(r.plays(kVehicle).empty());
}

// Home less than 500 ms after the completion: no voice, no vehicle and no reward ever.
TEST(Completion, HomeWithinHalfASecondGivesNoVoiceAndNoRewards) {
    GameScreenRig r;
    ASSERT_TRUE(r.g);
    r.open(1);
    const double t0 = r.complete();
    r.runUntil(t0 + 200);
    r.tapButton(GameScene::Button::Home);
    size_t rewards = 0;
    r.runUntil(t0 + 12000, [&](double) { rewards += r.particlesOf({"reward3.png", "reward3.pngsub"}); });
    EXPECT_EQ(r.engine().scenes().getSceneName("current"), GameScene::kChooserScene);
    EXPECT_TRUE(r.plays(kVoice).empty());
    EXPECT_TRUE(r.plays(kVehicle).empty());
    EXPECT_EQ(rewards, 0u);
}

// The app going to the background while the name is spoken stops every sound: the name ends
// unfinished, and that ends the sequence, with no vehicle and no reward even if the app stays
// away.
TEST(Completion, ASuspendDuringTheNameEndsTheSequence) {
    GameScreenRig r;
    ASSERT_TRUE(r.g);
    r.open(1);
    const double t0 = r.complete();
    r.runUntil(t0 + 600);
    ASSERT_EQ(r.plays(kVoice).size(), 1u);
    ASSERT_TRUE(r.audio().isChannelPlaying(2)) << "the name is being said";
    r.engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationSuspend});
    size_t rewards = 0;
    r.runUntil(t0 + 8000, [&](double) { rewards += r.particlesOf({"reward3.png"}); });
    std::vector<engine::AudioEvent> voiceEnd;
    for (const auto& e : r.audio().eventsOf("complete"))
        if (e.path == kVoice) voiceEnd.push_back(e);
    ASSERT_EQ(voiceEnd.size(), 1u);
    EXPECT_EQ(voiceEnd[0].completed, false);
    EXPECT_TRUE(r.plays(kVehicle).empty());
    EXPECT_EQ(rewards, 0u);
}

}  // namespace
