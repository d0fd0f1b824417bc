/*
 * Composites images into a CPU pixel buffer and sends the changed area to a texture when drawn. A
 * stamp is mapped from canvas space to pixels, then goes one of three ways: a row-wise erase from
 * prepared tables, a whole-pixel copy or blend, or an inverse-mapped bilinear pass. Each way clips
 * to the buffer, keeps the opacity flag true and widens one dirty rectangle. Drawing uploads that
 * rectangle and resets it, so new code that writes pixels must maintain both as well.
 */
#include "engine/display/canvas_object.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/display/display_tree.hpp"
#include "engine/display/draw_context.hpp"
#include "engine/display/image_object.hpp"

namespace engine {

namespace {

constexpr int kMaxSide = 1 << 14;

int pixelSide(double units, double scale) {
    // The small subtraction keeps floating-point noise from adding a pixel: 100 units at 1.1 give
    // 110.00000000000001, which a bare ceil would turn into 111. A size of zero still gives one
    // pixel.
    double p = std::ceil(units * scale - 1e-6);
    return std::isfinite(p) ? std::clamp(static_cast<int>(p), 1, kMaxSide) : 1;
}

// x * y / 255, rounded, exactly, for bytes.
inline uint8_t mul255(uint32_t x, uint32_t y) {
    // The shifts replace a division by 255: 200 x 100 gives t = 20128, then (20128 + 78) >> 8 =
    // 78, where 20000 / 255 is 78.4. The largest sum, for 255 x 255, is 65407, so the same steps
    // fit the 16-bit lanes of keepShare.
    uint32_t t = x * y + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// Source over destination, straight alpha: s in the destination's byte order, sa its alpha
// after the stamp's own.
inline void over(uint8_t* d, const uint8_t* s, uint32_t sa) {
    if (sa == 0) return;
    if (sa == 255) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
        return;
    }
    uint32_t dw = d[3] * (255 - sa);  // what shows of the destination, times 255
    // Not zero here, as sa is at least 1. Source 200 at sa 128 over an opaque 100: dw = 32385,
    // total = 65025, colour = 150, alpha = 255. Over a clear destination dw is 0 and the source
    // colour comes through unchanged.
    uint32_t total = sa * 255 + dw;
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<uint8_t>((s[c] * sa * 255 + d[c] * dw + total / 2) / total);
    d[3] = static_cast<uint8_t>((total + 127) / 255);
}

inline void erase(uint8_t* d, uint32_t sa) {
    uint32_t keep = 255 - sa;
    for (int c = 0; c < 4; ++c) d[c] = mul255(d[c], keep);
}

// d[i] = d[i] x k[i] / 255 for n bytes: the erase's inner loop, sixteen bytes at a time where
// the processor has SSE2 (every x86-64 does), as the compiler does not widen it by itself at -O2.
void keepShare(uint8_t* __restrict d, const uint8_t* __restrict k, size_t n) {
    // Carries over from the wide loop to the scalar tail. Both must round alike, or a pixel's
    // result would depend on its place in the row.
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    for (; i + 16 <= n; i += 16) {
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i kv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + i));
        __m128i lo =
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(kv, zero)), half);
        __m128i hi =
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(kv, zero)), half);
        // The two shifts of mul255 on eight lanes at once. They must be logical ones, as sums
        // above 32767 would count as negative in an arithmetic shift. Results are at most 255, so
        // the pack saturates nothing.
        lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) d[i] = mul255(d[i], k[i]);
}

bool isPlainTranslation(const Affine& m) {
    constexpr double e = 1e-9;
    return std::abs(m.a - 1) < e && std::abs(m.d - 1) < e && std::abs(m.b) < e && std::abs(m.c) < e;
}

bool isFinite(const Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

}  // namespace

// A negative or non-finite side becomes 0. Scale and byte order are read once, here; a later
// change of content scale leaves this canvas's pixels as they are.
CanvasObject::CanvasObject(DisplayTree& tree, double w, double h) : DisplayObject(tree) {
    width = std::isfinite(w) ? std::max(w, 0.0) : 0;
    height = std::isfinite(h) ? std::max(h, 0.0) : 0;
    m_pixelsPerUnit = tree.contentScale() > 0 ? tree.contentScale() : 1;
    PixelLayout layout = tree.renderer() ? tree.renderer()->outputLayout() : PixelLayout::Rgba;
    // A cover is made anew on every restart: the last one's buffer serves, already touched.
    m_pixels =
        tree.bitmapPool().take(pixelSide(width, m_pixelsPerUnit), pixelSide(height, m_pixelsPerUnit), layout);
}

CanvasObject::~CanvasObject() {
    tree().bitmapPool().give(std::move(m_pixels));
}

