// The chooser's back key: a first press shows the hint bar and is consumed; a second press
// within 0.75 s of the counted one is left to the platform (on Android it leaves the app); a
// second press later than that counts as a first press again; once a press has been passed
// on, every further press is consumed until the chooser is built again. A hint cycle runs for
// 1.5 s from its start and is not started again while it runs.
//
// A plain value fed with the frame clock's time of each press; the chooser makes a fresh one
// at each build. Nothing here fails.
#pragma once

#include <optional>

namespace game {

class BackPresses {
  public:
    static constexpr double kWindowMs = 750;
    static constexpr double kHintCycleMs = 1500;

    struct Answer {
        bool consumed = true;    // false: the platform's default action applies
        bool startHint = false;  // start a hint cycle now
        bool operator==(const Answer&) const = default;
    };

    // A "back" key going down at nowMs.
    Answer press(double nowMs);
    int count() const { return m_count; }

  private:
    bool hintRunning(double nowMs) const { return m_hintStartMs && nowMs < *m_hintStartMs + kHintCycleMs; }
    Answer firstPress(double nowMs);

    int m_count = 0;
    double m_notedMs = 0;
    std::optional<double> m_hintStartMs;
};

}  // namespace game
