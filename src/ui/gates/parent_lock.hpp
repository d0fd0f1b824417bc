// The window-style parental gate `ParentLock`: a modal window of the GUI widget kit ("WIN_SAMPLE",
// caption "Parent Gate", 300 wide, fading in over 500 ms above the kit's modal layer) asking
// a + " + " + b + " = ?" with a and b from 1 to 4, drawn from the gate's own generator, and nine
// buttons "BUT_1" to "BUT_9" in a 3 by 3 grid. Releasing any button destroys the window; the
// right one then calls parentLockCallback. One try per opening; the close button destroys the
// window and calls nothing.
//
// parentLockCallback is set by the caller before each create and stays set afterwards. A right
// answer without one is the caller's error: it logs one error on channel "ParentLock", and the
// window closes as always. The window's press, drag and release print "WINDOW PRESSED!",
// "WINDOW DRAGGED!" and "WINDOW RELEASED!" on the console. The gate owns its GUI kit; the
// window goes with it.
//
// The template's own copy (Copy::Template) asks the same way; it writes the three window
// lines to the logger (LOG level, channel "ParentLock") instead of the console, and names its
// label "LABEL". Both copies draw in the GUI kit's stock theme: the theme folder the template
// names holds the same look.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/widgets/gui_kit.hpp"
#include "foundation/log/logger.hpp"
#include "ui/gates/gate_sum.hpp"

namespace ui {

class ParentLock {
  public:
    static constexpr const char* kWindow = "WIN_SAMPLE";
    static constexpr const char* kChannel = "ParentLock";
    static constexpr int kMaxOperand = 4;

    static constexpr const char* kTemplateLabel = "LABEL";
    enum class Copy { Game, Template };

    ParentLock(engine::Engine& engine, foundation::Logger& logger,
               std::function<void(const std::string&)> print, uint64_t seed, Copy copy = Copy::Game);

    // Opens one gate (replacing one still open).
    void create();

    std::function<void()> parentLockCallback;

    engine::GuiKit& gui() { return m_gui; }
    // The sum of the gate open now (or last).
    const GateSum& sum() const { return m_sum; }
    // Whether the visible screen is a tablet's (1024 device pixels or more on a side), and the
    // widget scale the template derives from it; nothing in the game reads them.
    bool isTablet() const { return m_isTablet; }
    double guiScale() const { return m_isTablet ? 0.5 : 1; }

  private:
    void onButton(int number);

    engine::Engine& m_engine;
    foundation::Logger& m_logger;
    std::function<void(const std::string&)> m_print;
    Copy m_copy;
    GateRandom m_random;
    engine::GuiKit m_gui;
    GateSum m_sum;
    bool m_isTablet = false;
};

}  // namespace ui
