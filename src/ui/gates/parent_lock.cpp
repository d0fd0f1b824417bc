/*
 * Asks a sum in a modal window and runs parentLockCallback when the right button is released.
 * create() stores the sum in m_sum and builds the window; each of the nine buttons passes its
 * number to onButton(), which closes the window and then judges the number against m_sum. A new
 * create() overwrites m_sum, so a button is judged by the latest sum.
 */
#include "ui/gates/parent_lock.hpp"

#include <cmath>

#include "engine/engine.hpp"

namespace ui {

ParentLock::ParentLock(engine::Engine& engine, foundation::Logger& logger,
                       std::function<void(const std::string&)> print, uint64_t seed, Copy copy)
    : m_engine(engine),
      m_logger(logger),
      m_print(std::move(print)),
      m_copy(copy),
      m_random(seed),
      m_gui(engine) {
    // The visible screen in device pixels: the content size less the bars, over the content scale.
    const double scale = engine.display().contentScale() > 0 ? engine.display().contentScale() : 1;
    // A negative origin means that the view reaches past the content area, so subtracting it twice
    // widens the size: width 320, origin -20 and scale 0.5 give 360 / 0.5 = 720. Rounding lets a
    // size a hair under 1024 still count as a tablet.
    const double w = std::round((engine.contentWidth() - 2 * engine.screenOriginX()) / scale);
    const double h = std::round((engine.contentHeight() - 2 * engine.screenOriginY()) / scale);
    m_isTablet = w >= 1024 || h >= 1024;
}

void ParentLock::create() {
    m_sum = m_random.draw(kMaxOperand, kMaxOperand);
    // line is captured as a bare pointer, which holds because the string literals passed below
    // last for the whole run.
    auto say = [this](const char* line) {
        return [this, line] {
            if (m_copy == Copy::Template)
                m_logger.log(kChannel, line);
            else if (m_print)
                m_print(line);
        };
    };
    engine::GuiWindow* win = m_gui.createWindow({.name = kWindow,
                                                 .caption = "Parent Gate",
                                                 .captionAlign = "center",
                                                 .width = 300,
                                                 .minHeight = 50,
                                                 .margin = 20,
                                                 .fadeInMs = 500,
                                                 .modal = true,
                                                 .closeButton = true,
                                                 .onPress = say("WINDOW PRESSED!"),
                                                 .onDrag = say("WINDOW DRAGGED!"),
                                                 .onRelease = say("WINDOW RELEASED!")});
    win->addLabel({.name = m_copy == Copy::Template ? kTemplateLabel : "",
                   .text = m_sum.question() + " = ?",
                   .textAlign = "center",
                   .width = engine::GuiWidth::percent(100)});
    // The new lines at 4 and 7 give three rows of three.
    for (int n = 1; n <= 9; ++n)
        win->addButton({.name = "BUT_" + std::to_string(n),
                        .caption = std::to_string(n),
                        .textAlign = "center",
                        .newLine = n == 4 || n == 7,
                        .onRelease = [this, n](const engine::TouchEvent&) { onButton(n); }});
    win->layout();
}

void ParentLock::onButton(int number) {
    // The window goes for a right and a wrong answer alike, and before the callback runs, so the
    // callback can call create() again under the same window name.
    m_gui.destroyWindow(kWindow);
    if (number != m_sum.answer()) return;
    if (!parentLockCallback) {
        m_logger.error(kChannel, "a right answer, but no parentLockCallback is set: nothing to open");
        return;
    }
    // A copy: the callback may set the next one.
    auto callback = parentLockCallback;
    callback();
}

}  // namespace ui
