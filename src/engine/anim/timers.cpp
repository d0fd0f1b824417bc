#include "engine/anim/timers.hpp"

#include <algorithm>

namespace engine {

Handle Timers::performWithDelay(double nowMs, double delayMs, Fn fn, int iterations) {
    Handle h{m_nextIndex++, 1};
    m_timers.push_back({h, nowMs + std::max(0.0, delayMs), std::max(0.0, delayMs), std::max(0, iterations),
                        std::move(fn)});
    return h;
}

bool Timers::cancel(Handle h) {
    for (auto& t : m_timers)
        if (t.handle == h && !t.cancelled) {
            t.cancelled = true;
            return true;
        }
    return false;
}

bool Timers::isPending(Handle h) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](auto& t) { return t.handle == h && !t.cancelled; });
}

size_t Timers::pendingCount() const {
    return std::count_if(m_timers.begin(), m_timers.end(), [](auto& t) { return !t.cancelled; });
}

void Timers::update(double nowMs) {
    // Take the due ones in order; timers made by a callback wait for the next frame.
    std::vector<std::pair<double, Handle>> due;
    for (auto& t : m_timers)
        if (!t.cancelled && t.dueMs <= nowMs) due.push_back({t.dueMs, t.handle});
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [when, h] : due) {
        auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](auto& t) { return t.handle == h; });
        if (it == m_timers.end() || it->cancelled) continue;
        Fn fn = it->fn;
        if (it->remaining == 1) {
            it->cancelled = true;
        } else {
            if (it->remaining > 1) --it->remaining;
            it->dueMs += std::max(it->delayMs, 1.0);
        }
        fn();
    }
    std::erase_if(m_timers, [](auto& t) { return t.cancelled; });
}

}  // namespace engine
