// Rectangles and rounded rectangles in one fill colour. A rectangle made with a corner radius
// above 0 is a rounded rectangle for its whole life (its kind in the tree dump says so).
#pragma once

#include "engine/display/display_object.hpp"

namespace engine {

class RectObject : public DisplayObject {
  public:
    explicit RectObject(DisplayTree& tree, bool rounded = false) : DisplayObject(tree), m_rounded(rounded) {}
    double cornerRadius = 0;  // rounded rectangles only
    Color strokeColor{0, 0, 0, 0};
    double strokeWidth = 0;

    bool isRounded() const { return m_rounded; }
    std::string_view kindName() const override { return m_rounded ? "roundedRect" : "rect"; }
    void draw(DrawContext& dc, const Affine& world, double opacity) override;

  private:
    bool m_rounded;
};

}  // namespace engine
