// A text in one style, drawn white and tinted by its fill. The object owns the texture of its
// rendered text and renders it again when the text, style or output scale changes; without a
// renderer it measures with a rough box so layouts stay sane in tests.
#pragma once

#include <string>

#include "engine/display/display_object.hpp"

namespace engine {

class TextObject : public DisplayObject {
  public:
    explicit TextObject(DisplayTree& tree) : DisplayObject(tree) {}

    const std::string& text() const { return m_text; }
    const TextStyle& style() const { return m_style; }
    // Both re-measure the text: width and height follow the new natural size.
    void setText(std::string text);
    void setStyle(TextStyle style);
    // The cached texture, rendered again when the text, style or scale changed; empty when
    // there is nothing to draw.
    const Texture& texture(double pixelScale);

    std::string_view kindName() const override { return "text"; }
    void draw(DrawContext& dc, const Affine& world, double opacity) override;
    void describe(nlohmann::json& out) const override;

  private:
    void remeasure();
    std::string m_text;
    TextStyle m_style;
    Texture m_texture;
    double m_textureScale = 0;
    bool m_dirty = true;
};

}  // namespace engine
