// pixman against the hand-written pixel loops the headless output used before it, draw kind by
// draw kind, into an output of 1140 by 720 (the game screen at content scale 2), each against a
// memcpy of that output in the same run:
//   0  an opaque picture copied at its size (the game screen's background)
//   1  an opaque picture a hair larger than the screen (a background stretched to fit)
//   2  a half-opaque picture of the whole output over it (the cover fading)
//   3  165 sparks of 48 pixels, added, at their size (the reward burst)
//   4  165 sparks of 48 pixels, added, stretched to 30 to 70 pixels
//   5  the reward picture zoomed by 1.15 and tilted by 3 degrees, over the output
//   6  15 turned sparks of 96 pixels, blended at 0.8
//   7  the whole picture shrunk into a chooser thumbnail of 200 by 126
// The loops sample nearest (their scaled and turned draws are not what is shown any more);
// pixman filters bilinearly wherever a draw is scaled or turned.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "reference/pixel_loops.hpp"

namespace {

using engine::IntRect;
namespace paint = reference_loops;

constexpr int kW = 1140, kH = 720;
bool g_addThroughBuffer = false;

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    pixman_image_t* image = nullptr;
    Image(int w, int h, bool alpha) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t a =
                    alpha ? static_cast<uint32_t>(std::max(0, 255 - 6 * std::abs(x - w / 2))) : 255;
                const uint32_t r = (x * 7) & 0xff, g = (y * 5) & 0xff, b = ((x + y) * 3) & 0xff;
                // Premultiplied for pixman; the loops read the same words (alpha is what matters).
                pixels[static_cast<size_t>(y) * w + x] =
                    a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | b * a / 255;
            }
        image = pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, w, h, pixels.data(), w * 4);
    }
    ~Image() { pixman_image_unref(image); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};

struct Output {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(kW) * kH, 0xff203040u);
    pixman_image_t* image = pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, kW, kH, pixels.data(), kW * 4);
    ~Output() { pixman_image_unref(image); }
    paint::Target target() { return {pixels.data(), kW, {0, 0, kW, kH}}; }
};

pixman_transform_t transformFor(const Image& src, IntRect dst, double degrees) {
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const double kx = static_cast<double>(src.width) / dst.width,
                 ky = static_cast<double>(src.height) / dst.height;
    const double cx = dst.x + dst.width / 2.0, cy = dst.y + dst.height / 2.0;
    const double m[2][3] = {{kx * c, kx * s, kx * (dst.width / 2.0 - c * cx - s * cy)},
                            {-ky * s, ky * c, ky * (dst.height / 2.0 + s * cx - c * cy)}};
    pixman_transform_t t{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) t.matrix[i][j] = pixman_double_to_fixed(m[i][j]);
    t.matrix[2][2] = pixman_fixed_1;
    return t;
}

// One draw by pixman as the headless output makes it.
void pixmanDraw(Output& out, const Image& src, IntRect dst, double degrees, uint32_t alpha, pixman_op_t op) {
    const bool turned = degrees != 0, scaled = src.width != dst.width || src.height != dst.height;
    IntRect box = dst;
    if (turned) {
        const double a = degrees * M_PI / 180, c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
        const int ex = static_cast<int>(std::ceil((c * dst.width + s * dst.height) / 2)),
                  ey = static_cast<int>(std::ceil((s * dst.width + c * dst.height) / 2));
        box = {dst.x + dst.width / 2 - ex, dst.y + dst.height / 2 - ey, 2 * ex, 2 * ey};
    }
    const int x0 = std::max(box.x, 0), y0 = std::max(box.y, 0), x1 = std::min(box.x + box.width, kW),
              y1 = std::min(box.y + box.height, kH);
    if (x1 <= x0 || y1 <= y0) return;
    int sx = x0 - dst.x, sy = y0 - dst.y;
    if (turned || scaled) {
        const pixman_transform_t t = transformFor(src, dst, degrees);
        pixman_image_set_transform(src.image, &t);
        pixman_image_set_filter(src.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        sx = x0, sy = y0;
    }
    pixman_image_set_repeat(src.image, turned ? PIXMAN_REPEAT_NONE : PIXMAN_REPEAT_PAD);
    pixman_image_t* mask = nullptr;
    if (alpha != 255) {
        const pixman_color_t m{0, 0, 0, static_cast<uint16_t>(alpha * 257)};
        mask = pixman_image_create_solid_fill(&m);
    }
    if ((turned || scaled) && g_addThroughBuffer) {
        static std::vector<uint32_t> buffer;
        buffer.resize(static_cast<size_t>(x1 - x0) * static_cast<size_t>(y1 - y0));
        pixman_image_t* b = pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, x1 - x0, y1 - y0,
                                                              buffer.data(), (x1 - x0) * 4);
        pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, b, sx, sy, 0, 0, 0, 0, x1 - x0, y1 - y0);
        pixman_image_composite32(op, b, mask, out.image, 0, 0, 0, 0, x0, y0, x1 - x0, y1 - y0);
        pixman_image_unref(b);
    } else {
        pixman_image_composite32(op, src.image, mask, out.image, sx, sy, 0, 0, x0, y0, x1 - x0, y1 - y0);
    }
    if (mask) pixman_image_unref(mask);
    pixman_image_set_transform(src.image, nullptr);
}

