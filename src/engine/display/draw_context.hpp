// What a display object draws with: the renderer, the output's pixels per content unit, the
// clip in force and scratch buffers for vertices. One is made for each frame's draw walk;
// drawObject() is the walk's step (visibility, alpha and transform), each kind's draw() calls
// the box and triangle helpers or the backend directly.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/geometry.hpp"
#include "engine/display/render_backend.hpp"

namespace engine {

class DisplayObject;

class DrawContext {
  public:
    DrawContext(RenderBackend& backend, double pixelScale) : m_backend(backend), m_pixelScale(pixelScale) {}
    ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    RenderBackend& backend() { return m_backend; }
    double pixelScale() const { return m_pixelScale; }

    // Draws o (and what it holds) if it is shown; parent maps its parent's space to pixels.
    void drawObject(DisplayObject& o, const Affine& parent, double parentAlpha);

    // A box of local space in one colour.
    void fillBox(const Affine& world, Rect box, Color color);
    // A box of local space showing the part `source` of the texture (in texture pixels).
    void textureBox(const Affine& world, Rect box, const Texture& texture, Rect source, Color color,
                    BlendMode blend);
    // Triangles of local-space points in one colour.
    void fillTriangles(const Affine& world, const std::vector<Point>& points, const std::vector<int>& indices,
                       Color color);

    // Limits drawing to the box of local space (its bounding box in pixels when turned),
    // within any clip already in force. False, with nothing pushed, when nothing is left.
    bool pushClip(const Affine& world, Rect box);
    void popClip();

  private:
    RenderBackend& m_backend;
    double m_pixelScale;
    std::vector<IntRect> m_clips;
    std::vector<Vertex> m_vertices;
};

Color withAlpha(Color c, double alpha);

}  // namespace engine
