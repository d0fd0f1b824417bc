// FilterEffects: what the cover of a picture looks like. It keeps the ordered list of cover
// effects for this device, the current effect, and the player's position in that list,
// `scratchMode` of UserData (1-based; the data file keeps it from one run to the next).
//
// The list is fixed when the module is made (once per run): seven effects when the device has
// high-precision fragment shaders and its store is not Apple's, else six, without
// "crystallize". A scratchMode past the end of the list is set back to 1 then. A scratchMode that
// is not a whole number from 1 to the count (0, negative) names no entry: the first cover built
// is the solid-colour one, and nothing is written until the next effect change.
//
// Each builder makes one image in the given group, at (0, 0) and the descriptor's size: either a
// coloured pattern or the pack's picture with one fill effect of the display layer, applied when
// the image is first rasterised. The caller owns the image (it stamps it into the cover and
// removes it). A file that does not load gives a null layer; the display tree has said why.
// The module refers to the display tree, the random source and UserData, which outlive it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry.hpp"
#include "engine/core/rng.hpp"
#include "engine/display/display_tree.hpp"
#include "engine/display/fill_effect.hpp"
#include "foundation/persistence/user_data.hpp"
#include "game/content/content_tables.hpp"

namespace game {

class FilterEffects {
  public:
    // What a build asks for: the layer, the effect's name, and for "solidColor" the tint
    // (red, green and blue fractions; alpha 1).
    struct Layer {
        engine::ImageObject* layer = nullptr;
        std::string name;
        std::optional<engine::Color> tint;
    };

    // The patterns of the solid-colour cover, drawn 1 to 3.
    static constexpr const char* kPatterns[3] = {"Resource/Images/Extra/patterns_stars.jpg",
                                                 "Resource/Images/Extra/patterns_paws.jpg",
                                                 "Resource/Images/Extra/patterns_crosshairs.jpg"};

    FilterEffects(bool highPrecisionShaders, std::string_view store, foundation::UserData& userData,
                  engine::DisplayTree& tree, engine::Rng& rng);

    // The effect list of a device.
    static std::vector<std::string> effectListFor(bool highPrecisionShaders, std::string_view store);
    // The 0-based entry a scratchMode names in a list of count effects; none for a value that is
    // not a whole number from 1 to count.
    static std::optional<size_t> entryFor(double scratchMode, size_t count);

    const std::vector<std::string>& effects() const { return m_effects; }

    // Builds the layer for the current effect in parent; with no current effect yet, the
    // current effect becomes "solidColor" first (scratchMode unchanged).
    Layer getCurrentEffect(engine::Group* parent, const ContentImage& desc, const std::string& path);
    // The next effect of the list, wrapping to the first; its position goes to scratchMode.
    void nextEffect();
    // Empty before the first build when scratchMode names no entry.
    std::optional<std::string> getCurrentEffectName() const;

    // A pattern with a random tint that multiplies its colours; every call draws anew.
    Layer createColoredLayer(engine::Group* parent, const ContentImage& desc);
    engine::ImageObject* createBlackAndWhiteLayer(engine::Group* parent, const ContentImage& desc,
                                                  const std::string& path);
    engine::ImageObject* createSwirlLayer(engine::Group* parent, const ContentImage& desc,
                                          const std::string& path);
    engine::ImageObject* createOpTileLayer(engine::Group* parent, const ContentImage& desc,
                                           const std::string& path);
    engine::ImageObject* createBulgeLayer(engine::Group* parent, const ContentImage& desc,
                                          const std::string& path);
    engine::ImageObject* createCrystallizeLayer(engine::Group* parent, const ContentImage& desc,
                                                const std::string& path);
    engine::ImageObject* createInvertLayer(engine::Group* parent, const ContentImage& desc,
                                           const std::string& path);
    // In neither list: the game never shows them, but they build as the others do.
    engine::ImageObject* createFrostedGlassLayer(engine::Group* parent, const ContentImage& desc,
                                                 const std::string& path);
    engine::ImageObject* createSepiaLayer(engine::Group* parent, const ContentImage& desc,
                                          const std::string& path);

    // The builder of any effect name, in a list or not; null layer for a name no builder has.
    Layer build(const std::string& name, engine::Group* parent, const ContentImage& desc,
                const std::string& path);

  private:
    engine::ImageObject* filtered(engine::Group* parent, const ContentImage& desc, const std::string& path,
                                  const engine::FillEffect& effect);

    std::vector<std::string> m_effects;
    std::optional<size_t> m_current;
    foundation::UserData& m_userData;
    engine::DisplayTree& m_tree;
    engine::Rng& m_rng;
};

}  // namespace game
