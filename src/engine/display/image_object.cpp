#include "engine/display/image_object.hpp"

#include <nlohmann/json.hpp>

#include "engine/display/display_tree.hpp"
#include "engine/display/draw_context.hpp"

namespace engine {

const Texture* ImageObject::texture() {
    ImageCache& cache = tree().images();
    if (const Texture* t = cache.texture(m_image)) return t;
    // Released while this image was off the stage: load it again, once.
    if (m_reloadFailed || resolvedFile.empty() || !tree().renderer()) return nullptr;
    if (auto ref = cache.acquire(resolvedFile)) {
        m_image = *ref;
        return cache.texture(m_image);
    }
    m_reloadFailed = true;
    return nullptr;
}

void ImageObject::draw(DrawContext& dc, const Affine& world, double opacity) {
    const Texture* tex = texture();
    if (!tex || !*tex) return;
    Rect part{0, 0, static_cast<double>(tex->width()), static_cast<double>(tex->height())};
    if (source && naturalWidth > 0 && naturalHeight > 0) {
        double sx = tex->width() / naturalWidth, sy = tex->height() / naturalHeight;
        part = {source->x * sx, source->y * sy, source->width * sx, source->height * sy};
    }
    dc.textureBox(world, localBounds(), *tex, part, withAlpha(fill, opacity), blend);
}

void ImageObject::describe(nlohmann::json& out) const {
    out["image"] = imagePath;
}

}  // namespace engine
