/*
 * Picks the cover effect from a device-dependent list and builds an image that shows it. The
 * constructor fixes the list and turns the saved scratchMode into m_current, a 0-based index that
 * the other methods share. getCurrentEffect passes the current name to build, which either draws a
 * tinted pattern or hands the picture's path to one of the builders that end in filtered.
 * nextEffect moves the index and the saved position together but builds nothing, so a new cover
 * needs another call of getCurrentEffect.
 */
#include "game/effects/filter_effects.hpp"

#include <cmath>

#include "engine/display/image_object.hpp"

namespace game {

namespace {

using Kind = engine::FillEffect::Kind;

// Compared with the names from effectListFor and also returned as a layer's name, so its spelling
// must match the first entry of both lists.
constexpr const char* kSolidColor = "solidColor";

}  // namespace

std::vector<std::string> FilterEffects::effectListFor(bool highPrecisionShaders, std::string_view store) {
    // Crystallize is the one effect that asks for high-precision fragment shaders; devices
    // without them, and the Apple builds, go without it.
    if (highPrecisionShaders && store != "apple")
        return {"solidColor", "blackAndWhite", "swirl", "opTile", "bulge", "crystallize", "invert"};
    // Without "crystallize", "invert" moves up one place: scratchMode 6 means "crystallize" in the
    // longer list and "invert" in this one.
    return {"solidColor", "blackAndWhite", "swirl", "opTile", "bulge", "invert"};
}

std::optional<size_t> FilterEffects::entryFor(double scratchMode, size_t count) {
    // NaN and the infinities go first, then fractions: 2.5 differs from its floor, 2, and names no
    // entry.
    if (!std::isfinite(scratchMode) || scratchMode != std::floor(scratchMode)) return std::nullopt;
    // Compared as doubles before the cast, because converting a negative or too large double to
    // size_t is undefined. A count of 0 rejects every value.
    if (scratchMode < 1 || scratchMode > static_cast<double>(count)) return std::nullopt;
    // From 1-based to 0-based: with seven effects, 7 gives entry 6, while 8 was turned away above.
    return static_cast<size_t>(scratchMode) - 1;
}

FilterEffects::FilterEffects(bool highPrecisionShaders, std::string_view store,
                             foundation::UserData& userData, engine::DisplayTree& tree, engine::Rng& rng)
    : m_effects(effectListFor(highPrecisionShaders, store)), m_userData(userData), m_tree(tree), m_rng(rng) {
    // A position saved on a device with more effects starts this one from the top.
    if (m_userData.scratchMode > static_cast<int>(m_effects.size())) m_userData.scratchMode = 1;
    // With six effects a saved 7 has just become 1 and gives entry 0. A saved 0 or -2 passes the
    // check above unchanged and leaves m_current empty.
    m_current = entryFor(m_userData.scratchMode, m_effects.size());
}

FilterEffects::Layer FilterEffects::getCurrentEffect(engine::Group* parent, const ContentImage& desc,
                                                     const std::string& path) {
    if (!m_current) m_current = 0;  // "solidColor" heads every list
    // The index needs no check: entryFor bounds it, nextEffect wraps it, and 0 fits because
    // neither list is empty.
    return build(m_effects[*m_current], parent, desc, path);
}

void FilterEffects::nextEffect() {
    // No current effect stands for the solid-colour cover a build would show.
    size_t next = m_current.value_or(0) + 1;
    // With seven effects, entry 6 steps to 7 and wraps to 0, saved as 1. With no current effect
    // the step goes from 0 to 1, saved as 2.
    if (next >= m_effects.size()) next = 0;
    m_current = next;
    m_userData.scratchMode = static_cast<int>(next) + 1;
}

std::optional<std::string> FilterEffects::getCurrentEffectName() const {
    // Unlike getCurrentEffect, asking for the name does not settle on a default, so it leaves the
    // state as it was.
    if (!m_current) return std::nullopt;
    return m_effects[*m_current];
}

FilterEffects::Layer FilterEffects::build(const std::string& name, engine::Group* parent,
                                          const ContentImage& desc, const std::string& path) {
    using Builder =
        engine::ImageObject* (FilterEffects::*)(engine::Group*, const ContentImage&, const std::string&);
    // Rows are found by name, so their order is free. A name added to effectListFor needs a row
    // here too, or build returns a null layer for it.
    static const std::pair<const char*, Builder> kBuilders[] = {
        {"blackAndWhite", &FilterEffects::createBlackAndWhiteLayer},
        {"swirl", &FilterEffects::createSwirlLayer},
        {"opTile", &FilterEffects::createOpTileLayer},
        {"bulge", &FilterEffects::createBulgeLayer},
        {"crystallize", &FilterEffects::createCrystallizeLayer},
        {"invert", &FilterEffects::createInvertLayer},
        {"frostedGlass", &FilterEffects::createFrostedGlassLayer},
        {"sepia", &FilterEffects::createSepiaLayer},
    };
    // Kept out of the table because its builder takes no path and returns a whole Layer with the
    // tint.
    if (name == kSolidColor) return createColoredLayer(parent, desc);
    for (const auto& [effect, builder] : kBuilders)
        if (name == effect) return {(this->*builder)(parent, desc, path), name, std::nullopt};
    // The unknown name is still returned, so the caller can tell which effect had no builder.
    return {nullptr, name, std::nullopt};
}

FilterEffects::Layer FilterEffects::createColoredLayer(engine::Group* parent, const ContentImage& desc) {
    // The pattern is drawn before the three colour parts; moving this draw would change what a
    // given seed produces. A draw of 1 to 3 becomes index 0 to 2.
    const char* pattern = kPatterns[m_rng.range(1, 3) - 1];
    // Red, green and blue in that order, so a seeded run repeats its colours.
    const float r = static_cast<float>(m_rng.range(0, 100)) / 100.0f;
    // Whole hundredths: a draw of 37 gives 0.37, and both 0 and 1 can come up.
    const float g = static_cast<float>(m_rng.range(0, 100)) / 100.0f;
    const float b = static_cast<float>(m_rng.range(0, 100)) / 100.0f;
    const engine::Color tint{r, g, b, 1};
    auto* image = m_tree.newImage(parent, {.file = pattern,
                                           .width = static_cast<double>(desc.width),
                                           .height = static_cast<double>(desc.height)});
    if (image) image->fill = tint;
    // The tint is returned even when the pattern did not load and the layer is null.
    return {image, kSolidColor, tint};
}

engine::ImageObject* FilterEffects::filtered(engine::Group* parent, const ContentImage& desc,
                                             const std::string& path, const engine::FillEffect& effect) {
    auto* image = m_tree.newImage(
        parent,
        {.file = path, .width = static_cast<double>(desc.width), .height = static_cast<double>(desc.height)});
    // Set straight after creation, since the effect has to be in place before the image is first
    // rasterised.
    if (image) image->fillEffect = effect;
    return image;
}

engine::ImageObject* FilterEffects::createBlackAndWhiteLayer(engine::Group* parent, const ContentImage& desc,
                                                             const std::string& path) {
    return filtered(parent, desc, path, {.kind = Kind::Grayscale});
}

engine::ImageObject* FilterEffects::createSwirlLayer(engine::Group* parent, const ContentImage& desc,
                                                     const std::string& path) {
    return filtered(parent, desc, path, {.kind = Kind::Swirl, .intensity = 0.4});
}

engine::ImageObject* FilterEffects::createOpTileLayer(engine::Group* parent, const ContentImage& desc,
                                                      const std::string& path) {
    return filtered(parent, desc, path, {.kind = Kind::OpTile, .numPixels = 20, .angle = 0, .scale = 5});
}

engine::ImageObject* FilterEffects::createBulgeLayer(engine::Group* parent, const ContentImage& desc,
                                                     const std::string& path) {
    return filtered(parent, desc, path, {.kind = Kind::Bulge, .intensity = 1.7});
}

engine::ImageObject* FilterEffects::createCrystallizeLayer(engine::Group* parent, const ContentImage& desc,
                                                           const std::string& path) {
    return filtered(parent, desc, path, {.kind = Kind::Crystallize, .numTiles = 32});
}

engine::ImageObject* FilterEffects::createInvertLayer(engine::Group* parent, const ContentImage& desc,
                                                      const std::string& path) {
    return filtered(parent, desc, path, {.kind = Kind::Invert});
}

engine::ImageObject* FilterEffects::createFrostedGlassLayer(engine::Group* parent, const ContentImage& desc,
                                                            const std::string& path) {
    return filtered(parent, desc, path, {.kind = Kind::FrostedGlass});
}

engine::ImageObject* FilterEffects::createSepiaLayer(engine::Group* parent, const ContentImage& desc,
                                                     const std::string& path) {
    return filtered(parent, desc, path, {.kind = Kind::Sepia, .intensity = 1});
}

}  // namespace game
