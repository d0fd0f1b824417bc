#include "reference/pixel_loops.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace reference_loops {

namespace {

// x / 255, rounded, for x up to 255 * 255.
inline uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// The same for the two 16-bit lanes of x (bits 0-15 and 16-31) at once.
inline uint32_t div255Pair(uint32_t x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

// The source pixel's colour times the tint's; its alpha is the caller's.
inline uint32_t tinted(uint32_t s, const Tint& t) {
    return div255(((s >> 16) & 0xff) * t.r) << 16 | div255(((s >> 8) & 0xff) * t.g) << 8 |
           div255((s & 0xff) * t.b);
}

// Source over: d x (1 - a) + s x a on the colour, a + d x (1 - a) on the alpha.
inline uint32_t blend(uint32_t d, uint32_t s, uint32_t a) {
    if (a == 0) return d;
    if (a == 255) return s | 0xff000000u;
    const uint32_t ia = 255 - a;
    const uint32_t rb = div255Pair((s & 0x00ff00ffu) * a + (d & 0x00ff00ffu) * ia);
    const uint32_t ga = div255Pair((((s >> 8) & 0xffu) | 0x00ff0000u) * a + ((d >> 8) & 0x00ff00ffu) * ia);
    return rb | ga << 8;
}

// d + s x a on the colour, held at 255; the alpha stays.
inline uint32_t add(uint32_t d, uint32_t s, uint32_t a) {
    if (a == 0) return d;
    uint32_t rb = (d & 0x00ff00ffu) + div255Pair((s & 0x00ff00ffu) * a);
    uint32_t g = ((d >> 8) & 0xffu) + div255(((s >> 8) & 0xffu) * a);
    const uint32_t over = rb & 0x01000100u;
    rb = (rb | (over - (over >> 8))) & 0x00ff00ffu;
    g = std::min(g, 255u);
    return (d & 0xff000000u) | rb | g << 8;
}

template <Op op, bool kTinted>
inline uint32_t apply(uint32_t d, uint32_t s, const Tint& t) {
    if constexpr (op == Op::Copy && !kTinted) return s;  // an opaque source, as it is
    const uint32_t colour = kTinted ? tinted(s, t) : s & 0x00ffffffu;
    if constexpr (op == Op::Copy) return colour | 0xff000000u;
    const uint32_t a = kTinted || t.a != 255 ? div255((s >> 24) * t.a) : s >> 24;
    if constexpr (op == Op::Blend) return blend(d, colour, a);
    return add(d, colour, a);
}

// A source pixel with its colour tinted and its own alpha, for blendSpan.
template <bool kTinted>
inline uint32_t tintedPixel(uint32_t s, const Tint& t) {
    if constexpr (!kTinted) return s;
    return (s & 0xff000000u) | tinted(s, t);
}

// Pixels sampled into a buffer this long before they are blended together.
constexpr int kGather = 64;

// The part of r inside clip.
IntRect intersect(IntRect r, IntRect clip) {
    const long long x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
    const long long x1 = std::min<long long>(static_cast<long long>(r.x) + r.width,
                                             static_cast<long long>(clip.x) + clip.width);
    const long long y1 = std::min<long long>(static_cast<long long>(r.y) + r.height,
                                             static_cast<long long>(clip.y) + clip.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

inline uint32_t* rowOf(const Target& t, int y) {
    return t.pixels + static_cast<ptrdiff_t>(y) * t.pitch;
}
inline const uint32_t* rowOf(const Source& s, int y) {
    return s.pixels + static_cast<ptrdiff_t>(y) * s.pitch;
}

// n source pixels blended over n output pixels at opacity a, as apply<Blend, false> does;
// four at a time where the processor has SSE2, skipping runs of clear source pixels.
void blendSpan(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t a) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128), full = _mm_set1_epi16(255);
    const __m128i opaque = _mm_set1_epi32(255);
    const __m128i opacity = _mm_set1_epi16(static_cast<short>(a));
    const __m128i colourWords = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alphaWords = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    auto div255x8 = [&](__m128i x) {
        x = _mm_add_epi16(x, half);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    // Two pixels of 16-bit words: the colour over the output, at each pixel's own alpha times a.
    auto two = [&](__m128i sw, __m128i dw) {
        __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sw, 0xff), 0xff);
        alpha = div255x8(_mm_mullo_epi16(alpha, opacity));
        sw = _mm_or_si128(_mm_and_si128(sw, colourWords), alphaWords);
        const __m128i keep = _mm_sub_epi16(full, alpha);
        return div255x8(_mm_add_epi16(_mm_mullo_epi16(sw, alpha), _mm_mullo_epi16(dw, keep)));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(sv, 24), zero);
        if (_mm_movemask_epi8(clear) == 0xffff) continue;  // nothing of these four shows
        if (a == 255 && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(sv, 24), opaque)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);  // these four cover the output
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = two(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        const __m128i hi = two(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    const Tint t{255, 255, 255, a};
    for (; i < n; ++i) d[i] = apply<Op::Blend, false>(d[i], s[i], t);
}

// n source pixels added to n output pixels at opacity a, as apply<Add, false> does.
void addSpan(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t a) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i opacity = _mm_set1_epi16(static_cast<short>(a));
    const __m128i colourWords = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    auto div255x8 = [&](__m128i x) {
        x = _mm_add_epi16(x, half);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    // Two pixels of 16-bit words: the colour times each pixel's own alpha times a; no alpha.
    auto two = [&](__m128i sw) {
        __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sw, 0xff), 0xff);
        alpha = div255x8(_mm_mullo_epi16(alpha, opacity));
        return _mm_and_si128(div255x8(_mm_mullo_epi16(sw, alpha)), colourWords);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(sv, 24), zero);
        if (_mm_movemask_epi8(clear) == 0xffff) continue;
        const __m128i added =
            _mm_packus_epi16(two(_mm_unpacklo_epi8(sv, zero)), two(_mm_unpackhi_epi8(sv, zero)));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_adds_epu8(dv, added));
    }
