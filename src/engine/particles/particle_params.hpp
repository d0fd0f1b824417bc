// The parameters of one particle type, read from a JSON table whose keys are the parameter
// names (imageWidth, lifeTime, velocityStart, ...). A type keeps its own copy: changing the
// table afterwards changes nothing, and changing the type (setParticleParam) affects only the
// particles emitted after it.
//
// Reading never fails as a whole: an unknown key is ignored (tables carry keys meant for
// others, such as the touch listener the game stores beside them), and a key whose value has
// the wrong type or range logs one warning and keeps its default.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/geometry.hpp"
#include "engine/core/log.hpp"

namespace engine {

struct ParticleParams {
    std::string imagePath;                   // relative to the resource directory
    double imageWidth = 0, imageHeight = 0;  // content units; 0 takes the image's natural size
    double lifeTime = 1000;                  // ms from emission to death

    double velocityStart = 0, velocityVariation = 0;  // units per second, plus a random share
    double velocityChange = 0;                        // relative change of the speed per second
    double directionVariation = 0;                    // degrees of spread around the emitter's direction
    double weight = 0;                                // gravity: weight * 980 units/s per second downwards

    double rotationStart = 0;      // degrees added to the emitter's rotation at birth
    double rotationVariation = 0;  // start turned by a whole 1..this degrees more (0: not turned)
    double rotationChange = 0;     // degrees per second

    double alphaStart = 1, alphaVariation = 0;  // capped at 1
    double fadeInSpeed = 0;                     // opacity per second before fadeOutDelay
    double fadeOutDelay = 0;                    // ms after emission when fading out begins
    double fadeOutSpeed = 0;                    // opacity per second from then on (negative fades)

    double scaleStart = 1, scaleVariation = 0;
    double scaleInSpeed = 0;  // factor per second
    double scaleMax = 0;      // 0: no upper bound

    bool killOutsideScreen = true;
    int emissionShape = 0;      // 1: a line of 2 * emissionRadius across the emitter's direction
    double emissionRadius = 0;  // content units
    int randomMotionMode = 0;   // 2: fly along the particle's own starting rotation
    Color colorStart;           // tint; alpha unused
};

// A type's parameters from a table: defaults for what it leaves out or gets wrong.
ParticleParams particleParamsFrom(const nlohmann::json& table, const Log& log, const std::string& typeName);

enum class ParamResult { Set, UnknownKey, BadValue };
// Sets one parameter by its name; on anything but Set the parameters are unchanged and the
// caller decides what to say (nothing is logged here).
ParamResult setParticleParam(ParticleParams& params, const std::string& key, const nlohmann::json& value);

}  // namespace engine
