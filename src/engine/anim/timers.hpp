// One-shot (or repeating) timers on the frame clock. Timers fire in the frame's timer step,
// in the order they fall due (ties: the order they were made); a timer cancelled before it
// fires never fires, and cancelling one that has fired does nothing.
//
// Every timer has an owner. The machinery here knows one kind: a display object, whose
// leaving the tree cancels its timers. Other owners (a Scope: a scene, a module) keep the ids
// they were given and cancel them when they go; game code reaches timers through a Scope or
// Engine::performWithDelay(owner, ...), never without an owner.
//
// Cost: making, cancelling and the cancel-on-removal are constant time (ids index a slot
// map; the queue of due times is a heap whose cancelled entries are skipped when they come up
// and swept when they outnumber the live ones), a frame's step costs what falls due.
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/listener_list.hpp"
#include "engine/core/slot_map.hpp"

namespace engine {

class DisplayTree;

class Timers {
  public:
    using Fn = std::function<void()>;

    explicit Timers(DisplayTree& tree);

    // iterations: how often it fires; 0 fires every delay until cancelled. owner: a display
    // object whose removal cancels the timer (empty when the caller cancels it itself).
    TimerId performWithDelay(double nowMs, double delayMs, Fn fn, int iterations = 1, ObjectId owner = {});
    // Returns whether a pending timer was cancelled.
    bool cancel(TimerId id);
    bool isPending(TimerId id) const { return m_timers.find(id) != nullptr; }
    void update(double nowMs);
    size_t pendingCount() const { return m_timers.size(); }

  private:
    struct Timer {
        double dueMs;
        double delayMs;
        int remaining;  // 0: forever
        uint64_t order;
        ObjectId owner;
        Fn fn;
    };
    struct Due {
        double dueMs;
        uint64_t order;
        TimerId id;
        // std heaps keep the largest on top: the earliest is the "largest" here.
        bool operator<(const Due& o) const { return dueMs != o.dueMs ? dueMs > o.dueMs : order > o.order; }
    };
    void schedule(TimerId id, const Timer& t);
    void cancelOwnedBy(ObjectId owner);
    void forget(TimerId id, const Timer& t);

    SlotMap<TimerTag, Timer> m_timers;
    std::vector<Due> m_queue;  // a heap; may hold entries of cancelled timers
    std::unordered_map<ObjectId, std::vector<TimerId>> m_byOwner;
    uint64_t m_nextOrder = 0;
    Subscription m_removalHook;
};

}  // namespace engine