#endif
    const Tint t{255, 255, 255, a};
    for (; i < n; ++i) d[i] = apply<Op::Add, false>(d[i], s[i], t);
}

template <Op op>
inline void span(uint32_t* d, const uint32_t* s, int n, uint32_t a) {
    if constexpr (op == Op::Add)
        addSpan(d, s, n, a);
    else
        blendSpan(d, s, n, a);
}

template <Op op, bool kTinted>
void uprightRows(const Target& target, const Source& source, IntRect dst, IntRect area, const int* cols,
                 const int* rows, const Tint& tint) {
    for (int y = area.y; y < area.y + area.height; ++y) {
        uint32_t* d = rowOf(target, y) + area.x;
        const int from = rows[y - dst.y];
        if (op == Op::Copy && y > area.y && from == rows[y - 1 - dst.y]) {
            // Enlarged, a source row shows on several output rows: the one above is it already.
            std::memcpy(d, rowOf(target, y - 1) + area.x, static_cast<size_t>(area.width) * 4);
            continue;
        }
        const uint32_t* s = rowOf(source, from);
        const int* c = cols + (area.x - dst.x);
        if constexpr (op != Op::Copy) {
            // Gathered (and tinted) a few at a time, then blended or added four at a time.
            uint32_t gathered[kGather];
            for (int i = 0; i < area.width; i += kGather) {
                const int n = std::min(kGather, area.width - i);
                for (int j = 0; j < n; ++j) gathered[j] = tintedPixel<kTinted>(s[c[i + j]], tint);
                span<op>(d + i, gathered, n, tint.a);
            }
            continue;
        }
        for (int i = 0; i < area.width; ++i) d[i] = apply<op, kTinted>(d[i], s[c[i]], tint);
    }
}

// An opaque image copied nearly at its size (a background a hair larger than the screen):
// runs of neighbouring source pixels copied whole, row by row. False when the runs are too
// short to gain.
bool copyRuns(const Target& target, const Source& source, IntRect dst, IntRect area, const int* cols,
              const int* rows) {
    struct Run {
        int at, from, length;
    };
    thread_local std::vector<Run> runs;
    runs.clear();
    const int* c = cols + (area.x - dst.x);
    for (int i = 0; i < area.width; ++i) {
        if (!runs.empty() && c[i] == runs.back().from + runs.back().length)
            ++runs.back().length;
        else
            runs.push_back({i, c[i], 1});
        if (runs.size() * 8 > static_cast<size_t>(area.width)) return false;
    }
    for (int y = area.y; y < area.y + area.height; ++y) {
        uint32_t* d = rowOf(target, y) + area.x;
        const uint32_t* s = rowOf(source, rows[y - dst.y]);
        for (const Run& r : runs) std::memcpy(d + r.at, s + r.from, static_cast<size_t>(r.length) * 4);
    }
    return true;
}

