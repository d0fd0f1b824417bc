// A CPU image: width by height pixels of four bytes, rows pitch bytes apart. Decoded files,
// canvases and filter results live here before any texture is made of them. The bytes of a
// pixel are in `layout` order (RGBA for decoded files; a canvas may keep the output's own
// order so its uploads need no conversion). A bitmap owns its pixels; it moves cheaply and
// copies only when asked to (copy()). Its storage can be handed on (takeStorage) and adopted
// again, so a buffer pool recycles the memory of big bitmaps instead of asking the system anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/geometry.hpp"

namespace engine {

// Byte order of a 32-bit pixel in memory.
enum class PixelLayout { Rgba, Bgra };

class Bitmap {
  public:
    Bitmap() = default;
    // Transparent black; an empty bitmap when either side is not positive.
    Bitmap(int width, int height, PixelLayout layout = PixelLayout::Rgba);
    // The same, made in `storage` (its old bytes overwritten): no allocation when its capacity
    // is enough.
    Bitmap(int width, int height, PixelLayout layout, std::vector<uint8_t>&& storage);
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    Bitmap copy() const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    int pitch() const { return m_width * 4; }
    PixelLayout layout() const { return m_layout; }
    bool empty() const { return m_pixels.empty(); }
    uint8_t* pixels() { return m_pixels.data(); }
    const uint8_t* pixels() const { return m_pixels.data(); }
    uint8_t* row(int y) { return m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch()); }
    const uint8_t* row(int y) const {
        return m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch());
    }

    // False when every pixel is fully opaque, so a texture of it may be drawn unblended.
    bool hasAlpha() const;

    // Leaves the bitmap empty and gives its memory away, capacity and all.
    std::vector<uint8_t> takeStorage();

  private:
    int m_width = 0, m_height = 0;
    PixelLayout m_layout = PixelLayout::Rgba;
    std::vector<uint8_t> m_pixels;
};

// The part `part` (in src's pixels) of src, scaled to width by height with bilinear filtering,
// in src's layout; a plain copy when nothing changes size. Empty when src or the size is.
Bitmap scaledBitmap(const Bitmap& src, Rect part, int width, int height);

// The pixel at (x, y) of src's pixel space (pixel i covers i to i + 1), filtered bilinearly
// between the four nearest pixels and clamped at the edges; bytes in src's layout. src must
// not be empty.
void sampleBilinear(const Bitmap& src, double x, double y, uint8_t out[4]);

// The same pixels in the other layout (red and blue swapped) when the layouts differ.
Bitmap convertedBitmap(const Bitmap& src, PixelLayout layout);

}  // namespace engine
