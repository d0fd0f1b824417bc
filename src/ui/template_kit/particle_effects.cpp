/*
 * Assembles the named parameter tables as plain JSON values in the constructor and copies each
 * into a shared table of its own; after that the object only answers lookups. Two helpers supply
 * what the two slides, and the balloon and the bubble, have in common, while the other sets are
 * written out in full. Lengths that depend on the screen are worked out from the constructor's
 * arguments and stored as numbers, so a later change of screen size does not reach them. find
 * hands out a pointer to a table that can be changed, so what a holder writes there is what the
 * next lookup yields.
 */
#include "ui/template_kit/particle_effects.hpp"

#include <nlohmann/json.hpp>

namespace ui {

namespace {

using nlohmann::json;

// The two slides differ only in rotationStart, 270 for slide_right and 90 for slide_left. The
// radius is half the height because they spread along a vertical edge: h = 480 gives 240.
json slide(double h, double rotationStart) {
    return {{"imageWidth", 96},          {"imageHeight", 96},        {"velocityStart", 100},
            {"velocityChange", 0.1},     {"alphaStart", 0.5},        {"fadeInSpeed", 2},
            {"fadeOutSpeed", 0.01},      {"fadeOutDelay", 500},      {"weight", -0.01},
            {"killOutsideScreen", true}, {"emissionShape", 1},       {"emissionRadius", 0.5 * h},
            {"lifeTime", 10000},         {"directionVariation", 15}, {"rotationStart", rotationStart}};
}

// balloon and bubble rise and wander.
json floating(double w) {
    // No image size or velocityStart is given here, so each caller has to add its own. The radius
    // follows the width this time: w = 320 gives 160.
    return {{"velocityChange", -1.7},      {"alphaStart", 0},           {"fadeInSpeed", 2},
            {"fadeOutSpeed", 0.01},        {"fadeOutDelay", 500},       {"weight", -0.1},
            {"killOutsideScreen", false},  {"emissionShape", 1},        {"emissionRadius", 0.5 * w},
            {"lifeTime", 10000},           {"directionVariation", 0.5}, {"randomMotionMode", 2},
            {"randomMotionInterval", 300}, {"randomMotionAmount", 30}};
}

}  // namespace

// Both sizes are needed: the slides use h, while most of the sets that spread use a share of w.
// With w = 320, confettiShootUp gets a radius of 32, drop 160 and confetti 320.
ParticleEffects::ParticleEffects(double w, double h) {
    json balloon = floating(w);
    // update adds the keys that are absent and overwrites those present, leaving the rest alone.
    // All three keys are new here, so the balloon keeps every value from floating.
    balloon.update({{"imageWidth", 110}, {"imageHeight", 110}, {"velocityStart", 10}});
    json bubble = floating(w);
    // Unlike the balloon, the bubble also replaces a shared value: velocityChange becomes -2
    // instead of -1.7. The change stays in this copy, since floating returns a fresh table on each
    // call.
    bubble.update({{"imageWidth", 96},
                   {"imageHeight", 96},
                   {"velocityStart", 10},
                   {"velocityVariation", 10},
                   {"velocityChange", -2},
                   {"scaleStart", 0.6},
                   {"scaleVariation", 0.4}});
    // A braced list becomes a JSON object only if each element is a pair that starts with a
    // string; one element of another shape would turn the whole set into an array without named
    // keys. The two confetti sets give no imageWidth or imageHeight, so
    // ParticleFactory::createType fills in 16 by 16 when they are used with images.
    const std::map<std::string, json> sets = {
        {"slide_right", slide(h, 270)},
        {"slide_left", slide(h, 90)},
        {"shoot_up",
         {{"imageWidth", 96},
          {"imageHeight", 96},
          {"velocityStart", 550},
          {"velocityChange", -1},
          {"weight", 0.2},
          {"killOutsideScreen", true},
          {"emissionShape", 1},
          {"emissionRadius", 0.5 * w},
          {"lifeTime", 10000},
          {"directionVariation", 30},
          {"rotationChange", 70},
          {"rotationVariation", 50}}},
        {"shoot_right",
         {{"imageWidth", 96},
          {"imageHeight", 96},
          {"velocityStart", 150},
          {"velocityVariation", 200},
          {"velocityChange", 0},
          {"scaleStart", 0},
          {"scaleInSpeed", 5},
          {"scaleMax", 1},
          {"weight", 0.1},
          {"killOutsideScreen", true},
          {"emissionShape", 0},
          {"emissionRadius", 1},
          {"lifeTime", 6000},
          {"directionVariation", 0.7},
          {"autoOrientation", true},
          {"bounceY", true}}},
        {"confettiShootUp",
         {{"velocityStart", 550},
          {"velocityChange", -1},
          {"weight", 0.2},
          {"killOutsideScreen", true},
          {"emissionShape", 1},
          {"emissionRadius", 0.1 * w},
          {"lifeTime", 10000},
          {"directionVariation", 30},
          {"rotationChange", 70},
          {"rotationVariation", 50},
          {"scaleStart", 0.08},
          {"scaleVariation", 0.13}}},
        {"confetti",
         {{"velocityStart", 2},
          {"velocityChange", -1},
          {"velocityVariation", 0.5},
          {"alphaStart", 0},
          {"fadeInSpeed", 2},
          {"fadeOutSpeed", 0.01},
          {"fadeOutDelay", 500},
          {"weight", 0.1},
          {"killOutsideScreen", true},
          {"directionVariation", 70},
          {"emissionShape", 1},
          {"emissionRadius", w},
          {"lifeTime", 7000},
          {"rotationStart", 120},
          {"rotationChange", 35},
          {"rotationVariation", 100},
          {"scaleStart", 0.08},
          {"scaleVariation", 0.13}}},
        {"drop",
         {{"imageWidth", 96},
          {"imageHeight", 96},
          {"velocityStart", 0},
          {"velocityChange", -1.7},
          {"alphaStart", 0},
          {"fadeInSpeed", 2},
          {"fadeOutSpeed", 0.01},
          {"fadeOutDelay", 500},
          {"weight", 0.1},
          {"killOutsideScreen", true},
          {"emissionShape", 1},
          {"emissionRadius", 0.5 * w},
          {"lifeTime", 7000},
          {"rotationStart", 120},
          {"rotationChange", 35},
          {"rotationVariation", 80}}},
        {"balloon", balloon},
        {"bubble", bubble},
        {"bubble_pop",
         {{"imageWidth", 40},
          {"imageHeight", 40},
          {"alphaStart", 1},
          {"fadeOutSpeed", -1},
          {"fadeOutDelay", 500},
          {"scaleStart", 0.5},
          {"scaleInSpeed", 1},
          {"scaleMax", 1.5},
          {"killOutsideScreen", true},
          {"lifeTime", 3000},
          {"weight", -0.2},
          {"velocityStart", 200},
          {"velocityVariation", 200},
          {"velocityChange", -4},
          {"directionVariation", 360},
          {"rotationVariation", 360}}},
        {"pop",
         {{"imageWidth", 16},
          {"imageHeight", 16},
          {"alphaStart", 1},
          {"fadeOutSpeed", -1},
          {"fadeOutDelay", 500},
          {"scaleStart", 0.5},
          {"scaleInSpeed", 3},
          {"scaleMax", 1.5},
          {"rotationChange", 70},
          {"killOutsideScreen", true},
          {"lifeTime", 3000},
          {"weight", 0.4},
          {"velocityStart", 500},
          {"velocityVariation", 500},
          {"velocityChange", -4},
          {"directionVariation", 360},
          {"alphaVariation", 0.3},
          {"rotationVariation", 360}}},
    };
    // Each set is copied into its own allocation, so a colour written into the bubble's table
    // cannot show up in the balloon's.
    for (const auto& [name, set] : sets) m_sets.emplace(name, std::make_shared<json>(set));
}

// The match is exact and case-sensitive: "shoot_up" is found, "Shoot_up" gives null. Callers must
// test the result; Particles::getReward keeps the record's own parameters in that case.
ParamSet ParticleEffects::find(const std::string& name) const {
    auto it = m_sets.find(name);
    return it == m_sets.end() ? nullptr : it->second;
}

}  // namespace ui
