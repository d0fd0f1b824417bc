#include "game/scenes/level_back_presses.hpp"

namespace game {

BackPresses::Answer BackPresses::firstPress(double nowMs) {
    m_notedMs = nowMs;
    Answer answer{.consumed = true, .startHint = !hintRunning(nowMs)};
    if (answer.startHint) m_hintStartMs = nowMs;
    return answer;
}

BackPresses::Answer BackPresses::press(double nowMs) {
    ++m_count;
    if (m_count == 1) return firstPress(nowMs);
    if (m_count == 2) {
        if (nowMs - m_notedMs > kWindowMs) {
            m_count = 1;
            return firstPress(nowMs);
        }
        return {.consumed = false};
    }
    // Passed on once already: the app is on its way out, or the player stayed; either way
    // nothing more happens until the next build.
    return {.consumed = true};
}

}  // namespace game
