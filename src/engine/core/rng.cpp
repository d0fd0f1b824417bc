/*
 * Draws through one generator, so with a fixed seed the order of calls decides the values.
 */
#include "engine/core/rng.hpp"

namespace engine {

Rng::Rng() : m_gen(std::random_device{}()) {}

int64_t Rng::range(int64_t lo, int64_t hi) {
    // The distribution is undefined for reversed bounds.
    if (hi < lo) return lo;
    return std::uniform_int_distribution<int64_t>(lo, hi)(m_gen);
}

double Rng::unit() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_gen);
}

}  // namespace engine
