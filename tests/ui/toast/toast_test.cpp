// The toast banner on a headless engine: its look, its road (in, shown, out, removed) on the
// frame clock, cleanUp from each state, and that nothing it scheduled fires once its owner
// is gone, even when the engine went first.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "engine/display/rect_object.hpp"
#include "engine/display/text_object.hpp"
#include "foundation/config/screen_metrics.hpp"
#include "support/engine_fixture.hpp"
#include "ui/toast/toast_messaging_service.hpp"

namespace {

using testing_support::EngineFixture;

constexpr double kBand = 320 * 0.15;  // the band's height on a 480 by 320 screen

engine::Point middleOf(const engine::DisplayObject& o) {
    const auto b = o.localBounds();
    return o.localToContent({b.x + b.width / 2, b.y + b.height / 2});
}

struct Toasts {
    Toasts() { screen.setSize(480, 320); }
    engine::Engine& engine() { return fx.engine(); }
    // The toast's group on the stage, or null when there is none.
    engine::Group* onStage() {
        auto& stage = engine().display().stage();
        for (size_t i = 0; i < stage.numChildren(); ++i)
            if (stage.child(i)->name == "toast") return static_cast<engine::Group*>(stage.child(i));
        return nullptr;
    }
    // Content y of the band's top edge, or nothing when it is gone.
    std::optional<double> bandTop() {
        engine::Group* g = onStage();
        if (!g) return std::nullopt;
        return g->y - kBand;
    }
    size_t pendingTimers() { return engine().timers().pendingCount(); }

