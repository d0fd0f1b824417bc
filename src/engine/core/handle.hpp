// Typed, generational ids: display objects, timers and animations each have their own id type,
// so an id of one kind cannot be looked up among another (it does not compile), and an id whose
// slot was freed and reused finds nothing because its generation no longer matches.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

template <class Tag>
struct Id {
    uint32_t index = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const Id&) const = default;
};

struct ObjectTag;
struct TimerTag;
struct TweenTag;
struct ParticleTag;
using ObjectId = Id<ObjectTag>;
using TimerId = Id<TimerTag>;
using TweenId = Id<TweenTag>;
using ParticleId = Id<ParticleTag>;

}  // namespace engine

template <class Tag>
struct std::hash<engine::Id<Tag>> {
    size_t operator()(const engine::Id<Tag>& id) const {
        return std::hash<uint64_t>{}((uint64_t{id.index} << 32) | id.generation);
    }
};
