/*
 * Turns a designer's JSON table into an EmitterDescription and maps its blend factors to a display
 * blend. emitterDescriptionFrom starts from a default description and lets Reader overwrite one
 * field per key, so a missing or unusable value leaves the default standing. Values are checked
 * for type here, hardly for range: the emitter that uses them clamps colours and sizes.
 */
#include "engine/particles/emitter_description.hpp"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

constexpr const char* kChannel = "particles";

// The blend factors of the descriptions (OpenGL's numbers).
constexpr int kZero = 0, kOne = 1, kOneMinusSrcColor = 769, kDstColor = 774;

// Holds references only, so it must not outlive the table, the log or the name it was made from;
// what begins each warning.
struct Reader {
    const nlohmann::json& table;
    const Log& log;
    const std::string& what;

    // Leaves into alone unless the key holds a JSON number; a string such as "5" or a boolean is
    // refused with a warning. The default must be in into before the call, since the warning
    // prints it as the value kept.
    void number(const char* key, double& into) const {
        const auto it = table.find(key);
        if (it == table.end()) return;
        if (it->is_number()) {
            into = it->get<double>();
            return;
        }
        log.warning(kChannel, what + ": " + key + " " + it->dump() + " is not a number; keeping " +
                                  nlohmann::json(into).dump());
    }
    // Reads through a double, so 2.9 becomes 2 and a default of 0 is logged as 0.0. A number
    // beyond the limits below is dropped without a warning and into keeps its value.
    void whole(const char* key, int& into) const {
        double value = into;
        number(key, value);
        // Held in int's range, so that converting it is defined.
        if (value >= -1e9 && value <= 1e9) into = static_cast<int>(value);
    }
    // Builds four keys from the prefix: "startColor" reads startColorRed, startColorGreen,
    // startColorBlue and startColorAlpha. Each channel falls back by itself, to 1 for a colour and
    // to 0 for a variance.
    void color(const char* prefix, DescribedColor& into) const {
        const std::string p(prefix);
        number((p + "Red").c_str(), into.r);
        number((p + "Green").c_str(), into.g);
        number((p + "Blue").c_str(), into.b);
        number((p + "Alpha").c_str(), into.a);
    }
};

}  // namespace

// The order of the tests matters: a destination of ONE means Add whatever the source, even
// DST_COLOR, which would otherwise give Multiply. The default pair, 770 and 771, matches none of
// them and ends as Normal.
BlendMode EmitterDescription::blend() const {
    if (blendFuncDestination == kOne) return BlendMode::Add;
    if (blendFuncSource == kDstColor || (blendFuncSource == kZero && blendFuncDestination != kZero))
        return BlendMode::Multiply;
    if (blendFuncSource == kOne && blendFuncDestination == kOneMinusSrcColor) return BlendMode::Screen;
    return BlendMode::Normal;
}

std::optional<EmitterDescription> emitterDescriptionFrom(const nlohmann::json& table, const Log& log,
                                                         const std::string& what) {
    if (!table.is_object()) {
        log.warning(kChannel, what + ": an emitter description is a table, not " + table.dump());
        return std::nullopt;
    }
    EmitterDescription d;
    const Reader r{table, log, what};
    int type = 0;
    r.whole("emitterType", type);
    // Only 1 selects the radial type; other numbers, like a missing key, give gravity.
    d.emitterType = type == 1 ? EmitterDescription::Type::Radial : EmitterDescription::Type::Gravity;
    r.whole("maxParticles", d.maxParticles);
    r.number("particleLifespan", d.particleLifespan);
    r.number("particleLifespanVariance", d.particleLifespanVariance);
    r.number("angle", d.angle);
    r.number("angleVariance", d.angleVariance);
    r.number("duration", d.duration);
    r.number("sourcePositionVariancex", d.sourcePositionVariancex);
    r.number("sourcePositionVariancey", d.sourcePositionVariancey);
    r.number("speed", d.speed);
    r.number("speedVariance", d.speedVariance);
    r.number("gravityx", d.gravityx);
    r.number("gravityy", d.gravityy);
    r.number("radialAcceleration", d.radialAcceleration);
    r.number("radialAccelVariance", d.radialAccelVariance);
    r.number("tangentialAcceleration", d.tangentialAcceleration);
    r.number("tangentialAccelVariance", d.tangentialAccelVariance);
    r.number("maxRadius", d.maxRadius);
    r.number("maxRadiusVariance", d.maxRadiusVariance);
    r.number("minRadius", d.minRadius);
    r.number("minRadiusVariance", d.minRadiusVariance);
    r.number("rotatePerSecond", d.rotatePerSecond);
    r.number("rotatePerSecondVariance", d.rotatePerSecondVariance);
    r.color("startColor", d.startColor);
    r.color("startColorVariance", d.startColorVariance);
    r.color("finishColor", d.finishColor);
    r.color("finishColorVariance", d.finishColorVariance);
    r.number("startParticleSize", d.startParticleSize);
    r.number("startParticleSizeVariance", d.startParticleSizeVariance);
    r.number("finishParticleSize", d.finishParticleSize);
    // Designers write this one with a capital F.
    r.number("FinishParticleSizeVariance", d.finishParticleSizeVariance);
    // Both spellings fill the same field. When a table has both, this one wins because it is read
    // last; when it is absent, the value read above stays.
    r.number("finishParticleSizeVariance", d.finishParticleSizeVariance);
    r.number("rotationStart", d.rotationStart);
    r.number("rotationStartVariance", d.rotationStartVariance);
    r.number("rotationEnd", d.rotationEnd);
    r.number("rotationEndVariance", d.rotationEndVariance);
    r.whole("blendFuncSource", d.blendFuncSource);
    r.whole("blendFuncDestination", d.blendFuncDestination);
    // Only the type is checked here; whether the file loads is found out by
    // ParticleKit::newEmitter with its first image.
    if (const auto it = table.find("textureFileName"); it != table.end()) {
        if (it->is_string())
            d.textureFileName = it->get<std::string>();
        else
            log.warning(kChannel, what + ": textureFileName " + it->dump() + " is not a file name");
    }
    return d;
}

}  // namespace engine
