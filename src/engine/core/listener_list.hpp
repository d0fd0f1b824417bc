// An ordered list of callbacks that may be changed while it is being walked: a listener
// added during a dispatch waits for the next one, a removed one is skipped at once and
// dropped when no dispatch is running.
//
// add() hands back a Subscription, a move-only ticket that removes its listener when it is
// dropped or reset, so a listener never outlives whoever holds the ticket. A list that goes
// first leaves its tickets inert: they check the list's lifetime before touching it.
// addForLife() is for listeners owned by the list's own owner (a display object's touch
// listeners), which go with the list.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/lifetime.hpp"

namespace engine {

using ListenerId = uint64_t;

class ListenerRemover {
  public:
    virtual void remove(ListenerId id) = 0;

  protected:
    ~ListenerRemover() = default;
};

class [[nodiscard]] Subscription {
  public:
    Subscription() = default;
    Subscription(ListenerRemover& list, LifetimeToken listAlive, ListenerId id)
        : m_list(&list), m_listAlive(std::move(listAlive)), m_id(id) {}
    Subscription(Subscription&& other) noexcept
        : m_list(std::exchange(other.m_list, nullptr)),
          m_listAlive(std::move(other.m_listAlive)),
          m_id(std::exchange(other.m_id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            m_list = std::exchange(other.m_list, nullptr);
            m_listAlive = std::move(other.m_listAlive);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    // Removes the listener now (skipped at once if its list is being walked).
    void reset() {
        if (m_list && m_listAlive.alive()) m_list->remove(m_id);
        m_list = nullptr;
        m_id = 0;
    }
    // Holds a listener whose list is still there.
    bool active() const { return m_list && m_listAlive.alive(); }

  private:
    ListenerRemover* m_list = nullptr;
    LifetimeToken m_listAlive;
    ListenerId m_id = 0;
};

template <class Fn>
class ListenerList final : public ListenerRemover {
  public:
    ListenerList() = default;
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;
    ~ListenerList() = default;

    Subscription add(Fn fn) { return Subscription(*this, m_lifetime.token(), push(std::move(fn))); }
    void addForLife(Fn fn) { push(std::move(fn)); }

    void remove(ListenerId id) override {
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

    ListenerId push(Fn fn) {
        ListenerId id = ++m_nextId;
        m_entries.push_back({id, std::move(fn), false});
        return id;
    }

    void compact() {
        if (m_depth > 0) return;
        std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
    }

    std::vector<Entry> m_entries;
    ListenerId m_nextId = 0;
    int m_depth = 0;
    Lifetime m_lifetime;
};

}  // namespace engine
