// An image from a file, or a part of one (a frame of a sprite sheet). Its texture belongs to
// the display tree's image cache; the object holds a reference that goes stale when the cache
// lets the texture go, and loads the file again if it is drawn after that.
//
// An image with a fill effect is rasterised on the CPU instead, once: the file at the object's
// pixel size, the effect applied, the fill colour multiplied in. The object owns that bitmap and
// the texture made of it, and makes them again only when the effect, the fill, the size or the
// source part changes (or invalidateEffect() is called). A canvas stamps the same pixels. The
// file comes decoded from the tree's bounded cache, and the buffer of those pixels from the
// tree's pool and back to it when they go, so rebuilding a cover decodes and faults in nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/display/bitmap.hpp"
#include "engine/display/display_object.hpp"
#include "engine/display/fill_effect.hpp"
#include "engine/display/image_cache.hpp"

namespace engine {

class ImageObject : public DisplayObject {
  public:
    explicit ImageObject(DisplayTree& tree) : DisplayObject(tree) {}
    // Gives the rasterised pixels' buffer to the tree's pool.
    ~ImageObject() override;
    std::string imagePath;                       // as asked for (relative to its base directory)
    std::filesystem::path resolvedFile;          // the file actually loaded ("@2x" when chosen)
    double naturalWidth = 0, naturalHeight = 0;  // content units
    BlendMode blend = BlendMode::Normal;
    // The part of the image shown, in the image's content units (0 to naturalWidth across);
    // unset shows all of it. The object's width and height stay what it is drawn at.
    std::optional<Rect> source;
    // A filter of the picture, applied once when it is rasterised (see the header comment).
    std::optional<FillEffect> fillEffect;

    // The texture shown; null without a renderer or when the file no longer decodes.
    const Texture* texture();
    void setImage(ImageCache::Ref ref) { m_image = ref; }

    // The pixels the image shows at pixelsPerUnit pixels per content unit: the file (its source
    // part) scaled to width x height, the fill effect applied, the fill colour multiplied in, in
    // RGBA order. Kept until something it depends on changes; null without a renderer or when
    // the file does not decode (logged once, until the next change).
    const Bitmap* rasterise(double pixelsPerUnit);
    // Forgets the rasterised pixels, so the next draw or stamp makes them again.
    void invalidateEffect();

    std::string_view kindName() const override { return "image"; }
    void draw(DrawContext& dc, const Affine& world, double opacity) override;
    void describe(nlohmann::json& out) const override;
    void keepImages(ImageCache& cache) const override { cache.keep(m_image); }

  private:
    // What the rasterised pixels were made from: a change to any of it makes them again.
    struct Baked {
        std::optional<FillEffect> effect;
        Color fill;
        std::optional<Rect> source;
        int pixelWidth = 0, pixelHeight = 0;
        std::filesystem::path file;
        bool operator==(const Baked& o) const;
    };
    Baked wanted(double pixelsPerUnit) const;

    ImageCache::Ref m_image;
    bool m_reloadFailed = false;
    std::optional<Baked> m_baked;  // set once tried, even when it failed
    Bitmap m_bakedPixels;
    Texture m_bakedTexture;
    bool m_bakedTextureTried = false;
};

}  // namespace engine
