/*
 * Recolours, wipes or warps a bitmap on the CPU and tints one in place. applyFillEffect() picks
 * the routine by the effect's kind: colour effects and the wipe are done here, while the
 * distortions go to the warps functions. Colour arithmetic is in fixed point with rounding, and
 * the layout decides which byte is red. The caller of the four-argument form provides the output
 * bitmap; the other form allocates it.
 */
#include "engine/display/fill_effect.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/display/fill_effect_warps.hpp"

namespace engine {

namespace {

// Where red and blue sit in a pixel of the layout; green and alpha are 1 and 3 in both.
int redIndex(PixelLayout layout) {
    return layout == PixelLayout::Rgba ? 0 : 2;
}

uint8_t clampByte(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

void grayscale(const Bitmap& src, Bitmap& out) {
    // Luma weights 0.299, 0.587 and 0.114 in sixteenths of a sixteenth of a bit: they add up to
    // exactly 65536, so white stays white.
    const int ri = redIndex(src.layout()), bi = 2 - ri;
    const uint8_t* s = src.pixels();
    uint8_t* p = out.pixels();
    // The pixels are walked as one run, which needs rows that follow each other without gaps.
    size_t n = static_cast<size_t>(src.width()) * static_cast<size_t>(src.height());
    for (size_t i = 0; i < n; ++i, p += 4, s += 4) {
        // Adding 32768, half of 65536, makes the shift round to nearest. Pure red of 255 gives
        // 4996725 + 32768, which shifts down to 76.
        auto y = static_cast<uint8_t>((19595u * s[ri] + 38470u * s[1] + 7471u * s[bi] + 32768u) >> 16);
        p[0] = p[1] = p[2] = y;
        p[3] = s[3];
    }
}

void sepia(const Bitmap& src, Bitmap& out, double intensity) {
    // The usual sepia matrix, blended with the identity by the intensity, in 1024ths.
    static const double kSepia[3][3] = {{0.393, 0.769, 0.189}, {0.349, 0.686, 0.168}, {0.272, 0.534, 0.131}};
    double t = std::clamp(intensity, 0.0, 1.0);
    int m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = static_cast<int>(std::lround(1024 * ((1 - t) * (r == c ? 1 : 0) + t * kSepia[r][c])));
    const int ri = redIndex(src.layout()), bi = 2 - ri;
    const uint8_t* s = src.pixels();
    uint8_t* p = out.pixels();
    size_t n = static_cast<size_t>(src.width()) * static_cast<size_t>(src.height());
    for (size_t i = 0; i < n; ++i, p += 4, s += 4) {
        int r = s[ri], g = s[1], b = s[bi];
        // The clamp is needed because rows can add up to more than 1024. At full intensity the red
        // row is 402 + 787 + 194 = 1383, so white comes to 344 and is cut to 255.
        p[ri] = clampByte((m[0][0] * r + m[0][1] * g + m[0][2] * b + 512) >> 10);
        p[1] = clampByte((m[1][0] * r + m[1][1] * g + m[1][2] * b + 512) >> 10);
        p[bi] = clampByte((m[2][0] * r + m[2][1] * g + m[2][2] * b + 512) >> 10);
        p[3] = s[3];
    }
}

void invert(const Bitmap& src, Bitmap& out) {
    // 255 - v is v XOR 255 for a byte: one XOR of the colour bytes of each word, a loop the
    // compiler widens.
    const uint8_t* s = src.pixels();
    uint8_t* p = out.pixels();
    size_t n = static_cast<size_t>(src.width()) * static_cast<size_t>(src.height());
    uint32_t colour;
    // The zero in the fourth place leaves alpha alone. Building the word from bytes in memory
    // order makes it right for either byte order of the machine, and for both layouts. The memcpy
    // calls avoid alignment and aliasing trouble.
    const uint8_t mask[4] = {255, 255, 255, 0};
    std::memcpy(&colour, mask, 4);
    for (size_t i = 0; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, s + i * 4, 4);
        v ^= colour;
        std::memcpy(p + i * 4, &v, 4);
    }
}

void linearWipe(Bitmap& out, const FillEffect& e) {
    // t runs from 0 where the direction starts to 1 where it ends, across the whole picture;
    // pixels the wipe has passed (t below the edge) are gone, the ramp after the edge is
    // smoothness wide. The edge moves so that progress 0 shows everything and 1 nothing.
    double len = std::hypot(e.direction.x, e.direction.y);
    // A direction of zero length wipes from left to right.
    double dx = len > 0 ? e.direction.x / len : 1, dy = len > 0 ? e.direction.y / len : 0;
    // The least and greatest values the direction reaches over the corners of the unit square. For
    // (1, 0) they are 0 and 1; for (-1, 0) they are -1 and 0, which puts t = 0 at the right side.
    double lo = std::min(0.0, dx) + std::min(0.0, dy), hi = std::max(0.0, dx) + std::max(0.0, dy);
    double span = hi - lo > 1e-9 ? hi - lo : 1;
    double s = std::max(0.0, e.smoothness), p = std::clamp(e.progress, 0.0, 1.0);
    // With smoothness 0.5, progress 0 puts the edge at -0.5, so the ramp ends before the picture
    // starts. Progress 0.5 puts it at 0.25, with the ramp up to 0.75, and progress 1 puts it at 1.
    double edge = p * (1 + s) - s;
    int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        uint8_t* row = out.row(y);
        double v = (y + 0.5) / h;
        for (int x = 0; x < w; ++x) {
            double t = (((x + 0.5) / w) * dx + v * dy - lo) / span;
            // Without smoothness the cut is hard, which also avoids dividing by zero.
            double keep = s > 0 ? std::clamp((t - edge) / s, 0.0, 1.0) : (t >= edge ? 1.0 : 0.0);
            // Full progress leaves nothing, even where rounding would put t right on the edge.
            if (p >= 1) keep = 0;
            // Scales the alpha already there, so transparent parts of the picture stay
            // transparent; the colour bytes are not touched.
            row[x * 4 + 3] = static_cast<uint8_t>(std::lround(row[x * 4 + 3] * keep));
        }
    }
}

}  // namespace

