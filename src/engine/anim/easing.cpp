/*
 * Stateless curves, so byName can hand out plain function pointers for a caller to keep and call
 * each frame.
 */
#include "engine/anim/easing.hpp"

#include <cmath>

namespace engine::easing {

double linear(double p) {
    return p;
}
double inQuad(double p) {
    return p * p;
}
double outQuad(double p) {
    return p * (2 - p);
}
// The two parabolas meet at the midpoint: at p = 0.5 the second gives -1 + 3 * 0.5 = 0.5, as 2 *
// 0.25 does.
double inOutQuad(double p) {
    return p < 0.5 ? 2 * p * p : -1 + (4 - 2 * p) * p;
}
// Without the guard the start would be 2^-10, about 0.001, instead of 0.
double inExpo(double p) {
    return p <= 0 ? 0 : std::pow(2, 10 * (p - 1));
}
double outExpo(double p) {
    return p >= 1 ? 1 : 1 - std::pow(2, -10 * p);
}
double inOutExpo(double p) {
    if (p <= 0) return 0;
    if (p >= 1) return 1;
    return p < 0.5 ? std::pow(2, 20 * p - 10) / 2 : (2 - std::pow(2, -20 * p + 10)) / 2;
}
// Overshoots before settling: p = 0.5 gives about 1.088, and p = 1 gives exactly 1.
double outBack(double p) {
    const double c1 = 1.70158, c3 = c1 + 1;
    return 1 + c3 * std::pow(p - 1, 3) + c1 * std::pow(p - 1, 2);
}

Easing byName(std::string_view name) {
    if (name == "inQuad") return inQuad;
    if (name == "outQuad") return outQuad;
    if (name == "inOutQuad") return inOutQuad;
    if (name == "inExpo") return inExpo;
    if (name == "outExpo") return outExpo;
    if (name == "inOutExpo") return inOutExpo;
    if (name == "outBack") return outBack;
    return linear;
}

}  // namespace engine::easing
