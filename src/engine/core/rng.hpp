// The context's random source. Seeded from the system unless a run asks for a fixed seed,
// so headless runs can be made reproducible.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Rng {
  public:
    Rng();
    explicit Rng(uint64_t seed) : m_gen(seed) {}
    void seed(uint64_t s) { m_gen.seed(s); }
    // Whole number in [lo, hi], both ends included (lo <= hi).
    int64_t range(int64_t lo, int64_t hi);
    // Real number in [0, 1).
    double unit();
    uint64_t next() { return m_gen(); }

  private:
    std::mt19937_64 m_gen;
};

}  // namespace engine
