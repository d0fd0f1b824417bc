#include "engine/display/fill_effect_warps.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::warps {

namespace {

// Reads the source at any point, in pixels from its top-left corner (pixel i covers i to i + 1),
// clamped at the edges. Bilinear weights are in 256ths and the sums whole numbers, so the same
// point gives the same bytes on every machine; two channels are summed in each 32-bit word.
class Sampler {
  public:
    explicit Sampler(const Bitmap& src)
        : m_pixels(src.pixels()),
          m_width(src.width()),
          m_height(src.height()),
          m_maxX(static_cast<float>(src.width() - 1)),
          m_maxY(static_cast<float>(src.height() - 1)),
          m_pitch(static_cast<size_t>(src.pitch())) {}

    uint32_t bilinear(float x, float y) const {
        float fx = x - 0.5f, fy = y - 0.5f;
        fx = fx > 0 ? (fx < m_maxX ? fx : m_maxX) : 0;  // also takes a NaN to 0
        fy = fy > 0 ? (fy < m_maxY ? fy : m_maxY) : 0;
        int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        auto ax = static_cast<uint32_t>((fx - static_cast<float>(x0)) * 256.0f);
        auto ay = static_cast<uint32_t>((fy - static_cast<float>(y0)) * 256.0f);
        const uint8_t* p = m_pixels + static_cast<size_t>(y0) * m_pitch + static_cast<size_t>(x0) * 4;
        const size_t right = x0 + 1 < m_width ? 4 : 0, down = y0 + 1 < m_height ? m_pitch : 0;
        uint32_t p00, p01, p10, p11;
        std::memcpy(&p00, p, 4);
        std::memcpy(&p01, p + right, 4);
        std::memcpy(&p10, p + down, 4);
        std::memcpy(&p11, p + down + right, 4);
        uint32_t w11 = (ax * ay) >> 8, w10 = ((256 - ax) * ay) >> 8, w01 = (ax * (256 - ay)) >> 8;
        uint32_t w00 = 256 - w11 - w10 - w01;
        constexpr uint32_t kLanes = 0x00ff00ff, kHalf = 0x00800080;
        uint32_t rb =
            (p00 & kLanes) * w00 + (p01 & kLanes) * w01 + (p10 & kLanes) * w10 + (p11 & kLanes) * w11;
        uint32_t ag = ((p00 >> 8) & kLanes) * w00 + ((p01 >> 8) & kLanes) * w01 +
                      ((p10 >> 8) & kLanes) * w10 + ((p11 >> 8) & kLanes) * w11;
        return (((rb + kHalf) >> 8) & kLanes) | ((ag + kHalf) & ~kLanes);
    }

    uint32_t nearest(float x, float y) const {
        int ix = std::clamp(static_cast<int>(std::floor(x)), 0, m_width - 1);
        int iy = std::clamp(static_cast<int>(std::floor(y)), 0, m_height - 1);
        uint32_t v;
        std::memcpy(&v, m_pixels + static_cast<size_t>(iy) * m_pitch + static_cast<size_t>(ix) * 4, 4);
        return v;
    }

