// A text that looks pressed into the screen: drawn three times from the one rendered texture,
// a highlight one content unit below and right, a shadow one unit above and left, and the text
// itself on top in its fill. Its size is the text's own, the offsets not counted, so it lays
// out as a plain text of the same style would.
//
// It belongs to the group it is made in, as every display object; it owns nothing beyond its
// text's texture. Nothing here fails: without a renderer it measures as a plain text does and
// draws nothing.
#pragma once

#include "engine/display/display_tree.hpp"
#include "engine/display/text_object.hpp"

namespace engine {

class EmbossedText : public TextObject {
  public:
    // Where the two copies sit from the text, in content units.
    static constexpr double kOffset = 1;

    explicit EmbossedText(DisplayTree& tree) : TextObject(tree) {}
    Color highlight{1, 1, 1, 1};
    Color shadow{0, 0, 0, 1};

    std::string_view kindName() const override { return "embossedText"; }
    void draw(DrawContext& dc, const Affine& world, double opacity) override;
};

struct EmbossDef {
    Color highlight{1, 1, 1, 1};
    Color shadow{0, 0, 0, 1};
};

// Made as DisplayTree::newText makes a text, in parent (the stage above the scenes when null).
EmbossedText* newEmbossedText(DisplayTree& tree, Group* parent, const TextDef& def, EmbossDef emboss = {});

}  // namespace engine
