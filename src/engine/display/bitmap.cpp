/*
 * Owns four-byte pixels in one buffer and resamples or converts them into new bitmaps, leaving the
 * source untouched. Both samplers use the same bilinear arithmetic: pixel centres lie at half
 * coordinates, and weights are whole numbers out of 256.
 */
#include "engine/display/bitmap.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

Bitmap::Bitmap(int width, int height, PixelLayout layout) : m_layout(layout) {
    if (width <= 0 || height <= 0) return;
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
}

// Takes over a used buffer to save an allocation: assign zeroes the pixels and reallocates only
// when the capacity is too small.
Bitmap::Bitmap(int width, int height, PixelLayout layout, std::vector<uint8_t>&& storage)
    : m_layout(layout), m_pixels(std::move(storage)) {
    if (width <= 0 || height <= 0) {
        m_pixels.clear();
        return;
    }
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
}

std::vector<uint8_t> Bitmap::takeStorage() {
    // Sizes drop to zero so that the bitmap does not claim pixels it has given away.
    m_width = m_height = 0;
    return std::move(m_pixels);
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
    // Alpha is the fourth byte in both layouts: the pixels ANDed together in blocks (a loop the
    // compiler widens) keep 255 in that byte only when every pixel has it.
    const size_t n = m_pixels.size() / 4;
    const uint8_t* p = m_pixels.data();
    constexpr size_t kBlock = 1024;
    // Working in blocks lets a transparent pixel end the scan early. A bitmap without pixels
    // reports no alpha.
    for (size_t at = 0; at < n; at += kBlock) {
        const size_t end = std::min(n, at + kBlock);
        uint32_t all = ~0u;
        for (size_t i = at; i < end; ++i) {
            uint32_t v;
            std::memcpy(&v, p + i * 4, 4);
            all &= v;
        }
        // Copying back to bytes finds alpha at index 3 on either byte order. Alphas of 255 and 254
        // AND to 254, so one such pixel is enough.
        uint8_t bytes[4];
        std::memcpy(bytes, &all, 4);
        if (bytes[3] != 255) return true;
    }
    return false;
}

Bitmap scaledBitmap(const Bitmap& src, Rect part, int width, int height) {
    if (src.empty() || width <= 0 || height <= 0) return {};
    if (part.x == 0 && part.y == 0 && part.width == src.width() && part.height == src.height() &&
        width == src.width() && height == src.height())
        return src.copy();
    Bitmap out(width, height, src.layout());
    const double sx = part.width / width, sy = part.height / height;
    const int maxX = src.width() - 1, maxY = src.height() - 1;
    for (int y = 0; y < height; ++y) {
        // Maps the centre of an output pixel to the source. Halving 4 rows to 2 gives sy = 2, so
        // row 0 lands at 0.5 and blends source rows 0 and 1 equally. The clamp keeps edge samples
        // inside the bitmap.
        double fy = std::clamp(part.y + (y + 0.5) * sy - 0.5, 0.0, static_cast<double>(maxY));
        int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, maxY);
        auto wy = static_cast<uint32_t>((fy - y0) * 256);
        const uint8_t *top = src.row(y0), *bottom = src.row(y1);
        uint8_t* to = out.row(y);
        for (int x = 0; x < width; ++x) {
            double fx = std::clamp(part.x + (x + 0.5) * sx - 0.5, 0.0, static_cast<double>(maxX));
            int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, maxX);
            auto wx = static_cast<uint32_t>((fx - x0) * 256);
            for (int c = 0; c < 4; ++c) {
                uint32_t upper = top[x0 * 4 + c] * (256 - wx) + top[x1 * 4 + c] * wx;
                uint32_t lower = bottom[x0 * 4 + c] * (256 - wx) + bottom[x1 * 4 + c] * wx;
                // The two weight pairs multiply to a total of 65536, so the shift by 16 undoes
                // them and 32768 rounds to nearest. The largest sum, 255 * 65536 + 32768, fits 32
                // bits and still yields 255.
                to[x * 4 + c] = static_cast<uint8_t>((upper * (256 - wy) + lower * wy + 32768) >> 16);
            }
        }
    }
    return out;
}

// Needs at least one pixel in src, or the clamp's upper bound falls below its lower one. At x =
// 0.5 the result is column 0 unblended; x = 1.0 mixes columns 0 and 1 equally.
void sampleBilinear(const Bitmap& src, double x, double y, uint8_t out[4]) {
    const int maxX = src.width() - 1, maxY = src.height() - 1;
    double fx = std::clamp(x - 0.5, 0.0, static_cast<double>(maxX));
    double fy = std::clamp(y - 0.5, 0.0, static_cast<double>(maxY));
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    int x1 = std::min(x0 + 1, maxX), y1 = std::min(y0 + 1, maxY);
    auto wx = static_cast<uint32_t>((fx - x0) * 256), wy = static_cast<uint32_t>((fy - y0) * 256);
    const uint8_t *top = src.row(y0), *bottom = src.row(y1);
    for (int c = 0; c < 4; ++c) {
        uint32_t upper = top[x0 * 4 + c] * (256 - wx) + top[x1 * 4 + c] * wx;
        uint32_t lower = bottom[x0 * 4 + c] * (256 - wx) + bottom[x1 * 4 + c] * wx;
        out[c] = static_cast<uint8_t>((upper * (256 - wy) + lower * wy + 32768) >> 16);
    }
}

Bitmap convertedBitmap(const Bitmap& src, PixelLayout layout) {
    if (src.layout() == layout) return src.copy();
    Bitmap out(src.width(), src.height(), layout);
    const uint8_t* from = src.pixels();
    uint8_t* to = out.pixels();
    size_t n = static_cast<size_t>(src.width()) * static_cast<size_t>(src.height()) * 4;
    // The layouts differ only in which of bytes 0 and 2 comes first, so the same swap serves both
    // directions.
    for (size_t i = 0; i < n; i += 4) {
        to[i] = from[i + 2];
        to[i + 1] = from[i + 1];
        to[i + 2] = from[i];
        to[i + 3] = from[i + 3];
    }
    return out;
}

}  // namespace engine