  private:
    const uint8_t* m_pixels;
    int m_width, m_height;
    float m_maxX, m_maxY;
    size_t m_pitch;
};

uint64_t mix(uint64_t z) {
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t hash3(uint64_t seed, uint64_t a, uint64_t b) {
    return mix(seed ^ mix(a * 0x100000001b3ull ^ mix(b)));
}

// The top 24 bits of a hash as a fraction in [0, 1).
float unit(uint64_t h) {
    return static_cast<float>(h >> 40) / 16777216.0f;
}

double finiteOr(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

// A function of the distance from the centre, tabulated at quarter pixels and read with linear
// interpolation: the warps need a sine, a cosine or a power per pixel otherwise.
class RadialTable {
  public:
    template <class F>
    RadialTable(float radius, F f) : m_values(static_cast<size_t>(radius * kSteps) + 2) {
        for (size_t i = 0; i < m_values.size(); ++i) m_values[i] = f(static_cast<double>(i) / kSteps);
    }
    float at(float r) const {
        float f = r * kSteps;
        auto i = std::min(static_cast<size_t>(f), m_values.size() - 2);
        float t = f - static_cast<float>(i);
        return m_values[i] + (m_values[i + 1] - m_values[i]) * t;
    }
    // Two tables of the same radius read at r, the place in them found once.
    static std::pair<float, float> atBoth(const RadialTable& a, const RadialTable& b, float r) {
        float f = r * kSteps;
        auto i = std::min(static_cast<size_t>(f), a.m_values.size() - 2);
        float t = f - static_cast<float>(i);
        return {a.m_values[i] + (a.m_values[i + 1] - a.m_values[i]) * t,
                b.m_values[i] + (b.m_values[i + 1] - b.m_values[i]) * t};
    }

  private:
    static constexpr int kSteps = 4;
    std::vector<float> m_values;
};

// The source points of a run of pixels, clamped and cut into the top-left pixel of their
// bilinear square and its weights in 256ths, as Sampler::bilinear cuts them; four at a time.
// A point on the last column or row is moved into the square before it with a full weight on
// the far side, which gives the same value and keeps all four pixels inside the picture.
struct Taps {
    std::vector<float> sx, sy;
    std::vector<int32_t> x0, y0, ax, ay;
    void resize(size_t n) {
        for (auto* v : {&sx, &sy}) v->resize(n + 4);
        for (auto* v : {&x0, &y0, &ax, &ay}) v->resize(n + 4);
    }
};

void cutTaps(Taps& t, int n, int width, int height) {
    const float maxX = static_cast<float>(width - 1), maxY = static_cast<float>(height - 1);
#if defined(__SSE2__)
    const __m128 half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps(), mx = _mm_set1_ps(maxX),
                 my = _mm_set1_ps(maxY), k256 = _mm_set1_ps(256.0f);
    const __m128i lastX = _mm_set1_epi32(width - 1), lastY = _mm_set1_epi32(height - 1),
                  full = _mm_set1_epi32(256), one = _mm_set1_epi32(1);
    for (int i = 0; i < n; i += 4) {
        // max(x, 0) with 0 first takes a NaN to 0, as the scalar clamp does.
        __m128 fx = _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_loadu_ps(&t.sx[i]), half), zero), mx);
        __m128 fy = _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_loadu_ps(&t.sy[i]), half), zero), my);
        __m128i x0 = _mm_cvttps_epi32(fx), y0 = _mm_cvttps_epi32(fy);
        __m128i ax = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(fx, _mm_cvtepi32_ps(x0)), k256));
        __m128i ay = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(fy, _mm_cvtepi32_ps(y0)), k256));
        const __m128i onLastX = _mm_cmpeq_epi32(x0, lastX), onLastY = _mm_cmpeq_epi32(y0, lastY);
        x0 = _mm_sub_epi32(x0, _mm_and_si128(onLastX, one));
        ax = _mm_or_si128(_mm_andnot_si128(onLastX, ax), _mm_and_si128(onLastX, full));
        y0 = _mm_sub_epi32(y0, _mm_and_si128(onLastY, one));
        ay = _mm_or_si128(_mm_andnot_si128(onLastY, ay), _mm_and_si128(onLastY, full));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&t.x0[i]), x0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&t.y0[i]), y0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&t.ax[i]), ax);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&t.ay[i]), ay);
    }
#else
    for (int i = 0; i < n; ++i) {
        float fx = t.sx[i] - 0.5f, fy = t.sy[i] - 0.5f;
        fx = fx > 0 ? (fx < maxX ? fx : maxX) : 0;
        fy = fy > 0 ? (fy < maxY ? fy : maxY) : 0;
        int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        int ax = static_cast<int>((fx - static_cast<float>(x0)) * 256.0f);
        int ay = static_cast<int>((fy - static_cast<float>(y0)) * 256.0f);
        if (x0 == width - 1) --x0, ax = 256;
        if (y0 == height - 1) --y0, ay = 256;
        t.x0[i] = x0, t.y0[i] = y0, t.ax[i] = ax, t.ay[i] = ay;
    }
#endif
}

// The bilinear value of the square at (x0, y0) with weights ax, ay (256ths), the square inside
// the picture: Sampler::bilinear's sums, byte for byte.
inline uint32_t blendSquare(const uint8_t* p, size_t pitch, uint32_t ax, uint32_t ay) {
    const uint32_t w11 = (ax * ay) >> 8, w10 = ((256 - ax) * ay) >> 8, w01 = (ax * (256 - ay)) >> 8;
    const uint32_t w00 = 256 - w11 - w10 - w01;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    const __m128i bottom =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + pitch)), zero);
    const __m128i wTop =
        _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(w00)), _mm_set1_epi16(static_cast<short>(w01)));
    const __m128i wBottom =
        _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(w10)), _mm_set1_epi16(static_cast<short>(w11)));
    // Each channel's four products sum to at most 255 x 256: they fit 16 bits.
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(top, wTop), _mm_mullo_epi16(bottom, wBottom));
    sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
    sum = _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
