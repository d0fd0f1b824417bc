// Easing curves: progress 0..1 in, eased progress out.
#pragma once

#include <string_view>

namespace engine {

using Easing = double (*)(double);

namespace easing {
double linear(double p);
double inQuad(double p);
double outQuad(double p);
double inOutQuad(double p);
double inExpo(double p);
double outExpo(double p);
double inOutExpo(double p);
double outBack(double p);
// By name ("linear", "inQuad", "outExpo", ...); unknown names give linear.
Easing byName(std::string_view name);
}  // namespace easing

}  // namespace engine
