// Values kept in numbered slots and found by a typed, generational id in constant time. Erasing
// frees the slot and bumps its generation, so ids handed out before never find the slot's next
// tenant. Used by the timers and the animations, which add and cancel hundreds a second.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/handle.hpp"

namespace engine {

template <class Tag, class T>
class SlotMap {
  public:
    using Key = Id<Tag>;

    Key insert(T value) {
        uint32_t index;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else {
            index = static_cast<uint32_t>(m_slots.size());
            m_slots.emplace_back();
        }
        m_slots[index].value.emplace(std::move(value));
        ++m_size;
        return {index, m_slots[index].generation};
    }

    T* find(Key key) {
        if (!key || key.index >= m_slots.size()) return nullptr;
        Slot& s = m_slots[key.index];
        return s.generation == key.generation && s.value ? &*s.value : nullptr;
    }
    const T* find(Key key) const { return const_cast<SlotMap*>(this)->find(key); }

    // Returns whether a live value was erased.
    bool erase(Key key) {
        if (!find(key)) return false;
        Slot& s = m_slots[key.index];
        s.value.reset();
        ++s.generation;
        m_free.push_back(key.index);
        --m_size;
        return true;
    }

    size_t size() const { return m_size; }

  private:
    struct Slot {
        std::optional<T> value;
        uint32_t generation = 1;
    };
    std::vector<Slot> m_slots{1};  // slot 0 is never used
    std::vector<uint32_t> m_free;
    size_t m_size = 0;
};

}  // namespace engine