#else
    uint32_t p00, p01, p10, p11;
    std::memcpy(&p00, p, 4);
    std::memcpy(&p01, p + 4, 4);
    std::memcpy(&p10, p + pitch, 4);
    std::memcpy(&p11, p + pitch + 4, 4);
    constexpr uint32_t kLanes = 0x00ff00ff, kHalf = 0x00800080;
    uint32_t rb = (p00 & kLanes) * w00 + (p01 & kLanes) * w01 + (p10 & kLanes) * w10 + (p11 & kLanes) * w11;
    uint32_t ag = ((p00 >> 8) & kLanes) * w00 + ((p01 >> 8) & kLanes) * w01 + ((p10 >> 8) & kLanes) * w10 +
                  ((p11 >> 8) & kLanes) * w11;
    return (((rb + kHalf) >> 8) & kLanes) | ((ag + kHalf) & ~kLanes);
#endif
}

// Calls warp(dx, dy, r) for every pixel inside the centred circle of half the width, with the
// pixel's centre relative to the circle's and its distance r from it, for the point of the
// source it shows (relative to the centre too); outside the circle the source is copied. Row
// by row: the points of the run inside the circle first, then their squares, then the values.
template <class Warp>
void radialWarp(const Bitmap& src, Bitmap& out, Warp warp) {
    const int width = src.width(), height = src.height();
    const float cx = static_cast<float>(width) / 2, cy = static_cast<float>(height) / 2;
    const float radius = cx, r2max = radius * radius;
    if (width < 2 || height < 2) {
        Sampler sampler(src);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
                const float r2 = dx * dx + dy * dy;
                uint32_t v;
                if (r2 >= r2max) {
                    std::memcpy(&v, src.row(y) + x * 4, 4);
                } else {
                    auto [sx, sy] = warp(dx, dy, std::sqrt(r2));
                    v = sampler.bilinear(cx + sx, cy + sy);
                }
                std::memcpy(out.row(y) + x * 4, &v, 4);
            }
        return;
    }
    const size_t pitch = static_cast<size_t>(src.pitch());
    auto rows = [&](int yBegin, int yEnd) {
        thread_local Taps taps;
        taps.resize(static_cast<size_t>(width));
        for (int y = yBegin; y < yEnd; ++y) {
            const uint8_t* from = src.row(y);
            uint8_t* to = out.row(y);
            const float dy = static_cast<float>(y) + 0.5f - cy;
            // The run of the row inside the circle, found as the test per pixel finds it.
            int first = 0, n = 0;
            for (int x = 0; x < width; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - cx;
                if (dx * dx + dy * dy >= r2max) continue;
                if (n == 0) first = x;
                const int at = x - first;
                if (at != n) break;  // a circle's row is one run
                auto [sx, sy] = warp(dx, dy, std::sqrt(dx * dx + dy * dy));
                taps.sx[static_cast<size_t>(n)] = cx + sx;
                taps.sy[static_cast<size_t>(n)] = cy + sy;
                ++n;
            }
            std::memcpy(to, from, static_cast<size_t>(first) * 4);
            std::memcpy(to + (first + n) * 4, from + (first + n) * 4,
                        static_cast<size_t>(width - first - n) * 4);
            if (n == 0) {
                std::memcpy(to, from, static_cast<size_t>(width) * 4);
                continue;
            }
            cutTaps(taps, n, width, height);
            const uint8_t* pixels = src.pixels();
            for (int i = 0; i < n; ++i) {
                const uint8_t* p = pixels + static_cast<size_t>(taps.y0[static_cast<size_t>(i)]) * pitch +
                                   static_cast<size_t>(taps.x0[static_cast<size_t>(i)]) * 4;
                const uint32_t v =
                    blendSquare(p, pitch, static_cast<uint32_t>(taps.ax[static_cast<size_t>(i)]),
                                static_cast<uint32_t>(taps.ay[static_cast<size_t>(i)]));
                std::memcpy(to + (first + i) * 4, &v, 4);
            }
        }
    };
    // The rows are independent and a warp reads the source at random: bands of rows on a few
    // threads, joined before the picture is handed back.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int bands = std::min({4, static_cast<int>(cores), std::max(1, height / 64)});
    std::vector<std::thread> helpers;
    for (int b = 1; b < bands; ++b) helpers.emplace_back(rows, height * b / bands, height * (b + 1) / bands);
    rows(0, height / bands);
    for (auto& t : helpers) t.join();
}

}  // namespace

