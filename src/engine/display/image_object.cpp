/*
 * Puts a picture on the screen by one of two routes. Without a fill effect, draw takes the shared
 * texture from the tree's cache and tints it as it is drawn. With one, rasterise builds a private
 * bitmap on the CPU, keyed by a snapshot of its inputs, and draw makes a texture of it on first
 * use. invalidateEffect drops snapshot, pixels and texture together, so they can't describe
 * different pictures.
 */
#include "engine/display/image_object.hpp"

#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/display/display_tree.hpp"
#include "engine/display/draw_context.hpp"

namespace engine {

namespace {
bool sameRect(const std::optional<Rect>& a, const std::optional<Rect>& b) {
    if (a.has_value() != b.has_value()) return false;
    // Past the first test both are set or both unset, so a set a makes reading b valid; two unset
    // ones match.
    return !a || (a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height);
}
}  // namespace

bool ImageObject::Baked::operator==(const Baked& o) const {
    return effect == o.effect && fill == o.fill && sameRect(source, o.source) && pixelWidth == o.pixelWidth &&
           pixelHeight == o.pixelHeight && file == o.file;
}

const Texture* ImageObject::texture() {
    ImageCache& cache = tree().images();
    if (const Texture* t = cache.texture(m_image)) return t;
    // Released while this image was off the stage: load it again, once.
    if (m_reloadFailed || resolvedFile.empty() || !tree().renderer()) return nullptr;
    if (auto ref = cache.acquire(resolvedFile)) {
        m_image = *ref;
        return cache.texture(m_image);
    }
    // Stops a file that failed from being decoded again at each draw.
    m_reloadFailed = true;
    return nullptr;
}

ImageObject::Baked ImageObject::wanted(double pixelsPerUnit) const {
    auto pixels = [&](double units) {
        double p = std::round(units * pixelsPerUnit);
        // Converting NaN or a huge double to int is undefined, so the range is tested first. 100.3
        // units at 2 pixels each give 201; 0.2 units round to 0, which rasterise refuses.
        return std::isfinite(p) && p >= 1 && p <= 1 << 14 ? static_cast<int>(p) : 0;
    };
    return {fillEffect, fill, source, pixels(width), pixels(height), resolvedFile};
}

ImageObject::~ImageObject() {
    if (!m_bakedPixels.empty()) tree().bitmapPool().give(std::move(m_bakedPixels));
}

void ImageObject::invalidateEffect() {
    m_baked.reset();
    if (!m_bakedPixels.empty()) tree().bitmapPool().give(std::move(m_bakedPixels));
    // Makes empty() true whatever the move left behind, as rasterise and the destructor test it.
    m_bakedPixels = {};
    m_bakedTexture.reset();
    m_bakedTextureTried = false;
}

const Bitmap* ImageObject::rasterise(double pixelsPerUnit) {
    Baked want = wanted(pixelsPerUnit);
    if (m_baked && *m_baked == want) return m_bakedPixels.empty() ? nullptr : &m_bakedPixels;
    invalidateEffect();
    // Set after invalidateEffect, which clears it, and before the early returns, so a failed
    // attempt is remembered too.
    m_baked = want;
    RenderBackend* renderer = tree().renderer();
    if (!renderer || resolvedFile.empty() || want.pixelWidth <= 0 || want.pixelHeight <= 0) return nullptr;
    // Kept decoded by the tree: a restart filters the same picture again without decoding it.
    const Bitmap* decoded = tree().decodedImages().get(resolvedFile);
    if (!decoded) return nullptr;  // the backend said why
    Rect part{0, 0, static_cast<double>(decoded->width()), static_cast<double>(decoded->height())};
    if (source && naturalWidth > 0 && naturalHeight > 0) {
        // From content units to decoded pixels: a file 200 pixels wide with naturalWidth 100 gives
        // sx 2, so a source at x 10, width 30 reads from 20, width 60.
        double sx = decoded->width() / naturalWidth, sy = decoded->height() / naturalHeight;
        part = {source->x * sx, source->y * sy, source->width * sx, source->height * sy};
    }
    // A file at the size it is shown (a "@2x" picture at scale 2) is filtered as it was decoded.
    bool asDecoded = part.x == 0 && part.y == 0 && part.width == decoded->width() &&
                     part.height == decoded->height() && want.pixelWidth == decoded->width() &&
                     want.pixelHeight == decoded->height();
    Bitmap scaled;
    if (!asDecoded) scaled = scaledBitmap(*decoded, part, want.pixelWidth, want.pixelHeight);
    const Bitmap& from = asDecoded ? *decoded : scaled;
    if (from.empty()) return nullptr;
    Bitmap pixels;
    if (fillEffect) {
        // Filtered straight into a recycled buffer: the decoded picture stays as it is.
        pixels = tree().bitmapPool().take(from.width(), from.height(), from.layout());
        applyFillEffect(from, *fillEffect, pixelsPerUnit, pixels);
        // Only now may the scaled buffer go, since from refers to it while the effect reads.
        if (!scaled.empty()) tree().bitmapPool().give(std::move(scaled));
    } else if (asDecoded) {
        // The tint below writes in place and the decoded picture is shared, so it needs a copy.
        // One memcpy takes all the rows, which relies on equal pitches.
        pixels = tree().bitmapPool().take(from.width(), from.height(), from.layout());
        std::memcpy(pixels.pixels(), from.pixels(),
                    static_cast<size_t>(from.pitch()) * static_cast<size_t>(from.height()));
    } else {
        pixels = std::move(scaled);
    }
    // Comes after the effect, which therefore works on the picture's own colours.
    multiplyTint(pixels, fill);
    m_bakedPixels = std::move(pixels);
    return m_bakedPixels.empty() ? nullptr : &m_bakedPixels;
}

void ImageObject::draw(DrawContext& dc, const Affine& world, double opacity) {
    if (fillEffect) {
        // The effect and the fill are in the pixels already: drawn untinted.
        const Bitmap* pixels = rasterise(dc.pixelScale());
        if (!pixels) return;
        if (!m_bakedTexture && !m_bakedTextureTried) {
            // Marked before the attempt, so a failed one isn't repeated every frame;
            // invalidateEffect allows another.
            m_bakedTextureTried = true;
            m_bakedTexture = dc.backend().createTexture(*pixels);
        }
        if (!m_bakedTexture) return;
        Rect whole{0, 0, static_cast<double>(m_bakedTexture.width()),
                   static_cast<double>(m_bakedTexture.height())};
        dc.textureBox(world, localBounds(), m_bakedTexture, whole, withAlpha(Color{}, opacity), blend);
        return;
    }
    const Texture* tex = texture();
    // A live Ref can still lead to an empty texture, which the cache stores when it has no
    // renderer.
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
    if (fillEffect) out["effect"] = std::string(fillEffectName(fillEffect->kind));
}

}  // namespace engine
