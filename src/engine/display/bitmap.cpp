#include "engine/display/bitmap.hpp"

namespace engine {

Bitmap::Bitmap(int width, int height, PixelLayout layout) : m_layout(layout) {
    if (width <= 0 || height <= 0) return;
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
}

Bitmap Bitmap::copy() const {
    Bitmap out;
    out.m_width = m_width;
    out.m_height = m_height;
    out.m_layout = m_layout;
    out.m_pixels = m_pixels;
    return out;
}

bool Bitmap::hasAlpha() const {
    // Alpha is the fourth byte in both layouts.
    for (size_t i = 3; i < m_pixels.size(); i += 4)
        if (m_pixels[i] != 255) return true;
    return false;
}

}  // namespace engine
