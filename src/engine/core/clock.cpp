/*
 * Measures frame time on the steady clock, so adjusting the system time moves only wallSeconds().
 */
#include "engine/core/clock.hpp"

#include <chrono>

namespace engine {

namespace {
int64_t steadyNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

RealClock::RealClock() : m_startNs(steadyNs()) {}

double RealClock::nowMs() const {
    // Subtracting as integers before the cast keeps precision however large the clock reading is.
    return static_cast<double>(steadyNs() - m_startNs) / 1e6;
}

int64_t RealClock::wallSeconds() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
