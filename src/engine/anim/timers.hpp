// One-shot (or repeating) timers on the frame clock. Timers fire in the frame's timer step,
// in the order they fall due; a timer cancelled before it fires never fires, and cancelling
// one that has fired does nothing.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/handle.hpp"

namespace engine {

class Timers {
public:
    using Fn = std::function<void()>;

    // iterations: how often it fires; 0 fires every delay until cancelled.
    Handle performWithDelay(double nowMs, double delayMs, Fn fn, int iterations = 1);
    // Returns whether a pending timer was cancelled.
    bool cancel(Handle h);
    bool isPending(Handle h) const;
    void update(double nowMs);
    size_t pendingCount() const;

private:
    struct Timer {
        Handle handle;
        double dueMs;
        double delayMs;
        int remaining;  // 0: forever
        Fn fn;
        bool cancelled = false;
    };
    std::vector<Timer> m_timers;
    uint32_t m_nextIndex = 1;
};

}  // namespace engine
