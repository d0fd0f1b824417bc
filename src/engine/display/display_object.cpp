#include "engine/display/display_object.hpp"

#include <algorithm>
#include <limits>

#include "engine/display/display_tree.hpp"

namespace engine {

const char* kindName(DisplayKind kind) {
    switch (kind) {
        case DisplayKind::Group: return "group";
        case DisplayKind::Rect: return "rect";
        case DisplayKind::RoundedRect: return "roundedRect";
        case DisplayKind::Image: return "image";
        case DisplayKind::Text: return "text";
    }
    return "unknown";
}

DisplayObject::DisplayObject(DisplayKind kind, DisplayTree& tree) : m_kind(kind), m_tree(tree) {
    m_handle = tree.registerObject(this);
}

DisplayObject::~DisplayObject() {
    if (m_handle) m_tree.unregister(*this);
}

void DisplayObject::toFront() {
    if (!m_parent) return;
    auto& kids = m_parent->m_children;
    auto it = std::find_if(kids.begin(), kids.end(), [this](auto& p) { return p.get() == this; });
    if (it != kids.end()) std::rotate(it, it + 1, kids.end());
}

void DisplayObject::toBack() {
    if (!m_parent) return;
    auto& kids = m_parent->m_children;
    auto it = std::find_if(kids.begin(), kids.end(), [this](auto& p) { return p.get() == this; });
    if (it != kids.end()) std::rotate(kids.begin(), it, it + 1);
}

void DisplayObject::removeSelf() {
    if (m_removed || !m_parent) return;
    auto owned = m_parent->detach(*this);
    if (owned) m_tree.retire(std::move(owned));
}

Affine DisplayObject::localTransform() const {
    Affine t = Affine::translate(x, y) * Affine::rotate(rotation) * Affine::scale(xScale, yScale);
    if (m_kind == DisplayKind::Group) return t;
    return t * Affine::translate(-anchorX * width, -anchorY * height);
}

Affine DisplayObject::contentTransform() const {
    Affine t = localTransform();
    for (const DisplayObject* p = m_parent; p; p = p->m_parent) t = p->localTransform() * t;
    return t;
}

Point DisplayObject::contentToLocal(Point content) const { return contentTransform().inverse().apply(content); }

Point DisplayObject::localToContent(Point local) const { return contentTransform().apply(local); }

Rect DisplayObject::localBounds() const { return {0, 0, width, height}; }

bool DisplayObject::isShown() const {
    for (const DisplayObject* o = this; o; o = o->m_parent)
        if (!o->isVisible || o->alpha <= 0) return false;
    return true;
}

DisplayObject* Group::insert(std::unique_ptr<DisplayObject> child) {
    if (!child) return nullptr;
    child->m_parent = this;
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

void Group::insert(DisplayObject& child) {
    if (&child == this || child.m_removed) return;
    // A group cannot go into its own subtree.
    for (const DisplayObject* p = this; p; p = p->m_parent)
        if (p == &child) return;
    if (!child.m_parent) return;
    auto owned = child.m_parent->detach(child);
    if (owned) insert(std::move(owned));
}

std::unique_ptr<DisplayObject> Group::detach(DisplayObject& child) {
    auto it = std::find_if(m_children.begin(), m_children.end(), [&](auto& p) { return p.get() == &child; });
    if (it == m_children.end()) return nullptr;
    std::unique_ptr<DisplayObject> owned = std::move(*it);
    m_children.erase(it);
    owned->m_parent = nullptr;
    return owned;
}

Rect Group::localBounds() const {
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    bool any = false;
    for (auto& c : m_children) {
        Rect b = c->localBounds();
        Affine t = c->localTransform();
        for (Point corner : {Point{b.x, b.y}, Point{b.x + b.width, b.y}, Point{b.x, b.y + b.height},
                             Point{b.x + b.width, b.y + b.height}}) {
            Point p = t.apply(corner);
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            any = true;
        }
    }
    if (!any) return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

TextObject::~TextObject() {
    if (m_texture.id && tree().renderer()) tree().renderer()->releaseTexture(m_texture.id);
}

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
        height = m_style.size * 1.2;
    }
}

TextureInfo TextObject::texture(double pixelScale) {
    auto* r = tree().renderer();
    if (!r) return {};
    if (m_dirty || pixelScale != m_textureScale) {
        if (m_texture.id) r->releaseTexture(m_texture.id);
        m_texture = {};
        if (!m_text.empty()) m_texture = r->renderText(m_text, m_style, pixelScale).value_or(TextureInfo{});
        m_textureScale = pixelScale;
        m_dirty = false;
    }
    return m_texture;
}

}  // namespace engine
