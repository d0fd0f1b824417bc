// The sum a parental gate asks: two small whole numbers drawn uniformly, each from 1 to its
// maximum, and the question text built from them. Every gate draws from a generator of its own
// (GateRandom), which nothing else reseeds or shares, so a gate's questions stay uniform
// whatever the rest of the app does with its random numbers.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/rng.hpp"

namespace ui {

struct GateSum {
    int a = 0, b = 0;
    int answer() const { return a + b; }
    // "a + b", without an equals sign (the popup's question).
    std::string question() const { return std::to_string(a) + " + " + std::to_string(b); }
};

// A gate's own generator; seeded once when the gate module is made.
class GateRandom {
  public:
    explicit GateRandom(uint64_t seed) : m_rng(seed) {}
    // a from 1 to maxA, b from 1 to maxB.
    GateSum draw(int maxA, int maxB) {
        GateSum s;
        s.a = static_cast<int>(m_rng.range(1, maxA));
        s.b = static_cast<int>(m_rng.range(1, maxB));
        return s;
    }

  private:
    engine::Rng m_rng;
};

}  // namespace ui
