// The kit's own gate: its sum over many seeds, the keypad's geometry, one decision per gate,
// the slide away and the callback only after the right key, the warning without a callback,
// and the close button.
#include <gtest/gtest.h>

#include "engine/display/text_object.hpp"
#include "engine/platform/headless/recording_audio.hpp"
#include "foundation/audio/sound.hpp"
#include "foundation/text/fonts.hpp"
#include "ui/gates/kit_parent_gate.hpp"
#include "ui/kit/kit_fixture.hpp"

namespace {

// Opens the gate on a headless engine, sends it touches and checks its group tree, its callback,
// its log lines and its sounds. KitGate reaches the gate's parts by child index: 1 is the
// question, 2 the keypad, 3 the close button. A test opens the gate, reads its sum, taps a key and
// then advances the clock, because the key is decided at the touch while the callback waits for
// the slide. A key pointer is good just while its gate is open.
struct KitGate {
    explicit KitGate(uint64_t seed = 1)
        : gate(kit.fx.engine(), kit.logger, kit.ctx.sound.get(), kit.ctx.screen, &fonts, kit.ui(), seed) {}
    // Keys are numbered from 1 and children from 0, so key 5 is child 4 of the keypad. The result
    // is null while no gate is open, and the tests dereference it directly, so call it after
    // open(). The range of n is not checked.
    engine::Group* key(int n) {
        engine::Group* g = gate.lastGate();
        if (!g) return nullptr;
        auto* keypad = static_cast<engine::Group*>(g->child(2));
        return static_cast<engine::Group*>(keypad->child(static_cast<size_t>(n - 1)));
    }
    // Touches the object at its own origin. The point is worked out before the first touch, so obj
    // is not read again once a handler may have closed the gate.
    void tap(const engine::DisplayObject& obj, int64_t id = 1) {
        const auto p = obj.localToContent({0, 0});
        kit.fx.touch(engine::TouchPhase::Began, p.x, p.y, id);
        kit.fx.touch(engine::TouchPhase::Ended, p.x, p.y, id);
    }
    // An empty function stands for "no callback". The wait matters: touches are aimed at content
    // positions, and these shift while the gate slides.
    void open(std::function<void()> callback) {
        gate.createParentGate(std::move(callback));
        kit.fx.advance(400);  // slid in
    }
    // Members are built in this order and destroyed in reverse. The gate is constructed from the
    // kit and the fonts, so it has to stay last.
    kit_test::Kit kit;
    foundation::Fonts fonts{kit.fx.engine().platform().renderer(), kit.ctx.screen, kit.logger};
    ui::KitParentGate gate;
};

TEST(KitParentGate, OverManySeedsOnlyTheRightKeyCallsAfterTheSlide) {
    for (uint64_t seed = 0; seed < 10; ++seed) {
        SCOPED_TRACE(seed);
        // One gate serves all nine openings of a seed, so reopening after a close is tested too.
        KitGate g(seed);
        for (int n = 1; n <= 9; ++n) {
            int called = 0;
            g.open([&called] { ++called; });
            const auto& sum = g.gate.sum();
            // With a up to 5 and b up to 4 the sum runs from 2 to 9, so the keypad has a key for
            // it and key 1 is a wrong one.
            ASSERT_TRUE(sum.a >= 1 && sum.a <= 5 && sum.b >= 1 && sum.b <= 4);
            g.tap(*g.key(n));
            EXPECT_FALSE(g.gate.isActive());
            // The wait is split to place the callback in time: nothing by 500, everything done by
            // 700.
            g.kit.fx.advance(500);
            EXPECT_EQ(called, 0) << "not before the gate has slid away";
            g.kit.fx.advance(200);
            EXPECT_EQ(g.gate.lastGate(), nullptr) << "every key closes it";
            EXPECT_EQ(called, n == sum.answer() ? 1 : 0) << "key " << n;
        }
    }
}

TEST(KitParentGate, KeypadIsThreeByThreeBelowTheQuestion) {
    KitGate g;
    g.open({});
    EXPECT_DOUBLE_EQ(g.key(4)->x, g.key(1)->x);
    EXPECT_DOUBLE_EQ(g.key(2)->y, g.key(1)->y);
    // Two gaps of 10 separate three cells. The width allows (384 - 20) / 3 = 121.33 and the height
    // (160 - 20) / 3 = 46.67, so the height decides and neighbouring keys lie 56.67 apart.
    const double cell = std::min((0.8 * 480 - 20) / 3, (320 / 2.0 - 20) / 3);
    EXPECT_DOUBLE_EQ(g.key(2)->x - g.key(1)->x, cell + 10);
    EXPECT_DOUBLE_EQ(g.key(7)->y - g.key(1)->y, 2 * (cell + 10));
    EXPECT_NEAR(g.key(5)->localToContent({0, 0}).x, 240, 1e-9) << "the keypad is centred";
}

TEST(KitParentGate, RightKeyWithoutACallbackWarnsAndStaysUntilClosed) {
    KitGate g;
    g.open({});
    g.tap(*g.key(g.gate.sum().answer()));
    // Longer than the 700 in which a gate with a callback has gone, so finding it here shows that
    // it stays.
    g.kit.fx.advance(1000);
    ASSERT_TRUE(g.gate.lastGate());
    EXPECT_EQ(g.kit.linesWith("no callback issued"), 1);
    g.tap(*g.key(1));  // inactive: no second decision
    EXPECT_EQ(g.kit.linesWith("is NOT the correct answer"), 0);
    auto* close = g.gate.lastGate()->child(3);
    g.tap(*close);
    g.kit.fx.advance(400);
    EXPECT_EQ(g.gate.lastGate(), nullptr);
}

// The question stands in white at size 32 centred at (centerX, centerY / 2); a right key turns
// its cell "#388E3C" and clicks, a wrong one turns it "#D62E5C" and plays "error" of
// "clicks"; either digit turns "#ffffff".
TEST(KitParentGate, TheQuestionsPlaceAndTheKeysColoursAndSounds) {
    auto rgb = [](unsigned v) {
        return engine::Color{static_cast<float>((v >> 16) / 255.0),
                             static_cast<float>(((v >> 8) & 0xFF) / 255.0),
                             static_cast<float>((v & 0xFF) / 255.0), 1};
    };
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right key" : "wrong key");
        KitGate g;
        // The fixture's sound table knows just "click"; the wrong key needs "error" as well.
        g.kit.ctx.sound->init(nlohmann::json::parse(
            R"({"sfx": {"baseDir": "Resource/Sounds/",
                        "clicks": {"click": "Clicks/click.mp3", "error": "Clicks/error.mp3"}}})"));
        g.open([] {});
        auto* question = dynamic_cast<engine::TextObject*>(g.gate.lastGate()->child(1));
        ASSERT_TRUE(question);
        EXPECT_EQ(question->text(), g.gate.sum().question() + " = ?");
        EXPECT_EQ(question->style().size, 32);
        EXPECT_EQ(question->fill, rgb(0xFFFFFF));
        // Centred on its place, in a gate that has slid in to the screen's top.
        EXPECT_EQ(g.gate.lastGate()->y, 0);
        EXPECT_EQ(question->anchorX, 0.5);
        EXPECT_EQ(question->anchorY, 0.5);
        EXPECT_DOUBLE_EQ(question->x, 240);
        EXPECT_DOUBLE_EQ(question->y, 80);

        const int answer = g.gate.sum().answer();
        // The wrong key is 9, or 2 when 9 happens to be the answer.
        engine::Group* key = g.key(right ? answer : (answer == 9 ? 2 : 9));
        auto& audio = static_cast<engine::RecordingAudio&>(*g.kit.ctx.audio);
        // Counted before the tap, so sounds from opening the gate do not matter.
        const size_t before = audio.eventsOf("play").size();
        g.tap(*key);
        // Read straight after the touch, with no time advanced, while the key still exists.
        EXPECT_EQ(key->child(0)->fill, rgb(right ? 0x388E3C : 0xD62E5C));
        EXPECT_EQ(key->child(1)->fill, rgb(0xFFFFFF));
        const auto plays = audio.eventsOf("play");
        ASSERT_EQ(plays.size(), before + 1);
        EXPECT_EQ(plays.back().path,
                  right ? "Resource/Sounds/Clicks/click.mp3" : "Resource/Sounds/Clicks/error.mp3");
    }
}

}  // namespace
