// An image from a file, or a part of one (a frame of a sprite sheet). Its texture belongs to
// the display tree's image cache; the object holds a reference that goes stale when the cache
// lets the texture go, and loads the file again if it is drawn after that.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/display/display_object.hpp"
#include "engine/display/image_cache.hpp"

namespace engine {

class ImageObject : public DisplayObject {
  public:
    explicit ImageObject(DisplayTree& tree) : DisplayObject(tree) {}
    std::string imagePath;                       // as asked for (relative to its base directory)
    std::filesystem::path resolvedFile;          // the file actually loaded ("@2x" when chosen)
    double naturalWidth = 0, naturalHeight = 0;  // content units
    BlendMode blend = BlendMode::Normal;
    // The part of the image shown, in the image's content units (0 to naturalWidth across);
    // unset shows all of it. The object's width and height stay what it is drawn at.
    std::optional<Rect> source;

    // The texture shown; null without a renderer or when the file no longer decodes.
    const Texture* texture();
    void setImage(ImageCache::Ref ref) { m_image = ref; }

    std::string_view kindName() const override { return "image"; }
    void draw(DrawContext& dc, const Affine& world, double opacity) override;
    void describe(nlohmann::json& out) const override;
    void keepImages(ImageCache& cache) const override { cache.keep(m_image); }

  private:
    ImageCache::Ref m_image;
    bool m_reloadFailed = false;
};

}  // namespace engine
