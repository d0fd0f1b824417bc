// A CPU image: width by height pixels of four bytes, rows pitch bytes apart. Decoded files,
// canvases and filter results live here before any texture is made of them. The bytes of a
// pixel are in `layout` order (RGBA for decoded files; a canvas may keep the output's own
// order so its uploads need no conversion). A bitmap owns its pixels; it moves cheaply and
// copies only when asked to (copy()).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Byte order of a 32-bit pixel in memory.
enum class PixelLayout { Rgba, Bgra };

class Bitmap {
  public:
    Bitmap() = default;
    // Transparent black; an empty bitmap when either side is not positive.
    Bitmap(int width, int height, PixelLayout layout = PixelLayout::Rgba);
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

  private:
    int m_width = 0, m_height = 0;
    PixelLayout m_layout = PixelLayout::Rgba;
    std::vector<uint8_t> m_pixels;
};

}  // namespace engine
