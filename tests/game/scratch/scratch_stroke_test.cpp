// What a stroke leaves and what it counts: a fast stroke is erased along its whole path, every
// stamp marks the cells whose centres it uncovers (with the threshold of the touch that made it),
// the scratching loop is turned down on whatever channel it gets and that channel is given back,
// and the sparks live, fly, burst and take their colour as the game means them to.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/display/image_object.hpp"
#include "engine/display/rect_object.hpp"
#include "scratch_fixture.hpp"

namespace game {
namespace {

using engine::TouchPhase;
using scratch_testing::ScratchFixture;

class StrokeTest : public ::testing::Test, public ScratchFixture {};

constexpr double kCellW = ScratchFixture::kW / 10, kCellH = ScratchFixture::kH / 10;

engine::Point centre(int column, int row) {
    return {(column + 0.5) * kCellW, (row + 0.5) * kCellH};
}

// Six moves of 80 units, each one event: one stamp at the start and eight along each move,
// 10 units apart, so the cover is cleared in one unbroken band; slower moves stamp as before
// (the spacing table of scratch_manager_test).
TEST_F(StrokeTest, AFastStrokeIsErasedAlongItsWholePath) {
    Manager& m = start();
    touch(TouchPhase::Began, 40, 160);
    for (int i = 1; i <= 6; ++i) touch(TouchPhase::Moved, 40 + 80 * i, 160);
    EXPECT_EQ(m.stampCount(), 1 + 6 * 8);
    ASSERT_TRUE(m.lastStampPoint());
    EXPECT_EQ(m.lastStampPoint()->x, 520 - kW / 2) << "the touch point is the last stamp";
    // The brush is opaque to 24 units from its centre: 20 units either side of the line is clear.
    for (double x = 40; x <= 520; x += 1)
        for (double dy : {-20.0, 0.0, 20.0}) ASSERT_EQ(coverAlpha(x, 160 + dy), 0) << x << ", " << 160 + dy;
    EXPECT_EQ(coverAlpha(300, 200), 255) << "beyond the brush the cover stays";

    // Spacing per move: the length over its whole tens, never under 10 units.
    struct Move {
        double length;
        int stamps;
    };
    for (const Move mv : {Move{10.5, 1}, Move{19, 1}, Move{25, 2}, Move{200, 20}, Move{203, 20}}) {
        const int before = m.stampCount();
        touch(TouchPhase::Began, 100, 60);
        touch(TouchPhase::Moved, 100 + mv.length * 0.6, 60 + mv.length * 0.8);
        EXPECT_EQ(m.stampCount() - before, 1 + mv.stamps) << mv.length;
        touch(TouchPhase::Ended, 100, 60);
    }
}

// A move from far off the screen (a wild event) stamps a bounded number of times.
TEST_F(StrokeTest, AWildMoveCostsABoundedNumberOfStamps) {
    Manager& m = start();
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Moved, 1e9, -1e9);
    touch(TouchPhase::Moved, 100, 100);
    EXPECT_LT(m.stampCount(), 1 + 2 * 300);
}

// Rows of stamps a brush-width apart clear the cells between them: the cover there is erased,
// so the cells count though the finger never crossed them.
TEST_F(StrokeTest, AStampMarksEveryCellWhoseCentreItUncovers) {
    Manager& m = start();
    // A tap low in cell (2, 3): its centre and that of the cell below (2, 4), 25.6 units away,
    // are uncovered; the cell beside it and the one above are not.
    const engine::Point low{centre(2, 3).x, centre(2, 3).y + 0.2 * kCellH};
    touch(TouchPhase::Began, low.x, low.y);
    touch(TouchPhase::Ended, low.x, low.y);
    const auto cells = m.cells();
    EXPECT_FALSE(cells[32]->isHitTestable);
    EXPECT_FALSE(cells[42]->isHitTestable) << "uncovered by the stamp";
    EXPECT_TRUE(cells[22]->isHitTestable);
    EXPECT_TRUE(cells[33]->isHitTestable);
    EXPECT_EQ(m.cellCount(), 2);

    // A tap at a centre reaches no neighbour's centre.
    touch(TouchPhase::Began, centre(6, 6).x, centre(6, 6).y);
    touch(TouchPhase::Ended, centre(6, 6).x, centre(6, 6).y);
    EXPECT_EQ(m.cellCount(), 3);
    // Tapped again, nothing counts twice.
    touch(TouchPhase::Began, low.x, low.y);
    touch(TouchPhase::Ended, low.x, low.y);
    EXPECT_EQ(m.cellCount(), 3);
}

// The threshold is the one of the touch that made the stamp: a "began" stamp completes from the
// 75th cell, a "moved" stamp from the 85th, whichever of the cell's touch and the stamp comes first.
TEST_F(StrokeTest, AStampCountsWithTheThresholdOfItsTouch) {
    struct Case {
        int marked;  // cells marked first
        TouchPhase by;
        bool completes;
    };
    for (const Case c : {Case{74, TouchPhase::Began, true}, Case{74, TouchPhase::Moved, false},
                         Case{84, TouchPhase::Moved, true}}) {
        ScratchFixture f;
        Manager& m = f.start();
        // Mark every cell but those of column 9 first, cell (9, 7) among them, by a finger sliding
        // over them before any touch began on the picture: it stamps nothing. Cell (9, 8) is then
        // uncovered by a stamp 11 units under the centre of (9, 7).
        std::vector<int> order;
        for (int i = 0; i < 100; ++i)
            if (i % 10 != 9 || i == 79) order.push_back(i);
        for (int i = 0; i < 100; ++i)
            if (i % 10 == 9 && i != 79 && i != 89) order.push_back(i);
        for (int k = 0; k < c.marked; ++k) {
            const int cell = order[static_cast<size_t>(k)];
            const auto p = centre(cell % 10, cell / 10);
            f.touch(TouchPhase::Moved, p.x, p.y, 2);
        }
        f.touch(TouchPhase::Ended, 0, 0, 2);
        ASSERT_EQ(m.stampCount(), 0);
        ASSERT_EQ(m.cellCount(), c.marked);
        ASSERT_FALSE(m.cells()[79]->isHitTestable);
        ASSERT_TRUE(m.cells()[89]->isHitTestable);
        const engine::Point low{centre(9, 7).x, centre(9, 7).y + 11};
        if (c.by == TouchPhase::Began) {
            f.touch(TouchPhase::Began, low.x, low.y);
        } else {
            // Begins at the centre of (9, 7), whose stamp reaches no other centre, and moves down.
            f.touch(TouchPhase::Began, centre(9, 7).x, centre(9, 7).y);
            ASSERT_EQ(m.cellCount(), c.marked) << "not yet";
            f.touch(TouchPhase::Moved, low.x, low.y);
        }
        EXPECT_EQ(m.cellCount(), c.marked + 1);
        EXPECT_EQ(m.completed(), c.completes) << c.marked;
    }
}

// The loop plays at 0.3 on the channel it gets, and when it ends, however, the channel is back
// at full volume for whatever lands there next.
TEST_F(StrokeTest, TheLoopIsTurnedDownOnItsOwnChannelOnly) {
    Manager& m = start();
    EXPECT_EQ(audio.volume(3), 1) << "nothing is turned down before a stroke";
    touch(TouchPhase::Began, 200, 150);
    ASSERT_EQ(m.scratchChannel(), 3);
    EXPECT_EQ(audio.volume(3), 0.3);
    touch(TouchPhase::Ended, 200, 150);
    EXPECT_EQ(audio.volume(3), 1);

    // Channel 3 held by a button's sound: the loop goes to 4, at 0.3, and 3 stays as it was.
    const auto click = audio.loadSound("Resource/Sounds/navigation.mp3");
    ASSERT_EQ(audio.play(click, {.channel = 3}), 3);
    touch(TouchPhase::Began, 200, 150);
    ASSERT_EQ(m.scratchChannel(), 4);
    EXPECT_EQ(audio.volume(4), 0.3);
    EXPECT_EQ(audio.volume(3), 1);
    // Every channel stopped at once (the app goes to the background): the loop's channel too
    // gets its volume back.
    audio.stop();
    fixture.frame();
    EXPECT_FALSE(m.scratchLoopPlaying());
    for (int ch = 1; ch <= audio.numChannels(); ++ch) EXPECT_EQ(audio.volume(ch), 1) << ch;
}

// One spark burst: one or two sparks at 30 fps (30 a second for 50 ms), flying straight at 100 to
// 300 units a second, fading from 150 ms and gone within the 400 ms they may live.
TEST_F(StrokeTest, SparksBurstFlyAndDieAsTheyShould) {
    Manager& m = start();
    auto& kit = m.particles();
    struct Spark {
        double first, last;  // frame times at which it was first and last seen
        engine::Point at;    // where it was first seen
        double speed = -1;   // over its first 100 ms in sight
    };
    std::vector<Spark> sparks;
    for (int burst = 0; burst < 40; ++burst) {
        m.scratchEffect(280, 160);
        std::unordered_map<engine::ParticleId, Spark> seen;
        for (int frame = 0; frame < 15; ++frame) {
            fixture.advance(1000.0 / 30);
            const double now = engine().clock().nowMs();
            for (auto id : kit.liveParticles()) {
                const auto* img = kit.particleImage(id);
                auto [it, fresh] = seen.try_emplace(id, Spark{now, now, {img->x, img->y}});
                it->second.last = now;
                if (!fresh && it->second.speed < 0 && now - it->second.first > 99)
                    it->second.speed = std::hypot(img->x - it->second.at.x, img->y - it->second.at.y) /
                                       (now - it->second.first) * 1000;
            }
        }
        EXPECT_EQ(kit.liveParticleCount(), 0u) << "gone within 500 ms";
        ASSERT_GE(seen.size(), 1u);
        EXPECT_LE(seen.size(), 2u) << "a burst is one or two sparks";
        for (const auto& [id, s] : seen) sparks.push_back(s);
    }
    EXPECT_GT(sparks.size(), 50u) << "two sparks in many bursts";
    double slowest = 1e9, fastest = 0, shortest = 1e9, longest = 0;
    for (const Spark& s : sparks) {
        slowest = std::min(slowest, s.speed);
        fastest = std::max(fastest, s.speed);
        shortest = std::min(shortest, s.last - s.first);
        longest = std::max(longest, s.last - s.first);
    }
    EXPECT_GE(slowest, 100 * 0.97);
    EXPECT_LE(fastest, 300 * 1.03);
    EXPECT_LT(slowest, 150) << "the speeds spread over the whole range";
    EXPECT_GT(fastest, 250);
    // Fading from 150 ms, gone about 250 ms after its birth: in sight for 7 or 8 frames.
    EXPECT_GE(shortest, 220) << "none dies before it has faded";
    EXPECT_LE(longest, 400) << "none outlives its life";
}

// A tinted cover ("solidColor") gives every spark its tint; other covers a new colour each burst.
TEST_F(StrokeTest, SparksTakeTheCoversTintOrANewColourPerBurst) {
    {
        Manager& m = start(1);
        ASSERT_EQ(m.effectName(), "solidColor");
        ASSERT_TRUE(m.tint());
        for (int burst = 0; burst < 5; ++burst) {
            m.scratchEffect(280, 160);
            fixture.frame();
            for (auto id : m.particles().liveParticles()) {
                const engine::Color c = m.particles().particleImage(id)->fill;
                EXPECT_NEAR(c.r, m.tint()->r, 1e-6);
                EXPECT_NEAR(c.g, m.tint()->g, 1e-6);
                EXPECT_NEAR(c.b, m.tint()->b, 1e-6);
            }
            fixture.advance(500);
        }
    }
    ScratchFixture f;
    Manager& m = f.start(2);
    ASSERT_FALSE(m.tint());
    std::set<std::vector<double>> colours;
    for (int burst = 0; burst < 5; ++burst) {
        m.scratchEffect(280, 160);
        f.fixture.frame();
        for (auto id : m.particles().liveParticles()) {
            const engine::Color c = m.particles().particleImage(id)->fill;
            for (double v : {c.r, c.g, c.b})
                EXPECT_NEAR(v * 100, std::round(v * 100), 1e-4) << "whole percents";
            colours.insert({c.r, c.g, c.b});
        }
        f.fixture.advance(500);
    }
    EXPECT_GE(colours.size(), 4u);
}

}  // namespace
}  // namespace game