template <Op op>
void upright(const Target& target, const Source& source, IntRect dst, IntRect area, const int* cols,
             const int* rows, const Tint& tint) {
    const bool colourTinted = tint.r != 255 || tint.g != 255 || tint.b != 255;
    if (op == Op::Copy && !colourTinted && copyRuns(target, source, dst, area, cols, rows)) return;
    if (colourTinted)
        uprightRows<op, true>(target, source, dst, area, cols, rows, tint);
    else
        uprightRows<op, false>(target, source, dst, area, cols, rows, tint);
}

// Narrows [lo, hi) to the steps k at which 0 <= p0 + dp x k < limit, and a step or two more
// at each end, which the caller trims exactly; inv is 1 / dp, or 0 when dp is nothing.
inline void within(int& lo, int& hi, double p0, double inv, double limit) {
    if (inv == 0) {
        if (!(p0 >= 0 && p0 < limit)) hi = lo;
        return;
    }
    double a = -p0 * inv, b = (limit - p0) * inv;
    if (a > b) std::swap(a, b);
    lo = std::max(lo, static_cast<int>(std::clamp(a, -4.0, 1e9)) - 1);
    hi = std::min(hi, static_cast<int>(std::clamp(b, -4.0, 1e9)) + 2);
}

template <Op op, bool kTinted>
void turnedRows(const Target& target, IntRect dst, IntRect area, double c, double s, const int* cols,
                const uint32_t* const* rows, const Tint& tint) {
    const int w = dst.width, h = dst.height;
    const double halfW = w / 2.0, halfH = h / 2.0;
    constexpr double kOne = 65536.0;
    const auto stepX = static_cast<int64_t>(std::llround(c * kOne)),
               stepY = static_cast<int64_t>(std::llround(-s * kOne));
    const int64_t endX = static_cast<int64_t>(w) << 16, endY = static_cast<int64_t>(h) << 16;
    auto inside = [&](int64_t fx, int64_t fy) { return fx >= 0 && fx < endX && fy >= 0 && fy < endY; };
    const double invX = std::abs(c) < 1e-12 ? 0 : 1 / c, invY = std::abs(s) < 1e-12 ? 0 : -1 / s;
    for (int y = area.y; y < area.y + area.height; ++y) {
        // Each output pixel takes the stretched image's pixel under its centre, turned back.
        const double dy = y - dst.y + 0.5 - halfH, dx = area.x - dst.x + 0.5 - halfW;
        const double sx0 = c * dx + s * dy + halfW, sy0 = -s * dx + c * dy + halfH;
        int lo = 0, hi = area.width;
        within(lo, hi, sx0, invX, w);
        within(lo, hi, sy0, invY, h);
        if (hi <= lo) continue;
        const auto fx0 = static_cast<int64_t>(std::floor(sx0 * kOne)),
                   fy0 = static_cast<int64_t>(std::floor(sy0 * kOne));
        // The range came from floating point; on the fixed-point steps (a straight line, so
        // inside between two ends inside) its ends are made exact.
        while (lo < hi && !inside(fx0 + stepX * lo, fy0 + stepY * lo)) ++lo;
        while (hi > lo && !inside(fx0 + stepX * (hi - 1), fy0 + stepY * (hi - 1))) --hi;
        int64_t fx = fx0 + stepX * lo, fy = fy0 + stepY * lo;
        uint32_t* d = rowOf(target, y) + area.x;
        if constexpr (op != Op::Copy) {
            uint32_t gathered[kGather];
            for (int k = lo; k < hi; k += kGather) {
                const int n = std::min(kGather, hi - k);
                for (int j = 0; j < n; ++j, fx += stepX, fy += stepY)
                    gathered[j] = tintedPixel<kTinted>(rows[fy >> 16][cols[fx >> 16]], tint);
                span<op>(d + k, gathered, n, tint.a);
            }
            continue;
        }
        for (int k = lo; k < hi; ++k, fx += stepX, fy += stepY)
            d[k] = apply<op, kTinted>(d[k], rows[fy >> 16][cols[fx >> 16]], tint);
    }
}

template <Op op>
void turned(const Target& target, IntRect dst, IntRect area, double c, double s, const int* cols,
            const uint32_t* const* rows, const Tint& tint) {
    if (tint.r != 255 || tint.g != 255 || tint.b != 255)
        turnedRows<op, true>(target, dst, area, c, s, cols, rows, tint);
    else
        turnedRows<op, false>(target, dst, area, c, s, cols, rows, tint);
}