// The right-hand factor applies first: the origin moves to the top-left corner, then units become
// pixels. A width of 100.3 at scale 2 has 201 pixels, so sx is about 2.004 and x = 0 lands at
// 100.5.
Affine CanvasObject::canvasSpaceToPixels() const {
    // The texture is stretched over the content box when drawn, so its pixels per unit are
    // these, a hair off the content scale when the size was rounded up.
    double sx = width > 0 ? m_pixels.width() / width : m_pixelsPerUnit;
    double sy = height > 0 ? m_pixels.height() / height : m_pixelsPerUnit;
    return Affine::scale(sx, sy) * Affine::translate(width / 2, height / 2);
}

// Takes half-open bounds and clips them first, so draw can point straight at the stored corner.
// One rectangle covers old and new: 0..10 joined with 20..30 on both axes becomes 30 by 30,
// untouched middle included.
void CanvasObject::markDirty(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, m_pixels.width()), y1 = std::min(y1, m_pixels.height());
    if (x1 <= x0 || y1 <= y0) return;
    if (m_dirty) {
        x0 = std::min(x0, m_dirty->x), y0 = std::min(y0, m_dirty->y);
        x1 = std::max(x1, m_dirty->x + m_dirty->width), y1 = std::max(y1, m_dirty->y + m_dirty->height);
    }
    m_dirty = IntRect{x0, y0, x1 - x0, y1 - y0};
}

void CanvasObject::clear() {
    std::memset(m_pixels.pixels(), 0,
                static_cast<size_t>(m_pixels.pitch()) * static_cast<size_t>(m_pixels.height()));
    m_opaque = false;
    markDirty(0, 0, m_pixels.width(), m_pixels.height());
}

std::array<uint8_t, 4> CanvasObject::pixelAt(int px, int py) const {
    if (px < 0 || py < 0 || px >= m_pixels.width() || py >= m_pixels.height()) return {0, 0, 0, 0};
    const uint8_t* p = m_pixels.row(py) + px * 4;
    if (m_pixels.layout() == PixelLayout::Bgra) return {p[2], p[1], p[0], p[3]};
    return {p[0], p[1], p[2], p[3]};
}

bool CanvasObject::stampImage(const std::string& file, BaseDir base, double atX, double atY,
                              BlendMode blend) {
    if (blend != BlendMode::Normal && blend != BlendMode::Erase) {
        tree().log().warning("display", "a canvas stamps with the normal and erase blends only: " + file);
        return false;
    }
    const StampCache::Stamp* stamp = tree().stamps().get(file, base, m_pixelsPerUnit, m_pixels.layout());
    if (!stamp) return false;  // the cache said why, once
    Point centre = canvasSpaceToPixels().apply({atX, atY});
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return false;
    // The corner is rounded, not the centre, so a stamp of odd size lands on whole pixels too: 5
    // pixels wide about 10 starts at round(7.5) = 8.
    double left = std::round(centre.x - stamp->pixels.width() / 2.0);
    double top = std::round(centre.y - stamp->pixels.height() / 2.0);
    if (std::abs(left) > kMaxSide * 2 || std::abs(top) > kMaxSide * 2) return true;  // far off the canvas
    if (blend == BlendMode::Erase)
        eraseStamp(*stamp, static_cast<int>(left), static_cast<int>(top));
    else
        blitNormal(stamp->pixels, static_cast<int>(left), static_cast<int>(top), 1.0);
    return true;
}

// Each prepared row is split at first, clearFrom, clearTo and last: the outer two parts are scaled
// by the keep bytes, the middle is zeroed outright, and pixels outside first..last are left alone.
void CanvasObject::eraseStamp(const StampCache::Stamp& stamp, int left, int top) {
    const int sw = stamp.pixels.width(), sh = stamp.pixels.height();
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(left + sw, m_pixels.width()), y1 = std::min(top + sh, m_pixels.height());
    if (x1 <= x0 || y1 <= y0) return;
    for (int row = y0; row < y1; ++row) {
        const StampCache::Stamp::Row& r = stamp.rows[static_cast<size_t>(row - top)];
        uint8_t* d = m_pixels.row(row) + static_cast<ptrdiff_t>(left) * 4;
        const uint8_t* k =
            stamp.keep.data() + static_cast<size_t>(row - top) * static_cast<size_t>(stamp.pixels.pitch());
        // Stamp pixels [from, to) of this row, cut to the canvas.
        auto part = [&](int from, int to, bool clears) {
            // Turns the canvas clip into stamp columns: with left = -3 the lowest is 3, which
            // falls on canvas column 0. An empty part must end here, before the unsigned sizes
            // below could wrap.
            from = std::max(from, x0 - left), to = std::min(to, x1 - left);
            if (to <= from) return;
            size_t at = static_cast<size_t>(from) * 4, n = static_cast<size_t>(to - from) * 4;
            if (clears)
                std::memset(d + at, 0, n);
            else
                keepShare(d + at, k + at, n);
        };
        part(r.first, r.clearFrom, false);
        part(r.clearFrom, r.clearTo, true);
        part(r.clearTo, r.last, false);
    }
    if (stamp.erasesAnything) m_opaque = false;
    markDirty(x0, y0, x1, y1);
}

