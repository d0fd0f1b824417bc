// An off-screen canvas: a display object of width x height content units whose pixels are a CPU
// buffer (the content size times the tree's content scale, rounded up), kept in the renderer's
// own pixel order so uploading converts nothing. Objects are stamped into it: rendered once, in
// canvas space, blended with what is there, and forgotten; stamps accumulate until clear().
// Drawing uploads only the rectangle that changed since the last draw, once a frame, to the
// canvas's streaming texture, which the canvas owns; the canvas's alpha applies when it is drawn.
//
// Canvas space has its origin at the canvas's centre, in content units. Blends: Normal (source
// over, straight alpha) and Erase (the destination keeps 1 - source alpha of itself on all four
// channels, so an opaque brush pixel clears it). A stamp lands on whole canvas pixels when it is
// neither turned nor scaled (a brush, a layer at its own size: nearest pixels, no blur); turned
// or scaled it is sampled bilinearly. A stamp the canvas cannot render is refused with one log
// line and changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/display/bitmap.hpp"
#include "engine/display/display_object.hpp"
#include "engine/display/stamp_cache.hpp"
#include "engine/display/texture.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"

namespace engine {

class ImageObject;

class CanvasObject : public DisplayObject {
  public:
    // width x height content units; pixels are the content size times the tree's content scale
    // (rounded up).
    CanvasObject(DisplayTree& tree, double width, double height);
    // Gives the pixels' buffer to the tree's pool, for the next canvas.
    ~CanvasObject() override;

    // Renders `object` once into the pixels with `blend` (Normal or Erase; an image whose own
    // blend is Erase erases either way) and forgets it: its x, y, scale, rotation, anchor, alpha
    // and fill are read in canvas space. An ImageObject (with its fill effect and tint) and a
    // group of images are supported; other kinds and blends are refused with one log line
    // (false). Invisible objects are left out.
    bool stamp(DisplayObject& object, BlendMode blend = BlendMode::Normal);
    // The same for an image file at its natural size centred on (x, y) of canvas space; the
    // decoded file is cached by the tree, so stamping a brush decodes once and allocates nothing.
    bool stampImage(const std::string& file, BaseDir base, double x, double y, BlendMode blend);
    // Transparent again.
    void clear();

    int pixelWidth() const { return m_pixels.width(); }
    int pixelHeight() const { return m_pixels.height(); }
    // RGBA of one pixel (tests), in canvas pixels from the top-left; zeros outside.
    std::array<uint8_t, 4> pixelAt(int px, int py) const;
    // Where the canvas changed since the last upload; drawing uploads only that, once a frame.
    std::optional<IntRect> dirtyRect() const { return m_dirty; }
    // Uploads made so far, for tests and benchmarks.
    size_t uploadCount() const { return m_uploads; }

    std::string_view kindName() const override { return "canvas"; }
    void draw(DrawContext& dc, const Affine& world, double opacity) override;

  private:
    // False (logged) for a blend or a kind, anywhere in a group, that cannot be stamped.
    bool canStamp(const DisplayObject& object, BlendMode blend) const;
    // Stamps the image, or a group's images, with `toCanvas` mapping its parent's space to
    // canvas pixels and `strength` the alphas of the groups above it.
    void stampTree(DisplayObject& object, const Affine& toCanvas, double strength, BlendMode blend);
    void stampImageObject(ImageObject& image, const Affine& toCanvas, double strength, BlendMode blend);
    // Source over, src's top-left pixel on canvas pixel (left, top); src in either layout.
    void blitNormal(const Bitmap& src, int left, int top, double strength);
    // src's pixel space mapped to canvas pixels by `map`, each canvas pixel sampled bilinearly.
    void blitTransformed(const Bitmap& src, const Affine& map, double strength, BlendMode blend);
    // The cached brush's erase, row by row in its prepared parts.
    void eraseStamp(const StampCache::Stamp& stamp, int left, int top);
    void markDirty(int x0, int y0, int x1, int y1);
    // From canvas space (content units about the centre) to canvas pixels.
    Affine canvasSpaceToPixels() const;

    Bitmap m_pixels;
    double m_pixelsPerUnit = 1;
    std::optional<IntRect> m_dirty;
    Texture m_texture;
    bool m_textureTried = false;
    bool m_opaque = false;             // every pixel is fully opaque
    std::optional<bool> m_opaqueSent;  // what the renderer was last told
    size_t m_uploads = 0;
};

}  // namespace engine
