/*
 * Builds the spark table afresh on each call and returns it by value, so a caller may write into
 * its copy without changing what the next call returns.
 */
#include "game/scratch/scratch_particle_effect.hpp"

#include <nlohmann/json.hpp>

namespace game::ScratchParticleEffect {

nlohmann::json particleSettings() {
    // Each inner pair begins with a string, so the list becomes a JSON object; one entry without a
    // string key would turn the whole table into an array.
    return {
        {"imageWidth", 10},      {"imageHeight", 10},
        {"imagePath", kImage},   {"alphaStart", 1},
        {"fadeInSpeed", 50},     {"fadeOutDelay", 150},
        {"fadeOutSpeed", -10},   {"scaleStart", 0.5},
        {"scaleVariation", 1},   {"scaleInSpeed", 2},
        {"scaleMax", 3},         {"rotationVariation", 360},
        {"rotationChange", 70},  {"killOutsideScreen", true},
        {"lifeTime", 400},       {"weight", 0},
        {"velocityStart", 100},  {"velocityVariation", 200},
        {"velocityChange", 0},   {"directionVariation", 360},
        {"randomMotionMode", 2},
    };
}

}  // namespace game::ScratchParticleEffect
