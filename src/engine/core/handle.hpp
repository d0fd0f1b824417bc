// Generational handles: timers, animations and callbacks refer to their targets by handle,
// so a target that is gone is seen as gone instead of dangling.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

struct Handle {
    uint32_t index = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const Handle&) const = default;
};

struct HandleHash {
    size_t operator()(const Handle& h) const {
        return std::hash<uint64_t>{}((uint64_t{h.index} << 32) | h.generation);
    }
};

}  // namespace engine