void CanvasObject::blitNormal(const Bitmap& src, int left, int top, double strength) {
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(left + src.width(), m_pixels.width()),
              y1 = std::min(top + src.height(), m_pixels.height());
    if (x1 <= x0 || y1 <= y0) return;
    const bool swap = src.layout() != m_pixels.layout();
    // A scale of 256, not 255, makes full strength exact: alpha 255 gives (255 * 256 + 128) >> 8 =
    // 255. At strength 0.5 the factor is 128 and an alpha of 200 becomes 100.
    const auto a256 = static_cast<uint32_t>(std::lround(std::clamp(strength, 0.0, 1.0) * 256));
    // An opaque layer at full strength (a cover's picture or pattern) covers what is there.
    const bool covers = a256 == 256 && !src.hasAlpha();
    for (int row = y0; row < y1; ++row) {
        uint8_t* d = m_pixels.row(row) + x0 * 4;
        const uint8_t* s = src.row(row - top) + (x0 - left) * 4;
        if (covers && !swap) {
            std::memcpy(d, s, static_cast<size_t>(x1 - x0) * 4);
            continue;
        }
        if (covers) {
            for (int col = x0; col < x1; ++col, d += 4, s += 4)
                d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = 255;
            continue;
        }
        for (int col = x0; col < x1; ++col, d += 4, s += 4) {
            uint8_t px[4] = {s[swap ? 2 : 0], s[1], s[swap ? 0 : 2], s[3]};
            over(d, px, (s[3] * a256 + 128) >> 8);
        }
    }
    // An opaque layer over the whole canvas leaves nothing to look at.
    if (covers && x0 == 0 && y0 == 0 && x1 == m_pixels.width() && y1 == m_pixels.height())
        m_opaque = true;
    else if (!m_opaque)
        m_opaque = !m_pixels.hasAlpha();
    markDirty(x0, y0, x1, y1);
}

void CanvasObject::blitTransformed(const Bitmap& src, const Affine& map, double strength, BlendMode blend) {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    const double sw = src.width(), sh = src.height();
    for (Point c : {Point{0, 0}, Point{sw, 0}, Point{0, sh}, Point{sw, sh}}) {
        Point q = map.apply(c);
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    }
    const int x0 = static_cast<int>(std::max(std::floor(minX), 0.0));
    const int y0 = static_cast<int>(std::max(std::floor(minY), 0.0));
    const int x1 = static_cast<int>(std::min(std::ceil(maxX), static_cast<double>(m_pixels.width())));
    const int y1 = static_cast<int>(std::min(std::ceil(maxY), static_cast<double>(m_pixels.height())));
    if (x1 <= x0 || y1 <= y0) return;
    const Affine back = map.inverse();
    const bool swap = src.layout() != m_pixels.layout();
    const auto a256 = static_cast<uint32_t>(std::lround(std::clamp(strength, 0.0, 1.0) * 256));
    for (int row = y0; row < y1; ++row) {
        uint8_t* d = m_pixels.row(row) + x0 * 4;
        for (int col = x0; col < x1; ++col, d += 4) {
            // Works back from canvas pixel centres, so an enlarged stamp leaves no holes: at
            // twofold size from 0, column 3 reads source position 1.75. A centre outside the
            // source is skipped, not clamped, which leaves the edges hard.
            Point s = back.apply({col + 0.5, row + 0.5});
            if (s.x < 0 || s.y < 0 || s.x >= sw || s.y >= sh) continue;
            uint8_t px[4];
            sampleBilinear(src, s.x, s.y, px);
            if (swap) std::swap(px[0], px[2]);
            uint32_t sa = (px[3] * a256 + 128) >> 8;
            if (blend == BlendMode::Erase)
                erase(d, sa);
            else
                over(d, px, sa);
        }
    }
    // An erase drops the flag without a scan, which at worst costs blending. A normal stamp cannot
    // lower an alpha of 255, so only a canvas not yet opaque is scanned again.
    if (blend == BlendMode::Erase)
        m_opaque = false;
    else if (!m_opaque)
        m_opaque = !m_pixels.hasAlpha();
    markDirty(x0, y0, x1, y1);
}