// Compares exactly, with no tolerance. A field left out here would make effects that differ in it
// count as equal.
bool FillEffect::operator==(const FillEffect& o) const {
    return kind == o.kind && intensity == o.intensity && numTiles == o.numTiles && numPixels == o.numPixels &&
           angle == o.angle && scale == o.scale && direction.x == o.direction.x &&
           direction.y == o.direction.y && smoothness == o.smoothness && progress == o.progress &&
           seed == o.seed;
}

std::string_view fillEffectName(FillEffect::Kind kind) {
    switch (kind) {
        case FillEffect::Kind::Grayscale:
            return "grayscale";
        case FillEffect::Kind::Sepia:
            return "sepia";
        case FillEffect::Kind::Invert:
            return "invert";
        case FillEffect::Kind::Swirl:
            return "swirl";
        case FillEffect::Kind::Bulge:
            return "bulge";
        case FillEffect::Kind::Crystallize:
            return "crystallize";
        case FillEffect::Kind::OpTile:
            return "opTile";
        case FillEffect::Kind::FrostedGlass:
            return "frostedGlass";
        case FillEffect::Kind::LinearWipe:
            return "linearWipe";
    }
    // Reached for a value outside the enumeration.
    return "unknown";
}

Bitmap applyFillEffect(const Bitmap& src, const FillEffect& effect, double pixelsPerUnit) {
    if (src.empty()) return {};
    Bitmap out(src.width(), src.height(), src.layout());
    applyFillEffect(src, effect, pixelsPerUnit, out);
    return out;
}

// out must already have the size and layout of src: the loops here take their pixel count and red
// position from src and write to out without checking. An empty src leaves out as it was.
void applyFillEffect(const Bitmap& src, const FillEffect& effect, double pixelsPerUnit, Bitmap& out) {
    if (src.empty()) return;
    switch (effect.kind) {
        case FillEffect::Kind::Swirl:
            return warps::swirl(src, effect.intensity, out);
        case FillEffect::Kind::Bulge:
            return warps::bulge(src, effect.intensity, out);
        case FillEffect::Kind::Crystallize:
            return warps::crystallize(src, effect.numTiles, effect.seed, out);
        case FillEffect::Kind::OpTile:
            // numPixels counts content units and is turned into bitmap pixels: 8 at 2 pixels per
            // unit is 16. A scale of zero or less counts as 1.
            return warps::opTile(src, effect.numPixels * (pixelsPerUnit > 0 ? pixelsPerUnit : 1),
                                 effect.angle, effect.scale, out);
        case FillEffect::Kind::FrostedGlass:
            return warps::frostedGlass(src, effect.seed, out);
        case FillEffect::Kind::Grayscale:
            return grayscale(src, out);
        case FillEffect::Kind::Sepia:
            return sepia(src, out, effect.intensity);
        case FillEffect::Kind::Invert:
            return invert(src, out);
        case FillEffect::Kind::LinearWipe:
            // linearWipe() changes alpha in place, so the picture has to be copied first. Copying
            // whole pitches in one go relies on both bitmaps having the same pitch.
            std::memcpy(out.pixels(), src.pixels(),
                        static_cast<size_t>(src.pitch()) * static_cast<size_t>(src.height()));
            return linearWipe(out, effect);
    }
}

void multiplyTint(Bitmap& bitmap, Color tint) {
    // Factors in 256ths: a factor of 1 keeps a channel exactly.
    auto factor = [](float f) { return static_cast<uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 256)); };
    const int ri = redIndex(bitmap.layout()), bi = 2 - ri;
    uint32_t f[4];
    // Factors are stored by byte position, so the loop below need not know the layout.
    f[ri] = factor(tint.r);
    f[1] = factor(tint.g);
    f[bi] = factor(tint.b);
    f[3] = factor(tint.a);
    // An opaque white tint would change no byte, so the pass is skipped.
    if (f[0] == 256 && f[1] == 256 && f[2] == 256 && f[3] == 256) return;
    uint8_t* p = bitmap.pixels();
    size_t n = static_cast<size_t>(bitmap.width()) * static_cast<size_t>(bitmap.height()) * 4;
    for (size_t i = 0; i < n; i += 4) {
        p[i] = static_cast<uint8_t>((p[i] * f[0] + 128) >> 8);
        p[i + 1] = static_cast<uint8_t>((p[i + 1] * f[1] + 128) >> 8);
        p[i + 2] = static_cast<uint8_t>((p[i + 2] * f[2] + 128) >> 8);
        p[i + 3] = static_cast<uint8_t>((p[i + 3] * f[3] + 128) >> 8);
    }
}

}  // namespace engine