void swirl(const Bitmap& src, double intensity, Bitmap& out) {
    const double k = finiteOr(intensity, 0);
    const float radius = static_cast<float>(src.width()) / 2;
    auto angle = [&](double r) {
        double t = std::max(0.0, (radius - r) / radius);
        return k * 8 * t * t;
    };
    RadialTable cosines(radius, [&](double r) { return static_cast<float>(std::cos(angle(r))); });
    RadialTable sines(radius, [&](double r) { return static_cast<float>(std::sin(angle(r))); });
    radialWarp(src, out, [&](float dx, float dy, float r) {
        auto [c, s] = RadialTable::atBoth(cosines, sines, r);
        return std::pair{dx * c - dy * s, dx * s + dy * c};
    });
}

void bulge(const Bitmap& src, double intensity, Bitmap& out) {
    const double k = std::clamp(finiteOr(intensity, 1), 0.0, 16.0);
    const float radius = static_cast<float>(src.width()) / 2;
    // At the very centre a power below 0 has no value; the nearest quarter pixel's stands in.
    RadialTable factor(
        radius, [&](double r) { return static_cast<float>(std::pow(std::max(r, 0.125) / radius, k - 1)); });
    radialWarp(src, out, [&](float dx, float dy, float r) {
        float f = factor.at(r);
        return std::pair{dx * f, dy * f};
    });
}

CrystalSeeds crystalSeeds(int width, int height, int numTiles, uint64_t seed) {
    CrystalSeeds out;
    out.cols = std::clamp(numTiles, 1, std::max(width, 1));
    out.cell = static_cast<float>(width) / static_cast<float>(out.cols);
    out.rows = std::max(1, static_cast<int>(std::ceil(static_cast<float>(height) / out.cell)));
    for (int j = 0; j < out.rows; ++j)
        for (int i = 0; i < out.cols; ++i) {
            uint64_t hv = hash3(seed, static_cast<uint64_t>(i), static_cast<uint64_t>(j));
            out.seeds.push_back({(static_cast<float>(i) + unit(hv)) * out.cell,
                                 (static_cast<float>(j) + unit(mix(hv))) * out.cell});
        }
    return out;
}

void crystallize(const Bitmap& src, int numTiles, uint64_t seed, Bitmap& out) {
    const int w = src.width(), h = src.height();
    const CrystalSeeds grid = crystalSeeds(w, h, numTiles, seed);
    const int cols = grid.cols, rows = grid.rows;
    const float cell = grid.cell;
    // Seeds with a border of two empty cells all round, so the search needs no bounds checks.
    constexpr int kPad = 2;
    constexpr float kFar = 1e30f;
    const int stride = cols + 2 * kPad;
    std::vector<float> seedX(static_cast<size_t>(stride) * static_cast<size_t>(rows + 2 * kPad), kFar);
    std::vector<float> seedY(seedX.size(), kFar);
    std::vector<uint32_t> seedColor(seedX.size(), 0);
    Sampler sampler(src);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const Point& p = grid.seeds[static_cast<size_t>(j * cols + i)];
            size_t at =
                static_cast<size_t>(j + kPad) * static_cast<size_t>(stride) + static_cast<size_t>(i + kPad);
            seedX[at] = static_cast<float>(p.x);
            seedY[at] = static_cast<float>(p.y);
            seedColor[at] = sampler.nearest(seedX[at], seedY[at]);
        }
    // A seed two cells off in both directions is never nearer than the pixel's own, so the 5 by
    // 5 neighbourhood without its corners holds the nearest seed.
    int offsets[21];
    int n = 0;
    for (int dj = -2; dj <= 2; ++dj)
        for (int di = -2; di <= 2; ++di)
            if (std::abs(di) + std::abs(dj) < 4) offsets[n++] = dj * stride + di;

    for (int y = 0; y < h; ++y) {
        auto* to = reinterpret_cast<uint32_t*>(out.row(y));
        float py = static_cast<float>(y) + 0.5f;
        int cj = std::min(static_cast<int>(py / cell), rows - 1);
        for (int ci = 0; ci < cols; ++ci) {
            size_t home =
                static_cast<size_t>(cj + kPad) * static_cast<size_t>(stride) + static_cast<size_t>(ci + kPad);
            int x0 = std::max(static_cast<int>(std::ceil(static_cast<float>(ci) * cell - 0.5f)), 0);
            int x1 = std::min(
                ci + 1 == cols ? w : static_cast<int>(std::ceil(static_cast<float>(ci + 1) * cell - 0.5f)),
                w);
            if (x1 <= x0) continue;
            // Only seeds that may beat the cell's own somewhere along this run of pixels are
            // tried: the own seed is never farther than at one end of the run.
            const float left = static_cast<float>(x0) + 0.5f, right = static_cast<float>(x1) - 0.5f;
            const float ownX = seedX[home], ownY = seedY[home] - py;
            const float ownFar =
                std::max((ownX - left) * (ownX - left), (ownX - right) * (ownX - right)) + ownY * ownY;
            float cx[21], cy[21];
            size_t at[21];
            int tried = 0;
            for (int k = 0; k < 21; ++k) {
                size_t i = home + static_cast<size_t>(offsets[k]);
                float sx = seedX[i], sy = seedY[i] - py;
                float gap = std::max({left - sx, sx - right, 0.0f});
                if (gap * gap + sy * sy > ownFar) continue;
                cx[tried] = sx, cy[tried] = sy, at[tried] = i, ++tried;
            }
            for (int x = x0; x < x1; ++x) {
                float px = static_cast<float>(x) + 0.5f;
                int best = 0;
                float bestD = kFar;
                for (int k = 0; k < tried; ++k) {
                    float ddx = cx[k] - px, d = ddx * ddx + cy[k] * cy[k];
                    if (d < bestD) bestD = d, best = k;
                }
                to[x] = seedColor[at[best]];
            }
        }
    }
}

