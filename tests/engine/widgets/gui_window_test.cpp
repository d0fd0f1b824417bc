// The GUI kit's windows: the automatic layout of a caption, a label and a keypad of buttons,
// the fade-in, the modal layer that takes every touch outside the window, the buttons'
// release rule, the close button, and windows destroyed from their own handlers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/display/rect_object.hpp"
#include "engine/widgets/gui_kit.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::GuiButtonDef;
using engine::GuiWidth;
using engine::GuiWindowDef;
using engine::TouchPhase;

// Drives real windows on a null engine: time moves only by fx.advance() and fx.frame(), and
// touches are sent at stage positions worked out from the widgets. Handlers add to one list,
// heard, so a test checks what was called, in which order, and that nothing else was.
class GuiWindowTest : public ::testing::Test {
  protected:
    // The gate's window: 300 wide, margin 20, a full-width label and nine keys in three lines.
    engine::GuiWindow* keypadWindow(bool modal = true) {
        auto* win = kit.createWindow({.name = "WIN",
                                      .caption = "Caption",
                                      .width = 300,
                                      .margin = 20,
                                      .fadeInMs = 500,
                                      .modal = modal,
                                      .closeButton = true,
                                      .onPress = [this] { heard.push_back("window pressed"); },
                                      .onDrag = [this] { heard.push_back("window dragged"); },
                                      .onRelease = [this] { heard.push_back("window released"); }});
        // The label is added first and becomes widget 0, so key n is widget n and button(win, 5)
        // is the key "5".
        win->addLabel({.text = "2 + 3 = ?", .width = GuiWidth::percent(100)});
        for (int n = 1; n <= 9; ++n) {
            const std::string key = std::to_string(n);
            // The key is captured by value because the string ends with each turn of the loop.
            win->addButton({.name = "BUT_" + key,
                            .caption = key,
                            .newLine = n == 4 || n == 7,
                            .onRelease = [this, key](const engine::TouchEvent&) { heard.push_back(key); }});
        }
        // Called once all widgets are in, so that their positions and the window's height are
        // final before a test reads them.
        win->layout();
        return win;
    }
    // The fade-in over: a window is touched only once it can be seen.
    engine::GuiWindow* shownKeypad(bool modal = true) {
        auto* win = keypadWindow(modal);
        // The fade takes 500 ms and starts with the first frame; the other 50 ms cover that start.
        fx.advance(550);
        return win;
    }
    // The cast is unchecked, so the index must be that of a button; in the keypad window 0 is the
    // label.
    engine::GuiButton* button(engine::GuiWindow* win, size_t i) {
        return static_cast<engine::GuiButton*>(win->widgets()[i]);
    }
    // Where a widget's centre is on the stage.
    engine::Point at(const engine::DisplayObject& obj) { return obj.localToContent({0, 0}); }
    void touch(TouchPhase phase, engine::Point p, int64_t id = 1) { fx.touch(phase, p.x, p.y, id); }

    // Declared before the kit, which is built on its engine and, in reverse order, destroyed
    // before it.
    testing_support::NullEngineFixture fx;
    engine::GuiKit kit{fx.engine()};
    std::vector<std::string> heard;
};

TEST_F(GuiWindowTest, LaysOutItsWidgetsAndFitsItsHeightCentredOnTheScreen) {
    auto* win = keypadWindow();
    const auto& theme = kit.theme();
    const auto* label = win->widgets()[0];
    // 300 less a margin of 20 on both sides.
    EXPECT_DOUBLE_EQ(label->width, 260);  // 100 % of the content box
    // From top to bottom: caption, margin, label, a space, three rows of keys with two spaces
    // between them, margin.
    const double h = theme.captionHeight + 20 + label->height + theme.spacing + 3 * theme.buttonHeight +
                     2 * theme.spacing + 20;
    EXPECT_DOUBLE_EQ(win->height, h);
    // The window's x and y are its top left corner, so half its size is taken from the screen's
    // centre at 240, 160.
    EXPECT_DOUBLE_EQ(win->x, 240 - 150);
    EXPECT_DOUBLE_EQ(win->y, 160 - h / 2);
    // 1 2 3 / 4 5 6 / 7 8 9: same columns, lines one button and a spacing apart.
    for (size_t n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        // Key 8 is compared with key 2, as (8 - 1) % 3 + 1 = 2. Its row is (8 - 1) / 3 = 2, an
        // integer division that has to happen before the cast.
        EXPECT_DOUBLE_EQ(button(win, n)->x, button(win, (n - 1) % 3 + 1)->x);
        EXPECT_DOUBLE_EQ(button(win, n)->y - button(win, 1)->y,
                         static_cast<double>((n - 1) / 3) * (theme.buttonHeight + theme.spacing));
    }
    EXPECT_LT(button(win, 1)->x, button(win, 2)->x);
    EXPECT_GT(button(win, 1)->y, label->y);
    EXPECT_EQ(button(win, 5)->caption(), "5");
    EXPECT_EQ(win->caption(), "Caption");
}

