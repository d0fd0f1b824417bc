// An emitter description: the JSON table a particle designer writes for one emitter, read into
// plain values. Keys are the description's own (emitterType, maxParticles, particleLifespan,
// angle, speed, gravityx, startColorRed, ...); each "...Variance" is a spread of plus or minus
// that much around its value.
//
// Units and axes: times in seconds, angles in degrees counted anticlockwise from the positive
// x axis with y pointing up, as the descriptions are drawn (90 is straight up on the screen);
// gravity and accelerations in units per second squared on the same axes, so a negative
// gravityy pulls down; colours are fractions 0..1; sizes in content units.
//
// Reading never half-fails: anything but a table gives nullopt; a key with a value of the
// wrong type logs one warning and keeps its default; unknown keys are ignored.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/log.hpp"
#include "engine/display/render_backend.hpp"

namespace engine {

struct DescribedColor {
    double r = 1, g = 1, b = 1, a = 1;
};

struct EmitterDescription {
    enum class Type { Gravity, Radial };
    Type emitterType = Type::Gravity;
    int maxParticles = 0;
    double particleLifespan = 1, particleLifespanVariance = 0;
    double angle = 0, angleVariance = 0;
    double duration = -1;  // seconds of emission; negative: for ever
    double sourcePositionVariancex = 0, sourcePositionVariancey = 0;

    // Gravity type.
    double speed = 0, speedVariance = 0;
    double gravityx = 0, gravityy = 0;
    double radialAcceleration = 0, radialAccelVariance = 0;
    double tangentialAcceleration = 0, tangentialAccelVariance = 0;

    // Radial type: the particle circles the source, its radius going from maxRadius to
    // minRadius over its life.
    double maxRadius = 0, maxRadiusVariance = 0;
    double minRadius = 0, minRadiusVariance = 0;
    double rotatePerSecond = 0, rotatePerSecondVariance = 0;

    DescribedColor startColor, startColorVariance{0, 0, 0, 0};
    DescribedColor finishColor, finishColorVariance{0, 0, 0, 0};
    double startParticleSize = 0, startParticleSizeVariance = 0;
    double finishParticleSize = 0, finishParticleSizeVariance = 0;
    double rotationStart = 0, rotationStartVariance = 0;
    double rotationEnd = 0, rotationEndVariance = 0;

    // OpenGL blend factors as the description names them.
    int blendFuncSource = 770, blendFuncDestination = 771;
    std::string textureFileName;  // in the resource directory

    // The display's blend for the factor pair: additive for a destination of ONE, and so on;
    // pairs the display cannot draw fall back to normal blending.
    BlendMode blend() const;
};

std::optional<EmitterDescription> emitterDescriptionFrom(const nlohmann::json& table, const Log& log,
                                                         const std::string& what);

}  // namespace engine
