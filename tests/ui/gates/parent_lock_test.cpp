// The window gate: its window and sum over many seeds, one try per opening, the callback only
// after the right button, a right answer without a callback logged and closed, the close
// button, and the window's console lines.
#include <regex>

#include <gtest/gtest.h>

#include "engine/widgets/gui_kit.hpp"
#include "ui/gates/parent_lock.hpp"
#include "ui/kit/kit_fixture.hpp"

namespace {

// Opens the windowed gate with a fixed seed, touches its widgets and checks the window, the
// callback and the lines it writes. Gate passes the lock a print function that fills a list, so
// lines printed there can be told apart from lines on the kit's logger. A press on a number button
// closes the window at once, so each try goes through open() again, and pointers to the window or
// its buttons must not be used after the press.
struct Gate {
    explicit Gate(uint64_t seed = 1, ui::ParentLock::Copy copy = ui::ParentLock::Copy::Game)
        : lock(
              kit.fx.engine(), kit.logger, [this](const std::string& l) { printed.push_back(l); }, seed,
              copy) {}
    // Looked up by name at each call, so it turns null as soon as the window has closed.
    engine::GuiWindow* window() { return lock.gui().getWindow(ui::ParentLock::kWindow); }
    // Finds the button by its widget name, "BUT_7" for 7, and gives null when no name matches. The
    // window must be open, since window() is dereferenced unchecked.
    engine::GuiButton* button(int n) {
        for (auto* w : window()->widgets())
            if (w->name == "BUT_" + std::to_string(n)) return static_cast<engine::GuiButton*>(w);
        return nullptr;
    }
    // Takes the position before touching, because the press may remove the object.
    void tap(const engine::DisplayObject& obj) {
        const auto p = obj.localToContent({0, 0});
        kit.fx.touch(engine::TouchPhase::Began, p.x, p.y);
        kit.fx.touch(engine::TouchPhase::Ended, p.x, p.y);
    }
    // The fade-in over, so the window can be touched.
    void open() {
        lock.create();
        kit.fx.advance(600);
    }

    kit_test::Kit kit;
    std::vector<std::string> printed;
    // Declared last: its constructor uses the kit, and its print function writes to the list
    // above, so both must exist first and outlive it.
    ui::ParentLock lock;
};

TEST(ParentLock, OverManySeedsAsksASumOfTwoToEightAndOnlyItsButtonCalls) {
    for (uint64_t seed = 0; seed < 30; ++seed) {
        SCOPED_TRACE(seed);
        Gate g(seed);
        int called = 0;
        // Set once for nine openings; the check after the loop relies on the lock not clearing it
        // when it calls.
        g.lock.parentLockCallback = [&called] { ++called; };
        for (int n = 1; n <= 9; ++n) {
            g.open();
            auto* win = g.window();
            ASSERT_TRUE(win);
            EXPECT_EQ(win->caption(), "Parent Gate");
            EXPECT_DOUBLE_EQ(win->width, 300);
            ASSERT_TRUE(g.lock.gui().modalLayer(ui::ParentLock::kWindow));
            const auto* label = static_cast<engine::GuiLabel*>(win->widgets()[0]);
            std::smatch m;
            // A named copy, because the match results point into this string. It also outlives the
            // label, which goes with the window, and is still printed after the tap.
            const std::string q = label->text();
            // Both numbers lie between 1 and 4, so "3 + 4 = ?" yields 3 and 4 and the answer 7.
            // Buttons 1 and 9 are wrong for every sum.
            ASSERT_TRUE(std::regex_match(q, m, std::regex(R"(([1-4]) \+ ([1-4]) = \?)"))) << q;
            const int answer = std::stoi(m[1]) + std::stoi(m[2]);
            // 1 2 3 / 4 5 6 / 7 8 9
            EXPECT_DOUBLE_EQ(g.button(4)->x, g.button(1)->x);
            EXPECT_GT(g.button(4)->y, g.button(3)->y);
            // The counter runs on across the openings, so the check compares the difference made
            // by this one tap.
            const int before = called;
            g.tap(*g.button(n));
            EXPECT_EQ(g.window(), nullptr) << "every button closes the window";
            EXPECT_EQ(called - before, n == answer ? 1 : 0) << "button " << n << " for " << q;
        }
        EXPECT_TRUE(g.lock.parentLockCallback) << "the callback stays set";
    }
}

TEST(ParentLock, RightAnswerWithoutACallbackLogsAndCloses) {
    Gate g;
    g.open();
    g.tap(*g.button(g.lock.sum().answer()));
    EXPECT_EQ(g.window(), nullptr);
    EXPECT_EQ(g.kit.linesWith("/ERROR:"), 1);
    EXPECT_EQ(g.kit.linesWith("[ParentLock]"), 1);
}

TEST(ParentLock, CloseButtonClosesWithoutACallAndTheWindowSaysWhatHappensToIt) {
    Gate g;
    int called = 0;
    g.lock.parentLockCallback = [&called] { ++called; };
    g.open();
    auto* win = g.window();
    // A point 5 short of the window's height, clear of the widgets, so that the window itself
    // hears the touch.
    const engine::Point frame = win->localToContent({15, win->height - 5});
    g.kit.fx.touch(engine::TouchPhase::Began, frame.x, frame.y);
    g.kit.fx.touch(engine::TouchPhase::Moved, frame.x + 20, frame.y);
    g.kit.fx.touch(engine::TouchPhase::Ended, frame.x + 20, frame.y);
    EXPECT_EQ(g.printed,
              (std::vector<std::string>{"WINDOW PRESSED!", "WINDOW DRAGGED!", "WINDOW RELEASED!"}));
    // The tap asks the button for its position now, so it lands even if the drag has moved the
    // window.
    g.tap(*win->closeButton());
    EXPECT_EQ(g.window(), nullptr);
    EXPECT_EQ(called, 0);
}

// The template's copy: the same gate, its window lines on the logger and its label named.
TEST(ParentLock, TheTemplatesCopyLogsTheWindowLinesOnItsChannelAndNamesItsLabel) {
    for (auto copy : {ui::ParentLock::Copy::Game, ui::ParentLock::Copy::Template}) {
        const bool own = copy == ui::ParentLock::Copy::Template;
        SCOPED_TRACE(own ? "template" : "game");
        // Both copies get the same seed, leaving the copy as the one difference between the runs.
        Gate g(3, copy);
        int called = 0;
        g.lock.parentLockCallback = [&called] { ++called; };
        g.open();
        auto* win = g.window();
        ASSERT_TRUE(win);
        EXPECT_EQ(win->widgets()[0]->name, own ? "LABEL" : "");
        const engine::Point frame = win->localToContent({15, win->height - 5});
        g.kit.fx.touch(engine::TouchPhase::Began, frame.x, frame.y);
        g.kit.fx.touch(engine::TouchPhase::Moved, frame.x + 20, frame.y);
        g.kit.fx.touch(engine::TouchPhase::Ended, frame.x + 20, frame.y);
        const std::vector<std::string> said = {"WINDOW PRESSED!", "WINDOW DRAGGED!", "WINDOW RELEASED!"};
        // The game's copy sends the three lines to the print function and the template's to the
        // logger; each must leave the other's channel empty.
        EXPECT_EQ(g.printed, own ? std::vector<std::string>{} : said);
        for (const auto& line : said)
            EXPECT_EQ(g.kit.linesWith("/LOG:   [ParentLock] " + line), own ? 1 : 0) << line;
        g.tap(*g.button(g.lock.sum().answer()));
        EXPECT_EQ(called, 1);
        EXPECT_EQ(g.window(), nullptr);
    }
}

}  // namespace