void loopsDraw(Output& out, const Image& src, IntRect dst, double degrees, uint32_t alpha, paint::Op op) {
    const paint::Source source{src.pixels.data(), src.width, {0, 0, src.width, src.height}};
    const paint::Tint tint{255, 255, 255, alpha};
    if (degrees == 0)
        paint::drawUpright(out.target(), source, dst, tint, op);
    else
        paint::drawTurned(out.target(), source, dst, degrees, tint, op);
}

struct Kind {
    const char* name;
    void (*run)(Output&, bool pixman);
};

const Image& picture() {
    static const Image image(kW, kH, false);
    return image;
}
const Image& cover() {
    static const Image image(kW, kH, true);
    return image;
}
const Image& spark() {
    static const Image image(48, 48, true);
    return image;
}
const Image& bigSpark() {
    static const Image image(96, 96, true);
    return image;
}

void draw(Output& out, bool pixman, const Image& src, IntRect dst, double degrees, uint32_t alpha, bool add,
          bool opaque = false) {
    if (pixman)
        pixmanDraw(out, src, dst, degrees, alpha,
                   add                                      ? PIXMAN_OP_ADD
                   : opaque && alpha == 255 && degrees == 0 ? PIXMAN_OP_SRC
                                                            : PIXMAN_OP_OVER);
    else
        loopsDraw(out, src, dst, degrees, alpha,
                  add                      ? paint::Op::Add
                  : opaque && alpha == 255 ? paint::Op::Copy
                                           : paint::Op::Blend);
}

const Kind kKinds[] = {
    {"opaque copy",
     [](Output& o, bool p) {
         draw(o, p, picture(), {0, 0, kW, kH}, 0, 255, false, true);
     }},
    {"opaque stretch",
     [](Output& o, bool p) {
         draw(o, p, picture(), {-6, -4, kW + 12, kH + 8}, 0, 255, false, true);
     }},
    {"half-opaque over",
     [](Output& o, bool p) {
         draw(o, p, cover(), {0, 0, kW, kH}, 0, 128, false);
     }},
    {"165 added sparks",
     [](Output& o, bool p) {
         for (int i = 0; i < 165; ++i)
             draw(o, p, spark(), {(i * 97) % (kW - 48), (i * 61) % (kH - 48), 48, 48}, 0, 255, true);
     }},
    {"165 added sparks, stretched",
     [](Output& o, bool p) {
         for (int i = 0; i < 165; ++i) {
             const int side = 30 + (i * 13) % 40;
             draw(o, p, spark(), {(i * 97) % (kW - 70), (i * 61) % (kH - 70), side, side}, 0, 255, true);
         }
     }},
    {"picture zoomed and tilted",
     [](Output& o, bool p) {
         draw(o, p, picture(), {-85, -54, 1311, 828}, 3, 255, false, true);
     }},
    {"15 turned sparks",
     [](Output& o, bool p) {
         for (int i = 0; i < 15; ++i)
             draw(o, p, bigSpark(), {100 + i * 60, 300 + (i * 37) % 200, 96, 96}, 17.0 * i + 5, 204, false);
     }},
    {"thumbnail",
     [](Output& o, bool p) {
         draw(o, p, picture(), {40, 40, 200, 126}, 0, 255, false, true);
     }},
};

// Argument 0: the draw kind; argument 1: 0 the hand-written loops, 1 pixman.
void BM_DrawKind(benchmark::State& state) {
    const Kind& kind = kKinds[state.range(0)];
    const bool pixman = state.range(1) != 0;
    g_addThroughBuffer = state.range(1) == 2;
    Output out;
    for (auto _ : state) {
        kind.run(out, pixman);
        benchmark::DoNotOptimize(out.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(kind.name) + (pixman ? ", pixman" : ", loops"));
}
BENCHMARK(BM_DrawKind)
    ->ArgNames({"kind", "pixman"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kKinds) - 1, 1), {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// One output's worth of memcpy: the yardstick.
void BM_ReferenceOutputCopy(benchmark::State& state) {
    std::vector<uint32_t> from(static_cast<size_t>(kW) * kH, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReferenceOutputCopy)->Unit(benchmark::kMillisecond);

}  // namespace