void opTile(const Bitmap& src, double tilePixels, double angleDegrees, double scale, Bitmap& out) {
    const float tile = static_cast<float>(std::max(1.0, finiteOr(tilePixels, 20)));
    const float shrink = static_cast<float>(std::clamp(finiteOr(scale, 1), 1e-3, 1e3));
    const double a = finiteOr(angleDegrees, 0) * M_PI / 180.0;
    const auto ca = static_cast<float>(std::cos(a)), sa = static_cast<float>(std::sin(a));
    const float cx = static_cast<float>(src.width()) / 2, cy = static_cast<float>(src.height()) / 2;
    Sampler sampler(src);
    if (sa == 0) {
        // Upright tiles (the covers' own): where a pixel reads from depends on its column and
        // its row apart, so each is worked out once.
        auto along = [&](int n, float centre) {
            std::vector<float> from(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                float q = (static_cast<float>(i) + 0.5f - centre) * ca;
                float t = (std::floor(q / tile) + 0.5f) * tile;
                from[static_cast<size_t>(i)] = centre + (t + (q - t) * shrink) * ca;
            }
            return from;
        };
        const std::vector<float> fromX = along(src.width(), cx), fromY = along(src.height(), cy);
        for (int y = 0; y < src.height(); ++y) {
            auto* to = reinterpret_cast<uint32_t*>(out.row(y));
            const float sy = fromY[static_cast<size_t>(y)];
            for (int x = 0; x < src.width(); ++x) to[x] = sampler.bilinear(fromX[static_cast<size_t>(x)], sy);
        }
        return;
    }
    for (int y = 0; y < src.height(); ++y) {
        uint8_t* to = out.row(y);
        float dy = static_cast<float>(y) + 0.5f - cy;
        for (int x = 0; x < src.width(); ++x) {
            float dx = static_cast<float>(x) + 0.5f - cx;
            // Into the tiles' own frame, to the tile's centre, out by the scale, and back.
            float qx = dx * ca + dy * sa, qy = -dx * sa + dy * ca;
            float tx = (std::floor(qx / tile) + 0.5f) * tile, ty = (std::floor(qy / tile) + 0.5f) * tile;
            float lx = tx + (qx - tx) * shrink, ly = ty + (qy - ty) * shrink;
            uint32_t v = sampler.bilinear(cx + lx * ca - ly * sa, cy + lx * sa + ly * ca);
            std::memcpy(to + x * 4, &v, 4);
        }
    }
}

void frostedGlass(const Bitmap& src, uint64_t seed, Bitmap& out) {
    const float reach = 0.015f * static_cast<float>(src.width());
    Sampler sampler(src);
    const uint64_t base = mix(seed);
    for (int y = 0; y < src.height(); ++y) {
        auto* to = reinterpret_cast<uint32_t*>(out.row(y));
        const uint64_t rowKey = base + static_cast<uint64_t>(y) * static_cast<uint64_t>(src.width());
        for (int x = 0; x < src.width(); ++x) {
            uint64_t hv = mix(rowKey + static_cast<uint64_t>(x));
            float ox = (unit(hv) * 2 - 1) * reach, oy = (unit(hv << 24) * 2 - 1) * reach;
            to[x] = sampler.nearest(static_cast<float>(x) + 0.5f + ox, static_cast<float>(y) + 0.5f + oy);
        }
    }
}

}  // namespace engine::warps
