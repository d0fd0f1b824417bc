// An ordered list of callbacks that may be changed while it is being walked: a listener
// added during a dispatch waits for the next one, a removed one is skipped at once and
// dropped when no dispatch is running.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

using ListenerId = uint64_t;

template <class Fn>
class ListenerList {
public:
    ListenerId add(Fn fn) {
        ListenerId id = ++m_nextId;
        m_entries.push_back({id, std::move(fn), false});
        return id;
    }

    void remove(ListenerId id) {
        for (auto& e : m_entries)
            if (e.id == id) e.removed = true;
        compact();
    }

    void clear() {
        for (auto& e : m_entries) e.removed = true;
        compact();
    }

    bool empty() const {
        for (auto& e : m_entries)
            if (!e.removed) return false;
        return true;
    }

    // Calls visit(fn) for every live listener present when the walk began; stops early
    // when visit returns true. Returns whether it stopped early.
    template <class Visit>
    bool walk(Visit&& visit) {
        ++m_depth;
        bool stopped = false;
        size_t count = m_entries.size();
        for (size_t i = 0; i < count && !stopped; ++i) {
            if (m_entries[i].removed) continue;
            // Copy: the listener may remove itself, and a later add may grow the vector.
            Fn fn = m_entries[i].fn;
            stopped = visit(fn);
        }
        --m_depth;
        compact();
        return stopped;
    }

private:
    struct Entry {
        ListenerId id;
        Fn fn;
        bool removed;
    };

    void compact() {
        if (m_depth > 0) return;
        std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
    }

    std::vector<Entry> m_entries;
    ListenerId m_nextId = 0;
    int m_depth = 0;
};

}  // namespace engine
