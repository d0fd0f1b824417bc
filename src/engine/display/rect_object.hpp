// Rectangles and rounded rectangles in one fill colour. A rectangle made with a corner radius
// above 0 is a rounded rectangle for its whole life (its kind in the tree dump says so).
//
// A rectangle may carry a fill effect (a linear wipe makes a soft shadow edge): its box is then
// rasterised on the CPU once, in the fill colour, the effect applied, and drawn as a texture.
// The object owns those pixels and their texture and makes them again only when the effect,
// the fill or its pixel size changes. With an effect the whole box is filled: a rounded
// rectangle's corners are not cut. Without a renderer, or at a size of no pixels, it draws
// nothing.
#pragma once

#include <optional>

#include "engine/display/bitmap.hpp"
#include "engine/display/display_object.hpp"
#include "engine/display/fill_effect.hpp"
#include "engine/display/texture.hpp"

namespace engine {

class RectObject : public DisplayObject {
  public:
    explicit RectObject(DisplayTree& tree, bool rounded = false) : DisplayObject(tree), m_rounded(rounded) {}
    double cornerRadius = 0;  // rounded rectangles only
    Color strokeColor{0, 0, 0, 0};
    double strokeWidth = 0;
    // A filter of the filled box, applied once when it is rasterised (see the header comment).
    std::optional<FillEffect> fillEffect;

    bool isRounded() const { return m_rounded; }
    std::string_view kindName() const override { return m_rounded ? "roundedRect" : "rect"; }
    void draw(DrawContext& dc, const Affine& world, double opacity) override;
    void describe(nlohmann::json& out) const override;

    // The filtered pixels at pixelsPerUnit output pixels per content unit, in RGBA order; null
    // without an effect or at a size of no pixels. Kept until the effect, fill or size changes.
    const Bitmap* rasterise(double pixelsPerUnit);

  private:
    struct Baked {
        FillEffect effect;
        Color fill;
        int pixelWidth = 0, pixelHeight = 0;
        bool operator==(const Baked&) const = default;
    };
    void drawEffect(DrawContext& dc, const Affine& world, double opacity);

    bool m_rounded;
    std::optional<Baked> m_baked;
    Bitmap m_bakedPixels;
    Texture m_bakedTexture;
    bool m_bakedTextureTried = false;
};

}  // namespace engine
