/*
 * Changing the text or style measures at once, so layout sees the new size, but rendering waits
 * until a texture is asked for. Drawing asks at the output's current scale, which is how a scale
 * change triggers a new render.
 */
#include "engine/display/text_object.hpp"

#include <nlohmann/json.hpp>

#include "engine/display/display_tree.hpp"
#include "engine/display/draw_context.hpp"

namespace engine {

void TextObject::setText(std::string text) {
    m_text = std::move(text);
    remeasure();
}

void TextObject::setStyle(TextStyle style) {
    m_style = std::move(style);
    remeasure();
}

void TextObject::remeasure() {
    m_dirty = true;
    if (auto* r = tree().renderer()) {
        Size s = r->measureText(m_text, m_style);
        width = s.width;
        height = s.height;
    } else {
        // Without a renderer, a rough box keeps layouts sane in tests.
        width = m_style.size * 0.55 * static_cast<double>(m_text.size());
        // One line's height, whatever breaks or wrapping the text has: size 14 gives 16.8.
        height = m_style.size * 1.2;
    }
}

const Texture& TextObject::texture(double pixelScale) {
    auto* r = tree().renderer();
    if (r && (m_dirty || pixelScale != m_textureScale)) {
        m_texture.reset();
        if (!m_text.empty()) m_texture = r->renderText(m_text, m_style, pixelScale);
        m_textureScale = pixelScale;
        // Cleared even when the text is empty or rendering failed, so the empty texture stays
        // until text, style or scale changes.
        m_dirty = false;
    }
    return m_texture;
}

void TextObject::draw(DrawContext& dc, const Affine& world, double opacity) {
    const Texture& tex = texture(dc.pixelScale());
    if (!tex) return;
    dc.textureBox(world, localBounds(), tex, {0, 0, double(tex.width()), double(tex.height())},
                  withAlpha(fill, opacity), BlendMode::Normal);
}

void TextObject::describe(nlohmann::json& out) const {
    out["text"] = m_text;
}

}  // namespace engine