    EngineFixture fx;
    foundation::ScreenMetrics screen;
    ui::ToastMessagingService service{fx.engine(), screen, nullptr};
};

TEST(Toast, LooksLikeADarkBandWithTheTextCentredInWhite) {
    Toasts t;
    ui::ToastMessage& m = t.service.createMessage("Video not ready. Please wait a few seconds ...");
    ASSERT_TRUE(m.messageGroup() && m.bg() && m.messageText());
    EXPECT_EQ(t.onStage(), m.messageGroup());

    const engine::RectObject& band = *m.bg();
    EXPECT_DOUBLE_EQ(band.width, 480);
    EXPECT_DOUBLE_EQ(band.height, kBand);
    EXPECT_EQ(band.fill, (engine::Color{0, 0, 0, 0.6f}));
    const engine::TextObject& text = *m.messageText();
    EXPECT_EQ(text.text(), "Video not ready. Please wait a few seconds ...");
    EXPECT_EQ(text.style().size, ui::ToastMessage::kFontSize);
    EXPECT_EQ(text.fill, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(text.style().font, "DejaVuSans");

    // Band first, then the text above it, both centred on the screen's middle column and the
    // text on the band's middle line.
    EXPECT_EQ(m.messageGroup()->child(0), m.bg());
    EXPECT_EQ(m.messageGroup()->child(1), m.messageText());
    const auto bandMiddle = middleOf(band), textMiddle = middleOf(text);
    EXPECT_DOUBLE_EQ(bandMiddle.x, 240);
    EXPECT_DOUBLE_EQ(textMiddle.x, 240);
    EXPECT_DOUBLE_EQ(textMiddle.y, bandMiddle.y);
    EXPECT_DOUBLE_EQ(bandMiddle.y, -kBand / 2);  // hanging just above the screen
}

// The smaller band of the reduced layout: a tenth of the height, hanging just as high.
TEST(Toast, TheReducedBandIsATenthOfTheHeight) {
    Toasts t;
    ui::ToastMessage m({.engine = t.engine(), .screen = t.screen, .font = "DejaVuSans", .reduceSize = true},
                       "small");
    ASSERT_TRUE(m.bg());
    EXPECT_DOUBLE_EQ(m.bg()->height, 32);
    EXPECT_DOUBLE_EQ(middleOf(*m.bg()).y, -16);
    m.showDialogue();
    t.fx.advance(600);
    EXPECT_DOUBLE_EQ(middleOf(*m.bg()).y, 16);
}

// Sampled at frame times: hidden above the screen at first, wholly in from 500 ms to 2000 ms,
// sliding out after that and gone by 2500 ms (a slide starts at the frame after its call).
TEST(Toast, SlidesInStaysTwoSecondsSlidesOutAndIsRemoved) {
    Toasts t;
    ui::ToastMessage& m = t.service.createMessage("hello");
    m.showDialogue();
    EXPECT_EQ(t.bandTop(), -kBand);
    EXPECT_EQ(m.transitionStash().size(), 1u);
    EXPECT_EQ(m.timerStash().size(), 1u);

    t.fx.advance(250);
    ASSERT_TRUE(t.bandTop());
    EXPECT_GT(*t.bandTop(), -kBand);
    EXPECT_LT(*t.bandTop(), 0);
    t.fx.advance(300);  // 550
    EXPECT_EQ(t.bandTop(), 0);
    t.fx.advance(1400);  // 1950
    EXPECT_EQ(t.bandTop(), 0);
    t.fx.advance(300);  // 2250
    ASSERT_TRUE(t.bandTop());
    EXPECT_LT(*t.bandTop(), 0);
    EXPECT_GT(*t.bandTop(), -kBand);
    EXPECT_EQ(m.transitionStash().size(), 2u);
    t.fx.advance(300);  // 2550
    EXPECT_FALSE(t.onStage());
    EXPECT_TRUE(m.removed());
    EXPECT_FALSE(m.bg());
    EXPECT_FALSE(m.messageText());
    EXPECT_EQ(t.service.liveCount(), 0u);
    EXPECT_EQ(t.pendingTimers(), 0u);
}

// cleanUp from each state takes the band away at once and leaves nothing to run after it.
TEST(Toast, CleanUpRemovesAtOnceFromEveryState) {
    struct Case {
        const char* name;
        bool show;
        double cleanUpAtMs;
    };
    const Case cases[] = {
        {"never shown", false, 1000}, {"sliding in", true, 200},       {"shown", true, 1000},
        {"sliding out", true, 2200},  {"already removed", true, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Toasts t;
        ui::ToastMessage& m = t.service.createMessage("note");
        if (c.show) m.showDialogue();
        t.fx.advance(c.cleanUpAtMs);
        m.cleanUp();
        EXPECT_FALSE(t.onStage());
        EXPECT_TRUE(m.removed());
        EXPECT_EQ(t.pendingTimers(), 0u);
        EXPECT_EQ(t.engine().transitions().activeCount(), 0u);
        m.cleanUp();  // a second time finds nothing to do
        t.fx.advance(3000);
        EXPECT_FALSE(t.onStage());
    }
}

TEST(Toast, NeverShownStaysHiddenAboveTheScreen) {
    Toasts t;
    (void)t.service.createMessage("waiting");
    t.fx.advance(5000);
    EXPECT_EQ(t.bandTop(), -kBand);
}

// A second show neither restarts the slide nor schedules a second hide, and a hide after the
// removal finds nothing to move.
TEST(Toast, ShownOnceAndHiddenOnce) {
    Toasts t;
    ui::ToastMessage& m = t.service.createMessage("once");
    m.showDialogue();
    t.fx.advance(1000);
    m.showDialogue();
    EXPECT_EQ(m.transitionStash().size(), 1u);
    EXPECT_EQ(m.timerStash().size(), 1u);
    m.hideDialogue();  // early, by hand: the timer's own hide later does nothing more
    t.fx.advance(600);
    EXPECT_FALSE(t.onStage());
    t.fx.advance(1000);
    EXPECT_EQ(m.transitionStash().size(), 2u);
    m.hideDialogue();
    m.showDialogue();
    EXPECT_EQ(m.transitionStash().size(), 2u);
    EXPECT_FALSE(t.onStage());
}

TEST(Toast, TwoNoticesAreIndependent) {
    Toasts t;
    ui::ToastMessage& first = t.service.createMessage("first");
    first.showDialogue();
    t.fx.advance(1000);
    ui::ToastMessage& second = t.service.createMessage("second");
    second.showDialogue();
    EXPECT_EQ(t.service.liveCount(), 2u);
    t.fx.advance(1600);  // 2600: the first is gone, the second still shows
    EXPECT_TRUE(first.removed());
    ASSERT_FALSE(second.removed());
    EXPECT_DOUBLE_EQ(second.messageGroup()->y, kBand);
    t.fx.advance(1000);
    EXPECT_TRUE(second.removed());
}

// The app ends while notices run: the service goes first (its timers and slides with it), or
// the engine goes first and the service's end touches nothing of it. ASan sees any late call.
TEST(Toast, NothingFiresOnceTheOwnerIsGone) {
    {
        Toasts t;
        auto service = std::make_unique<ui::ToastMessagingService>(t.engine(), t.screen, nullptr);
        service->createMessage("in").showDialogue();
        service->createMessage("never shown");
        t.fx.advance(1000);
        EXPECT_EQ(t.pendingTimers(), 1u);
        service.reset();
        EXPECT_EQ(t.pendingTimers(), 0u);
        EXPECT_EQ(t.engine().transitions().activeCount(), 0u);
        EXPECT_FALSE(t.onStage());
        t.fx.advance(3000);
    }
    {
        auto fx = std::make_unique<EngineFixture>();
        foundation::ScreenMetrics screen;
        screen.setSize(480, 320);
        auto service = std::make_unique<ui::ToastMessagingService>(fx->engine(), screen, nullptr);
        ui::ToastMessage& m = service->createMessage("late");
        m.showDialogue();
        fx->advance(2200);
        fx.reset();
        EXPECT_TRUE(m.removed());
        m.hideDialogue();
        service.reset();
    }
}

// Both slides ease in and out exponentially: the share of the way gone at progress p is
// 2^(20p - 10) / 2 before the middle and (2 - 2^(10 - 20p)) / 2 after it. A slide starts at
// the frame after its call; the frames here fall every 1/30 s.
TEST(Toast, BothSlidesEaseInAndOutExponentially) {
    auto share = [](double p) {
        return p < 0.5 ? std::pow(2, 20 * p - 10) / 2 : (2 - std::pow(2, 10 - 20 * p)) / 2;
    };
    Toasts t;
    ui::ToastMessage& m = t.service.createMessage("hello");
    m.showDialogue();
    const double frame = 1000.0 / 30;
    t.fx.advance(frame);
    const double inFrom = t.fx.clock().nowMs();
    for (int k = 1; k < 15; ++k) {
        t.fx.advance(frame);
        const double p = (t.fx.clock().nowMs() - inFrom) / 500;
        ASSERT_TRUE(t.bandTop());
        EXPECT_NEAR(*t.bandTop(), -kBand + kBand * share(p), 1e-9) << "sliding in at " << p;
    }
    t.fx.advance(100);  // wholly in
    m.hideDialogue();
    t.fx.advance(frame);
    const double outFrom = t.fx.clock().nowMs();
    for (int k = 1; k < 15; ++k) {
        t.fx.advance(frame);
        const double p = (t.fx.clock().nowMs() - outFrom) / 500;
        ASSERT_TRUE(t.bandTop());
        EXPECT_NEAR(*t.bandTop(), -kBand * share(p), 1e-9) << "sliding out at " << p;
    }
}

}  // namespace