// Working maps, kept between calls to spare allocations (the renderer runs on one thread).
thread_local std::vector<int> t_cols, t_rows;
thread_local std::vector<const uint32_t*> t_rowStarts;

}  // namespace

void stretchMap(int first, int from, int n, int* out) {
    const uint64_t step = (static_cast<uint64_t>(from) << 16) / static_cast<uint64_t>(std::max(n, 1));
    uint64_t at = step / 2;
    for (int i = 0; i < n; ++i, at += step)
        out[i] = first + static_cast<int>(std::min<uint64_t>(at >> 16, static_cast<uint64_t>(from - 1)));
}

void drawUpright(const Target& target, const Source& source, IntRect dst, Tint tint, Op op) {
    const IntRect area = intersect(dst, target.clip);
    if (area.width <= 0 || source.part.width <= 0 || source.part.height <= 0) return;
    const IntRect& part = source.part;
    const bool unscaled = part.width == dst.width && part.height == dst.height;
    if (unscaled && tint.r == 255 && tint.g == 255 && tint.b == 255 && op != Op::Add) {
        // The common draws, a picture copied or a canvas blended at an opacity, row by row.
        for (int y = area.y; y < area.y + area.height; ++y) {
            uint32_t* d = rowOf(target, y) + area.x;
            const uint32_t* s = rowOf(source, part.y + y - dst.y) + part.x + (area.x - dst.x);
            if (op == Op::Copy)
                std::memcpy(d, s, static_cast<size_t>(area.width) * 4);
            else
                blendSpan(d, s, area.width, tint.a);
        }
        return;
    }
    t_cols.resize(static_cast<size_t>(dst.width));
    t_rows.resize(static_cast<size_t>(dst.height));
    stretchMap(part.x, part.width, dst.width, t_cols.data());
    stretchMap(part.y, part.height, dst.height, t_rows.data());
    switch (op) {
        case Op::Copy:
            return upright<Op::Copy>(target, source, dst, area, t_cols.data(), t_rows.data(), tint);
        case Op::Blend:
            return upright<Op::Blend>(target, source, dst, area, t_cols.data(), t_rows.data(), tint);
        case Op::Add:
            return upright<Op::Add>(target, source, dst, area, t_cols.data(), t_rows.data(), tint);
    }
}

void drawTurned(const Target& target, const Source& source, IntRect dst, double degrees, Tint tint, Op op) {
    if (dst.width <= 0 || dst.height <= 0 || source.part.width <= 0 || source.part.height <= 0) return;
    const double radians = degrees * M_PI / 180.0, c = std::cos(radians), s = std::sin(radians);
    if (!std::isfinite(c) || !std::isfinite(s)) return;
    // The turned image's box, around the unturned destination's centre.
    const double halfW = dst.width / 2.0, halfH = dst.height / 2.0;
    const double ex = (std::abs(c) * dst.width + std::abs(s) * dst.height) / 2,
                 ey = (std::abs(s) * dst.width + std::abs(c) * dst.height) / 2;
    const int bx = static_cast<int>(std::floor(halfW - ex)), by = static_cast<int>(std::floor(halfH - ey));
    const int bw = static_cast<int>(std::ceil(halfW + ex)) - bx,
              bh = static_cast<int>(std::ceil(halfH + ey)) - by;
    const IntRect area = intersect({dst.x + bx, dst.y + by, bw, bh}, target.clip);
    if (area.width <= 0) return;
    t_cols.resize(static_cast<size_t>(dst.width));
    t_rows.resize(static_cast<size_t>(dst.height));
    stretchMap(source.part.x, source.part.width, dst.width, t_cols.data());
    stretchMap(source.part.y, source.part.height, dst.height, t_rows.data());
    t_rowStarts.resize(t_rows.size());
    for (size_t i = 0; i < t_rows.size(); ++i) t_rowStarts[i] = rowOf(source, t_rows[i]);
    const int* cols = t_cols.data();
    const uint32_t* const* rows = t_rowStarts.data();
    switch (op) {
        case Op::Copy:
            return turned<Op::Copy>(target, dst, area, c, s, cols, rows, tint);
        case Op::Blend:
            return turned<Op::Blend>(target, dst, area, c, s, cols, rows, tint);
        case Op::Add:
            return turned<Op::Add>(target, dst, area, c, s, cols, rows, tint);
    }
}

}  // namespace reference_loops