// An empty window grows to its minimum of 80, but a height that is given wins even when it is
// smaller, 40 against 80.
TEST_F(GuiWindowTest, HeightIsAtLeastTheMinimumUnlessGiven) {
    auto* bare = kit.createWindow({.name = "bare", .minHeight = 80, .margin = 5});
    EXPECT_DOUBLE_EQ(bare->height, 80);
    auto* fixed = kit.createWindow({.name = "fixed", .height = 40.0, .minHeight = 80});
    EXPECT_DOUBLE_EQ(fixed->height, 40);
}

TEST_F(GuiWindowTest, FadesInOverTheModalLayerWhichTakesEveryTouchOutside) {
    auto* below = fx.engine().display().newRect(nullptr, {.x = 20, .y = 20, .width = 40, .height = 40});
    below->toBack();
    bool belowHeard = false;
    // The assignment is also the return value, so the listener reports the touch as handled.
    below->addTouchListener([&](const engine::TouchEvent&) { return belowHeard = true; });
    auto* win = keypadWindow();
    auto* layer = kit.modalLayer("WIN");
    ASSERT_TRUE(layer);
    EXPECT_DOUBLE_EQ(win->alpha, 0);
    EXPECT_DOUBLE_EQ(layer->alpha, 0);
    // At 550 ms the window's fade is over while the layer's is still running. The layer reaches
    // its final 0.5 by 800 ms.
    fx.advance(550);  // it starts with the first frame
    EXPECT_NEAR(win->alpha, 1, 1e-9);
    EXPECT_LT(layer->alpha, 0.5);
    fx.advance(250);
    EXPECT_NEAR(layer->alpha, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(layer->width, 480);
    // This spot is on the rectangle below and left of the window, which starts at x = 90, so only
    // the layer can keep the touch from it.
    touch(TouchPhase::Began, {20, 20});
    touch(TouchPhase::Ended, {20, 20});
    EXPECT_FALSE(belowHeard);
    EXPECT_TRUE(heard.empty());
    // On the window (away from its widgets): the window's own handlers.
    const engine::Point frame{win->x + 15, win->y + win->height - 5};
    touch(TouchPhase::Began, frame);
    touch(TouchPhase::Moved, {frame.x + 30, frame.y});
    touch(TouchPhase::Ended, {frame.x + 30, frame.y});
    EXPECT_EQ(heard, (std::vector<std::string>{"window pressed", "window dragged", "window released"}));
    // onDrag only reports the movement: the finger went 30 to the right and the window stayed at
    // its place.
    EXPECT_DOUBLE_EQ(win->x, 90);  // not dragged
    EXPECT_FALSE(belowHeard);
}

struct ReleaseCase {
    const char* what;
    std::vector<std::pair<TouchPhase, int>> steps;  // phase, on which key (0: off every key)
    std::vector<std::string> heard;
};

// What counts is where the touch began: once a key is pressed it gets its release, even for a
// cancelled touch, and a finger that slides onto a key releases nothing. The exact lists also show
// that the window's own handlers stay silent.
TEST_F(GuiWindowTest, AButtonReleasesWhenItsTouchEndsWhereverTheFingerIs) {
    const std::vector<ReleaseCase> cases = {
        {"ended on the key", {{TouchPhase::Began, 5}, {TouchPhase::Ended, 5}}, {"5"}},
        {"ended off the key",
         {{TouchPhase::Began, 5}, {TouchPhase::Moved, 0}, {TouchPhase::Ended, 0}},
         {"5"}},
        {"ended on another key",
         {{TouchPhase::Began, 5}, {TouchPhase::Moved, 6}, {TouchPhase::Ended, 6}},
         {"5"}},
        {"cancelled", {{TouchPhase::Began, 5}, {TouchPhase::Cancelled, 5}}, {"5"}},
        {"began elsewhere, ended on the key",
         {{TouchPhase::Began, 0}, {TouchPhase::Moved, 5}, {TouchPhase::Ended, 5}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        // Every case builds the window again under the same name, which replaces the last one, so
        // no pressed state carries over. It is not modal, so no layer takes the touches beside it.
        auto* win = shownKeypad(false);
        // Key 0 stands for the point 5, 5, outside the window.
        for (auto [phase, key] : c.steps) touch(phase, key ? at(*button(win, key)) : engine::Point{5, 5});
        EXPECT_EQ(heard, c.heard);
        EXPECT_FALSE(button(win, 5)->isPressed());
    }
}

TEST_F(GuiWindowTest, TheCloseButtonAndAHandlerDestroyTheWindowAndItsLayer) {
    auto* win = shownKeypad();
    ASSERT_TRUE(win->closeButton());
    touch(TouchPhase::Began, at(*win->closeButton()));
    touch(TouchPhase::Ended, at(*win->closeButton()));
    EXPECT_EQ(kit.getWindow("WIN"), nullptr);
    EXPECT_EQ(kit.modalLayer("WIN"), nullptr);
    EXPECT_TRUE(heard.empty());  // closing calls nothing
    // A key whose handler destroys the window: the window's own release is not heard after.
    win = shownKeypad();
    auto* b = win->addButton({.name = "gone", .caption = "x", .onRelease = [this](const engine::TouchEvent&) {
                                  heard.push_back("destroying");
                                  kit.destroyWindow("WIN");
                              }});
    // Both positions are read before the first touch, because the handler destroys the window and
    // the pointers to its buttons must not be used after that.
    const auto gone = at(*b);
    const auto key = at(*button(win, 2));
    touch(TouchPhase::Began, gone);
    touch(TouchPhase::Ended, gone);
    // A touch where key 2 used to be must find nothing, neither the key nor the window.
    touch(TouchPhase::Began, key);
    touch(TouchPhase::Ended, key);
    // Lets some frames pass, so that anything put off until later would be heard too.
    fx.advance(100);
    EXPECT_EQ(heard, (std::vector<std::string>{"destroying"}));
    EXPECT_EQ(kit.getWindow("WIN"), nullptr);
}

TEST_F(GuiWindowTest, TwoFingersCannotPressTwoButtons) {
    auto* win = shownKeypad();
    touch(TouchPhase::Began, at(*button(win, 3)), 1);
    // The second finger comes down while the first still holds key 3. Key 7 neither looks pressed
    // nor releases, and the first finger's release still arrives afterwards.
    touch(TouchPhase::Began, at(*button(win, 7)), 2);
    touch(TouchPhase::Ended, at(*button(win, 7)), 2);
    EXPECT_FALSE(button(win, 7)->isPressed());
    touch(TouchPhase::Ended, at(*button(win, 3)), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"3"}));
}

TEST_F(GuiWindowTest, ASecondWindowOfTheSameNameReplacesTheFirst) {
    auto* first = kit.createWindow({.name = "W", .modal = true});
    auto* second = kit.createWindow({.name = "W", .modal = true});
    // The old pointer is asked before the next frame runs and is not used after it.
    EXPECT_TRUE(first->isRemoved());
    EXPECT_EQ(kit.getWindow("W"), second);
    fx.frame();
    size_t layers = 0;
    auto& stage = fx.engine().display().stage();
    // The comparison adds 1 for each layer with this name. Exactly one means that the first window
    // took its layer along and the second has its own.
    for (size_t i = 0; i < stage.numChildren(); ++i) layers += stage.child(i)->name == "W modal";
    EXPECT_EQ(layers, 1u);
}

}  // namespace
