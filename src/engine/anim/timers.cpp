#include "engine/anim/timers.hpp"

#include <algorithm>

#include "engine/display/display_tree.hpp"

namespace engine {

Timers::Timers(DisplayTree& tree) {
    m_removalHook = tree.onRemoved([this](DisplayObject& obj) { cancelOwnedBy(obj.handle()); });
}

TimerId Timers::performWithDelay(double nowMs, double delayMs, Fn fn, int iterations, ObjectId owner) {
    double delay = std::max(0.0, delayMs);
    Timer t{nowMs + delay, delay, std::max(0, iterations), m_nextOrder++, owner, std::move(fn)};
    TimerId id = m_timers.insert(std::move(t));
    const Timer& stored = *m_timers.find(id);
    schedule(id, stored);
    if (owner) m_byOwner[owner].push_back(id);
    return id;
}

void Timers::schedule(TimerId id, const Timer& t) {
    m_queue.push_back({t.dueMs, t.order, id});
    std::push_heap(m_queue.begin(), m_queue.end());
}

void Timers::forget(TimerId id, const Timer& t) {
    if (t.owner) {
        auto it = m_byOwner.find(t.owner);
        if (it != m_byOwner.end()) {
            std::erase(it->second, id);
            if (it->second.empty()) m_byOwner.erase(it);
        }
    }
    m_timers.erase(id);
    // Cancelled entries wait in the heap until they come up; sweep when they are most of it.
    if (m_queue.size() > 64 && m_queue.size() > 2 * m_timers.size()) {
        std::erase_if(m_queue, [&](const Due& d) {
            const Timer* live = m_timers.find(d.id);
            return !live || live->dueMs != d.dueMs;
        });
        std::make_heap(m_queue.begin(), m_queue.end());
    }
}

bool Timers::cancel(TimerId id) {
    const Timer* t = m_timers.find(id);
    if (!t) return false;
    forget(id, *t);
    return true;
}

void Timers::cancelOwnedBy(ObjectId owner) {
    auto it = m_byOwner.find(owner);
    if (it == m_byOwner.end()) return;
    std::vector<TimerId> ids = std::move(it->second);
    m_byOwner.erase(it);
    for (TimerId id : ids) m_timers.erase(id);
}

void Timers::update(double nowMs) {
    // Take the due ones in order first; timers made by a callback wait for the next frame, and
    // a repeating timer fires at most once a frame.
    std::vector<TimerId> due;
    while (!m_queue.empty() && m_queue.front().dueMs <= nowMs) {
        std::pop_heap(m_queue.begin(), m_queue.end());
        Due d = m_queue.back();
        m_queue.pop_back();
        const Timer* t = m_timers.find(d.id);
        if (t && t->dueMs == d.dueMs) due.push_back(d.id);  // else cancelled, or a stale entry
    }
    for (TimerId id : due) {
        Timer* t = m_timers.find(id);
        if (!t) continue;  // cancelled by an earlier callback
        Fn fn = t->fn;     // the callback may cancel its own timer
        if (t->remaining == 1) {
            forget(id, *t);
        } else {
            if (t->remaining > 1) --t->remaining;
            t->dueMs += std::max(t->delayMs, 1.0);
            schedule(id, *t);
        }
        fn();
    }
}

}  // namespace engine
