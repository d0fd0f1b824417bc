// ScratchParticleEffect: the parameter table of the sparks that fly from the finger while it
// scratches, in the particle kit's format (the legend's names). A spark is a small dot of 5 to 15
// units that grows, flies straight in a random direction at 100 to 300 units per second, starts
// fading 150 ms after its birth and is gone about 250 ms after that.
//
// The scratch engine keeps one copy of the table for the run and writes a tinted cover's tint
// into it as colorStart; the table keeps that colour for later builds.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace game::ScratchParticleEffect {

inline constexpr const char* kImage = "Classes/Engine/circle.png";

nlohmann::json particleSettings();

}  // namespace game::ScratchParticleEffect
