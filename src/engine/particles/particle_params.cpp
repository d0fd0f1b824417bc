/*
 * Turns a JSON value into one member of ParticleParams, chosen by its key, or a whole table into a
 * full set. setParticleParam() looks the key up among the plain numbers first, then tries the keys
 * that have a type or rule of their own, and answers UnknownKey when none fits. Each branch checks
 * the value before it writes, so a refused value leaves the parameters as they were.
 * particleParamsFrom() starts from the struct's defaults and calls it for each entry of the table,
 * so a refused entry simply keeps its default.
 */
#include "engine/particles/particle_params.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

struct NumberKey {
    const char* key;
    double ParticleParams::*member;
    bool nonNegative;  // sizes, times and spreads make no sense below 0
};

// A plain number needs only a row here, as the member pointer tells setParticleParam() where to
// write. The last field stays false where a negative value has a meaning, such as a fadeOutSpeed
// of -0.5, which fades the particle.
constexpr std::array kNumbers{
    NumberKey{"imageWidth", &ParticleParams::imageWidth, true},
    NumberKey{"imageHeight", &ParticleParams::imageHeight, true},
    NumberKey{"lifeTime", &ParticleParams::lifeTime, true},
    NumberKey{"velocityStart", &ParticleParams::velocityStart, false},
    NumberKey{"velocityVariation", &ParticleParams::velocityVariation, false},
    NumberKey{"velocityChange", &ParticleParams::velocityChange, false},
    NumberKey{"directionVariation", &ParticleParams::directionVariation, true},
    NumberKey{"weight", &ParticleParams::weight, false},
    NumberKey{"rotationStart", &ParticleParams::rotationStart, false},
    NumberKey{"rotationVariation", &ParticleParams::rotationVariation, true},
    NumberKey{"rotationChange", &ParticleParams::rotationChange, false},
    NumberKey{"alphaStart", &ParticleParams::alphaStart, false},
    NumberKey{"alphaVariation", &ParticleParams::alphaVariation, false},
    NumberKey{"fadeInSpeed", &ParticleParams::fadeInSpeed, false},
    NumberKey{"fadeOutDelay", &ParticleParams::fadeOutDelay, true},
    NumberKey{"fadeOutSpeed", &ParticleParams::fadeOutSpeed, false},
    NumberKey{"scaleStart", &ParticleParams::scaleStart, true},
    NumberKey{"scaleVariation", &ParticleParams::scaleVariation, false},
    NumberKey{"scaleInSpeed", &ParticleParams::scaleInSpeed, false},
    NumberKey{"scaleMax", &ParticleParams::scaleMax, true},
    NumberKey{"emissionRadius", &ParticleParams::emissionRadius, true},
};

bool isFiniteNumber(const nlohmann::json& v) {
    // The type is asked first because get<double>() throws on a string, a table or null. The
    // finite check matters for NaN above all: it compares false with everything, so it would slip
    // through the v < 0 test.
    return v.is_number() && std::isfinite(v.get<double>());
}

}  // namespace

ParamResult setParticleParam(ParticleParams& params, const std::string& key, const nlohmann::json& value) {
    for (const NumberKey& n : kNumbers) {
        if (key != n.key) continue;
        if (!isFiniteNumber(value)) return ParamResult::BadValue;
        double v = value.get<double>();
        if (n.nonNegative && v < 0) return ParamResult::BadValue;
        params.*n.member = v;
        return ParamResult::Set;
    }
    if (key == "imagePath") {
        if (!value.is_string()) return ParamResult::BadValue;
        params.imagePath = value.get<std::string>();
        return ParamResult::Set;
    }
    if (key == "killOutsideScreen") {
        if (!value.is_boolean()) return ParamResult::BadValue;
        params.killOutsideScreen = value.get<bool>();
        return ParamResult::Set;
    }
    if (key == "emissionShape" || key == "randomMotionMode") {
        if (!isFiniteNumber(value)) return ParamResult::BadValue;
        // A mode is a small whole number; one past an int names none and cannot be converted.
        const double d = value.get<double>();
        if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
            return ParamResult::BadValue;
        // The cast drops the fraction, so 2.7 is taken as mode 2.
        int v = static_cast<int>(d);
        (key == "emissionShape" ? params.emissionShape : params.randomMotionMode) = v;
        return ParamResult::Set;
    }
    if (key == "colorStart") {
        // Three fractions, red, green, blue; a fourth (alpha) is tolerated and unused.
        if (!value.is_array() || value.size() < 3) return ParamResult::BadValue;
        // Collected apart first, so a bad third entry cannot leave red and green already changed.
        // Numbers out of range are held, not refused: [1.5, 0.2, -1] gives 1, 0.2 and 0.
        float c[3];
        for (size_t i = 0; i < 3; ++i) {
            if (!isFiniteNumber(value[i])) return ParamResult::BadValue;
            c[i] = static_cast<float>(std::clamp(value[i].get<double>(), 0.0, 1.0));
        }
        params.colorStart = {c[0], c[1], c[2], 1};
        return ParamResult::Set;
    }
    return ParamResult::UnknownKey;
}

ParticleParams particleParamsFrom(const nlohmann::json& table, const Log& log, const std::string& typeName) {
    ParticleParams params;
    if (!table.is_object()) {
        // Null counts as no parameters given and takes the defaults without a warning.
        if (!table.is_null())
            log.warning("particles",
                        "particle type " + typeName + ": parameters are not a table, using defaults");
        return params;
    }
    // A bad entry does not stop the walk; those after it are still read.
    for (const auto& [key, value] : table.items())
        if (setParticleParam(params, key, value) == ParamResult::BadValue)
            log.warning("particles", "particle type " + typeName + ": bad value for " + key + " (" +
                                         value.dump() + "), using the default");
    return params;
}

}  // namespace engine
