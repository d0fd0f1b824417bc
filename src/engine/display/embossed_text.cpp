/*
 * Draws one text texture three times, back to front: shadow, highlight, then the fill. The opacity
 * scales each copy's alpha separately, so the lower copies show through a faded text.
 */
#include "engine/display/embossed_text.hpp"

#include "engine/display/draw_context.hpp"

namespace engine {

void EmbossedText::draw(DrawContext& dc, const Affine& world, double opacity) {
    const Texture& tex = texture(dc.pixelScale());
    if (!tex) return;
    const Rect box = localBounds();
    // The source is in texture pixels while the box is in content units, so the whole texture is
    // fitted to the text's bounds whatever the pixel scale.
    const Rect whole{0, 0, double(tex.width()), double(tex.height())};
    // The copies move in the text's own space, so a turned or scaled text keeps its relief.
    dc.textureBox(world * Affine::translate(-kOffset, -kOffset), box, tex, whole, withAlpha(shadow, opacity),
                  BlendMode::Normal);
    dc.textureBox(world * Affine::translate(kOffset, kOffset), box, tex, whole, withAlpha(highlight, opacity),
                  BlendMode::Normal);
    dc.textureBox(world, box, tex, whole, withAlpha(fill, opacity), BlendMode::Normal);
}

EmbossedText* newEmbossedText(DisplayTree& tree, Group* parent, const TextDef& def, EmbossDef emboss) {
    auto t = std::make_unique<EmbossedText>(tree);
    t->x = def.x;
    t->y = def.y;
    t->fill = def.fill;
    t->highlight = emboss.highlight;
    t->shadow = emboss.shadow;
    t->setStyle({.font = def.font, .size = def.fontSize, .align = def.align, .wrapWidth = def.width});
    t->setText(def.text);
    Group& into = parent ? *parent : tree.stage();
    // The group takes ownership; the returned pointer stays good for as long as the object lives.
    return static_cast<EmbossedText*>(into.insert(std::move(t)));
}

}  // namespace engine
