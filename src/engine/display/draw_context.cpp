/*
 * Turns boxes and triangles of local space into pixel vertices for the backend, and keeps the
 * stack of clips. Each helper applies the world transform itself, so the backend receives finished
 * positions. Clips are stored as whole-pixel rectangles already cut to the one beneath, and each
 * pushClip() that returns true needs one popClip().
 */
#include "engine/display/draw_context.hpp"

#include <algorithm>
#include <cmath>

#include "engine/display/display_object.hpp"

namespace engine {

// Multiplies the colour's own alpha: 0.5 drawn at opacity 0.5 gives 0.25.
Color withAlpha(Color c, double alpha) {
    c.a = static_cast<float>(c.a * alpha);
    return c;
}

DrawContext::~DrawContext() {
    // Lifts a clip that was never popped, so it does not stay set in the backend after this
    // context has gone.
    if (!m_clips.empty()) m_backend.setClip(std::nullopt);
}

void DrawContext::drawObject(DisplayObject& o, const Affine& parent, double parentAlpha) {
    // Returning here also hides what the object holds, since children are reached through its
    // draw().
    if (!o.isVisible || o.alpha <= 0) return;
    double alpha = parentAlpha * std::clamp(o.alpha, 0.0, 1.0);
    o.draw(*this, parent * o.localTransform(), alpha);
}

void DrawContext::fillBox(const Affine& world, Rect box, Color color) {
    // An empty texture skips the division by its size in textureBox(), and the quad is drawn in
    // plain colour.
    textureBox(world, box, Texture{}, {0, 0, 1, 1}, color, BlendMode::Normal);
}

void DrawContext::textureBox(const Affine& world, Rect box, const Texture& texture, Rect source, Color color,
                             BlendMode blend) {
    Point p[4] = {{box.x, box.y},
                  {box.x + box.width, box.y},
                  {box.x + box.width, box.y + box.height},
                  {box.x, box.y + box.height}};
    // Texture coordinates follow the source rectangle; a whole texture gives exactly 0 and 1.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (texture && texture.width() > 0 && texture.height() > 0) {
        double tw = texture.width(), th = texture.height();
        u0 = static_cast<float>(source.x / tw), v0 = static_cast<float>(source.y / th);
        u1 = static_cast<float>((source.x + source.width) / tw),
        v1 = static_cast<float>((source.y + source.height) / th);
    }
    // Listed in the same corner order as p. A source of {32, 0, 32, 64} in a 64 x 64 texture gives
    // u from 0.5 to 1 and v from 0 to 1.
    float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    Vertex corners[4];
    for (int i = 0; i < 4; ++i) {
        Point q = world.apply(p[i]);
        corners[i] = {static_cast<float>(q.x), static_cast<float>(q.y), color, uv[i][0], uv[i][1]};
    }
    m_backend.drawQuad(texture.id(), corners, blend);
}

void DrawContext::fillTriangles(const Affine& world, const std::vector<Point>& points,
                                const std::vector<int>& indices, Color color) {
    // The buffer is a member so that its memory is reused from one call to the next.
    m_vertices.clear();
    for (Point p : points) {
        Point q = world.apply(p);
        m_vertices.push_back({static_cast<float>(q.x), static_cast<float>(q.y), color, 0, 0});
    }
    m_backend.drawTriangles(0, m_vertices.data(), static_cast<int>(m_vertices.size()), indices.data(),
                            static_cast<int>(indices.size()), BlendMode::Normal);
}

bool DrawContext::pushClip(const Affine& world, Rect box) {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (Point c : {Point{box.x, box.y}, Point{box.x + box.width, box.y}, Point{box.x, box.y + box.height},
                    Point{box.x + box.width, box.y + box.height}}) {
        Point q = world.apply(c);
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    }
    // If all corners are NaN, the limits keep their infinite starting values, and this form of the
    // test turns them away too.
    if (!(minX < maxX && minY < maxY)) return false;  // empty, or not a number
    // Whole pixels whose centres are inside, as the rasteriser fills them.
    auto limit = [](double v) { return std::clamp(std::round(v), -1e9, 1e9); };
    double x0 = limit(minX), y0 = limit(minY), x1 = limit(maxX), y1 = limit(maxY);
    if (!m_clips.empty()) {
        const IntRect& outer = m_clips.back();
        x0 = std::max(x0, double(outer.x)), y0 = std::max(y0, double(outer.y));
        x1 = std::min(x1, double(outer.x + outer.width)), y1 = std::min(y1, double(outer.y + outer.height));
    }
    // Also catches a box too thin to hold a pixel centre: 10.1 to 10.4 rounds to 10 and 10.
    if (x1 <= x0 || y1 <= y0) return false;
    IntRect r{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
              static_cast<int>(y1 - y0)};
    m_clips.push_back(r);
    m_backend.setClip(r);
    return true;
}

void DrawContext::popClip() {
    // A pop with nothing pushed is ignored. After a pushClip() that returned false, though, a pop
    // would remove the enclosing clip.
    if (m_clips.empty()) return;
    m_clips.pop_back();
    if (m_clips.empty())
        m_backend.setClip(std::nullopt);
    else
        m_backend.setClip(m_clips.back());
}

}  // namespace engine