bool CanvasObject::canStamp(const DisplayObject& object, BlendMode blend) const {
    if (blend != BlendMode::Normal && blend != BlendMode::Erase) {
        tree().log().warning("display", "a canvas stamps with the normal and erase blends only");
        return false;
    }
    if (dynamic_cast<const ImageObject*>(&object)) return true;
    // The name is tested too, so a container of another kind is refused. Hidden children are
    // checked like shown ones: an unsupported child refuses the whole group even when invisible.
    if (object.isContainer() && object.kindName() == "group") {
        for (size_t i = 0, n = object.childCount(); i < n; ++i)
            if (!canStamp(*object.childAt(i), blend)) return false;
        return true;
    }
    tree().log().warning("display", "a canvas cannot stamp a " + std::string(object.kindName()));
    return false;
}

bool CanvasObject::stamp(DisplayObject& object, BlendMode blend) {
    // The whole subtree is checked before the first pixel is written; checking during the walk
    // could leave a refused group half stamped.
    if (!canStamp(object, blend)) return false;
    stampTree(object, canvasSpaceToPixels(), 1.0, blend);
    return true;
}

void CanvasObject::stampTree(DisplayObject& object, const Affine& toCanvas, double strength,
                             BlendMode blend) {
    // Written as !(alpha > 0) so that a NaN alpha is left out too.
    if (!object.isVisible || !(object.alpha > 0)) return;
    // Alphas multiply down to each image rather than applying to the group as one picture: 0.5
    // inside 0.5 gives 0.25, and overlapping images in a half-clear group show through each other.
    double a = strength * std::min(object.alpha, 1.0);
    Affine t = toCanvas * object.localTransform();
    if (auto* image = dynamic_cast<ImageObject*>(&object)) return stampImageObject(*image, t, a, blend);
    for (size_t i = 0, n = object.childCount(); i < n; ++i) stampTree(*object.childAt(i), t, a, blend);
}

void CanvasObject::stampImageObject(ImageObject& image, const Affine& toCanvas, double strength,
                                    BlendMode blend) {
    const Bitmap* pixels = image.rasterise(m_pixelsPerUnit);
    if (!pixels || image.width <= 0 || image.height <= 0) return;  // nothing to show, said where found
    if (image.blend == BlendMode::Erase) blend = BlendMode::Erase;
    // Maps bitmap pixels to canvas pixels: an image 50 units wide rasterised to 100 pixels scales
    // by 0.5, and a canvas at 2 pixels per unit brings that back to 1, the unscaled case tested
    // below.
    Affine map = toCanvas * Affine::scale(image.width / pixels->width(), image.height / pixels->height());
    if (!isFinite(map)) return;
    if (isPlainTranslation(map) && blend == BlendMode::Normal && std::abs(map.tx) < kMaxSide * 2 &&
        std::abs(map.ty) < kMaxSide * 2) {
        blitNormal(*pixels, static_cast<int>(std::round(map.tx)), static_cast<int>(std::round(map.ty)),
                   strength);
        return;
    }
    if (isPlainTranslation(map)) {
        // Whole pixels for an unscaled erase too, so it matches a brush file stamped there.
        map.tx = std::round(map.tx), map.ty = std::round(map.ty);
    }
    blitTransformed(*pixels, map, strength, blend);
}

void CanvasObject::draw(DrawContext& dc, const Affine& world, double opacity) {
    RenderBackend& renderer = dc.backend();
    if (!m_texture) {
        if (m_textureTried) return;
        m_textureTried = true;
        m_texture = renderer.createStreamingTexture(m_pixels.width(), m_pixels.height(), m_pixels.layout());
        if (!m_texture) return;  // the backend said why
        markDirty(0, 0, m_pixels.width(), m_pixels.height());
    }
    if (m_dirty) {
        renderer.updateTexture(m_texture, *m_dirty, m_pixels.row(m_dirty->y) + m_dirty->x * 4,
                               m_pixels.pitch());
        ++m_uploads;
        m_dirty.reset();
    }
    // An unset m_opaqueSent differs from either value, so the first draw that gets here reports
    // the state; after that the renderer hears only of changes.
    if (m_opaqueSent != m_opaque) {
        renderer.setTextureOpaque(m_texture, m_opaque);
        m_opaqueSent = m_opaque;
    }
    Rect whole{0, 0, static_cast<double>(m_pixels.width()), static_cast<double>(m_pixels.height())};
    dc.textureBox(world, localBounds(), m_texture, whole, withAlpha(fill, opacity), BlendMode::Normal);
}

}  // namespace engine
