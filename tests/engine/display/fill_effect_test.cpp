// The fill effects on small bitmaps made in code: the colour filters exactly, the warps by what
// must hold of them (what stays put, where pixels may come from), and every effect the same
// bytes for the same input and seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "canvas_rig.hpp"
#include "engine/display/fill_effect.hpp"
#include "engine/display/fill_effect_warps.hpp"

namespace {

using canvas_testing::Rgba;
using engine::Bitmap;
using engine::FillEffect;
using Kind = engine::FillEffect::Kind;

Bitmap makeBitmap(int w, int h, Rgba (*at)(int, int),
                  engine::PixelLayout layout = engine::PixelLayout::Rgba) {
    Bitmap b(w, h, layout);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = at(x, y);
            uint8_t* p = b.row(y) + x * 4;
            bool bgra = layout == engine::PixelLayout::Bgra;
            p[0] = c[bgra ? 2 : 0], p[1] = c[1], p[2] = c[bgra ? 0 : 2], p[3] = c[3];
        }
    return b;
}

Rgba at(const Bitmap& b, int x, int y) {
    const uint8_t* p = b.row(y) + x * 4;
    if (b.layout() == engine::PixelLayout::Bgra) return {p[2], p[1], p[0], p[3]};
    return {p[0], p[1], p[2], p[3]};
}

bool sameBytes(const Bitmap& a, const Bitmap& b) {
    return a.width() == b.width() && a.height() == b.height() && a.layout() == b.layout() &&
           std::equal(a.pixels(), a.pixels() + a.pitch() * a.height(), b.pixels());
}

// Red grows with x and green with y, three a pixel, with no wrap up to 85 pixels: a point at
// continuous position (X, Y) reads red 3 (X - 0.5), green 3 (Y - 0.5) through a bilinear filter.
Rgba ramp(int x, int y) {
    return {uint8_t(x * 3), uint8_t(y * 3), 128, 255};
}
double redAt(double X) {
    return 3 * (X - 0.5);
}

// Colours that every filter must treat by the book, with a see-through alpha to keep.
Rgba swatch(int x, int) {
    static const Rgba kColours[] = {
        {255, 0, 0, 255}, {0, 255, 0, 200}, {0, 0, 255, 100}, {255, 255, 255, 255}, {10, 20, 30, 40}};
    return kColours[x % 5];
}

TEST(FillEffectTest, ColourFiltersFollowTheirFormulas) {
    for (auto layout : {engine::PixelLayout::Rgba, engine::PixelLayout::Bgra}) {
        SCOPED_TRACE(layout == engine::PixelLayout::Rgba ? "rgba" : "bgra");
        Bitmap src = makeBitmap(5, 1, swatch, layout);
        Bitmap inverted = engine::applyFillEffect(src, {.kind = Kind::Invert});
        Bitmap grey = engine::applyFillEffect(src, {.kind = Kind::Grayscale});
        Bitmap sepia = engine::applyFillEffect(src, {.kind = Kind::Sepia, .intensity = 1});
        Bitmap halfSepia = engine::applyFillEffect(src, {.kind = Kind::Sepia, .intensity = 0.5});
        const uint8_t luma[] = {76, 150, 29, 255, 18};  // 0.299 r + 0.587 g + 0.114 b
        for (int x = 0; x < 5; ++x) {
            Rgba c = swatch(x, 0);
            EXPECT_EQ(at(inverted, x, 0),
                      (Rgba{uint8_t(255 - c[0]), uint8_t(255 - c[1]), uint8_t(255 - c[2]), c[3]}));
            EXPECT_EQ(at(grey, x, 0), (Rgba{luma[x], luma[x], luma[x], c[3]}));
            auto row = [&](double kr, double kg, double kb) {
                return std::min(255.0, std::round(kr * c[0] + kg * c[1] + kb * c[2]));
            };
            Rgba s = at(sepia, x, 0);
            EXPECT_NEAR(s[0], row(0.393, 0.769, 0.189), 1);
            EXPECT_NEAR(s[1], row(0.349, 0.686, 0.168), 1);
            EXPECT_NEAR(s[2], row(0.272, 0.534, 0.131), 1);
            EXPECT_EQ(s[3], c[3]);
            EXPECT_NEAR(at(halfSepia, x, 0)[2], std::min(255.0, (c[2] + row(0.272, 0.534, 0.131)) / 2), 1.5);
        }
    }
}

TEST(FillEffectTest, TintMultipliesEveryChannel) {
    Bitmap b = makeBitmap(5, 1, swatch);
    engine::multiplyTint(b, {0.5f, 1, 0, 0.5f});
    for (int x = 0; x < 5; ++x) {
        Rgba c = swatch(x, 0);
        Rgba want{uint8_t(std::lround(c[0] * 0.5 + 0.01)), c[1], 0, uint8_t(std::lround(c[3] * 0.5 + 0.01))};
        EXPECT_EQ(at(b, x, 0), want) << x;
    }
    Bitmap same = makeBitmap(5, 1, swatch);
    engine::multiplyTint(same, {1, 1, 1, 1});
    EXPECT_TRUE(sameBytes(same, makeBitmap(5, 1, swatch)));
}

// One case of every effect, with the parameters the covers use.
struct WarpCase {
    const char* name;
    FillEffect effect;
};
const WarpCase kCases[] = {
    {"grayscale", {.kind = Kind::Grayscale}},
    {"sepia", {.kind = Kind::Sepia, .intensity = 1}},
    {"invert", {.kind = Kind::Invert}},
    {"swirl", {.kind = Kind::Swirl, .intensity = 0.4}},
    {"bulge", {.kind = Kind::Bulge, .intensity = 1.7}},
    {"crystallize", {.kind = Kind::Crystallize, .numTiles = 8, .seed = 7}},
    {"opTile", {.kind = Kind::OpTile, .numPixels = 8, .angle = 0, .scale = 5}},
    {"frostedGlass", {.kind = Kind::FrostedGlass, .seed = 7}},
    {"linearWipe", {.kind = Kind::LinearWipe, .smoothness = 0.2, .progress = 0.5}},
};

TEST(FillEffectTest, EveryEffectGivesTheSameBytesForTheSameSeedAndKeepsTheShape) {
    Bitmap src = makeBitmap(61, 41, ramp);
    for (const WarpCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::fillEffectName(c.effect.kind), c.name);
        Bitmap a = engine::applyFillEffect(src, c.effect), b = engine::applyFillEffect(src, c.effect);
        EXPECT_EQ(a.width(), 61);
        EXPECT_EQ(a.height(), 41);
        EXPECT_TRUE(sameBytes(a, b));
        EXPECT_FALSE(sameBytes(a, src));  // it did something
    }
    EXPECT_TRUE(engine::applyFillEffect(Bitmap{}, {.kind = Kind::Swirl}).empty());
    // The seed is the only source of chance.
    for (Kind k : {Kind::Crystallize, Kind::FrostedGlass}) {
        FillEffect e{.kind = k, .numTiles = 8, .seed = 1};
        Bitmap one = engine::applyFillEffect(src, e);
        e.seed = 2;
        EXPECT_FALSE(sameBytes(one, engine::applyFillEffect(src, e))) << engine::fillEffectName(k);
    }
}

// True when pixel (x, y) lies outside the centred circle of half the width.
bool outsideCircle(const Bitmap& b, int x, int y) {
    double dx = x + 0.5 - b.width() / 2.0, dy = y + 0.5 - b.height() / 2.0, r = b.width() / 2.0;
    return dx * dx + dy * dy >= r * r;
}

TEST(FillEffectTest, WarpsKeepWhatTheyMustKeep) {
    Bitmap src = makeBitmap(61, 81, ramp);  // taller than wide: the circle leaves corners out
    const int cx = 30, cy = 40;
    for (Kind k : {Kind::Swirl, Kind::Bulge}) {
        SCOPED_TRACE(std::string(engine::fillEffectName(k)));
        Bitmap out = engine::applyFillEffect(src, {.kind = k, .intensity = k == Kind::Swirl ? 0.4 : 1.7});
        int outside = 0, movedInside = 0;
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                if (outsideCircle(src, x, y)) {
                    ++outside;
                    EXPECT_EQ(at(out, x, y), at(src, x, y)) << x << "," << y;
                } else if (at(out, x, y) != at(src, x, y)) {
                    ++movedInside;
                }
            }
        EXPECT_GT(outside, 500);
        EXPECT_GT(movedInside, 1000);
        // The centre stays where it is, for both.
        EXPECT_EQ(at(out, cx, cy), at(src, cx, cy));
    }
    // A swirl turns: 15 pixels right of the centre shows the source 15 pixels out and
    // intensity x 8 x ((R - r) / R)^2 radians round.
    const double ox = cx + 0.5, oy = cy + 0.5, radius = 30.5, r = 15;
    Bitmap swirled = engine::applyFillEffect(src, {.kind = Kind::Swirl, .intensity = 0.4});
    double turn = 0.4 * 8 * std::pow((radius - r) / radius, 2);
    EXPECT_NEAR(at(swirled, cx + 15, cy)[0], redAt(ox + r * std::cos(turn)), 2);
    EXPECT_NEAR(at(swirled, cx + 15, cy)[1], redAt(oy + r * std::sin(turn)), 2);
    // A bulge magnifies: the pixel at p shows the source at p (r / R)^(intensity - 1).
    Bitmap bulged = engine::applyFillEffect(src, {.kind = Kind::Bulge, .intensity = 1.7});
    EXPECT_NEAR(at(bulged, cx + 15, cy)[0], redAt(ox + r * std::pow(r / radius, 0.7)), 2);
    EXPECT_NEAR(at(bulged, cx, cy + 20)[1], redAt(oy + 20 * std::pow(20 / radius, 0.7)), 2);
}

TEST(FillEffectTest, CrystallizeCellsAreFlatPatchesOfTheirSeedsColour) {
    Bitmap src = makeBitmap(64, 40, ramp);  // every pixel a colour of its own
    std::set<uint32_t> inSource;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            Rgba c = at(src, x, y);
            inSource.insert(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
        }
    Bitmap out = engine::applyFillEffect(src, {.kind = Kind::Crystallize, .numTiles = 8, .seed = 3});
    std::set<uint32_t> colours;
    int sameAsRight = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            Rgba c = at(out, x, y);
            uint32_t key = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
            colours.insert(key);
            EXPECT_TRUE(inSource.count(key)) << x << "," << y;
            if (x + 1 < 64 && at(out, x + 1, y) == c) ++sameAsRight;
        }
    // 8 cells of 8 pixels across, 5 down: 40 seeds, 40 patches.
    EXPECT_LE(colours.size(), 40u);
    EXPECT_GE(colours.size(), 30u);
    EXPECT_GT(sameAsRight, 64 * 40 * 3 / 4);
    // Every pixel has the colour under the seed nearest to it, whatever the seed.
    for (uint64_t seed = 0; seed < 20; ++seed) {
        Bitmap cells = engine::applyFillEffect(src, {.kind = Kind::Crystallize, .numTiles = 8, .seed = seed});
        auto grid = engine::warps::crystalSeeds(64, 40, 8, seed);
        ASSERT_EQ(grid.seeds.size(), 40u);
        int wrong = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x) {
                const engine::Point* best = nullptr;
                double bestD = 1e300, secondD = 1e300;
                for (const auto& p : grid.seeds) {
                    double d = std::pow(p.x - (x + 0.5), 2) + std::pow(p.y - (y + 0.5), 2);
                    if (d < bestD)
                        secondD = bestD, bestD = d, best = &p;
                    else
                        secondD = std::min(secondD, d);
                }
                bool tie = secondD - bestD < 1e-3;  // either seed will do
                if (!tie && at(cells, x, y) != at(src, int(best->x), int(best->y))) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "seed " << seed;
    }
}

TEST(FillEffectTest, OpTileShowsAShrunkNeighbourhoodInEachTile) {
    Bitmap src = makeBitmap(64, 64, ramp);
    Bitmap out = engine::applyFillEffect(src, {.kind = Kind::OpTile, .numPixels = 8, .scale = 4});
    // Tiles are laid from the centre (32): the tile of pixels 32 to 39 has its centre at 36, and
    // a pixel at distance d from it shows the source at 4 d from it.
    auto shown = [](double tileCentre, int x) { return redAt(tileCentre + (x + 0.5 - tileCentre) * 4); };
    for (int x = 32; x < 40; ++x) {
        EXPECT_NEAR(at(out, x, 36)[0], shown(36, x), 2) << x;
        EXPECT_NEAR(at(out, 36, x)[1], shown(36, x), 2) << x;
    }
    // Pixels the scale leads outside the picture take its edge.
    EXPECT_EQ(at(out, 63, 63), at(src, 63, 63));
    // Turned tiles are the upright ones turned: a quarter turn maps columns to rows.
    Bitmap turned =
        engine::applyFillEffect(src, {.kind = Kind::OpTile, .numPixels = 8, .angle = 90, .scale = 4});
    for (int x = 32; x < 40; ++x) EXPECT_NEAR(at(turned, x, 36)[0], shown(36, x), 2) << x;
    // Two pixels a content unit make tiles of 16: pixels 32 to 47, centred on 40.
    Bitmap doubled = engine::applyFillEffect(src, {.kind = Kind::OpTile, .numPixels = 8, .scale = 4}, 2);
    EXPECT_NEAR(at(doubled, 37, 40)[0], shown(40, 37), 2);
}

TEST(FillEffectTest, FrostedGlassTakesEveryPixelFromCloseBy) {
    Bitmap src = makeBitmap(200, 20, [](int x, int y) { return Rgba{uint8_t(x), uint8_t(y), 0, 255}; });
    Bitmap out = engine::applyFillEffect(src, {.kind = Kind::FrostedGlass, .seed = 11});
    const int reach = 3;  // 1.5 % of 200
    int moved = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x) {
            Rgba c = at(out, x, y);
            EXPECT_LE(std::abs(c[0] - x), reach) << x << "," << y;
            EXPECT_LE(std::abs(c[1] - y), reach) << x << "," << y;
            if (c[0] != x || c[1] != y) ++moved;
        }
    EXPECT_GT(moved, 200 * 20 / 2);
}

TEST(FillEffectTest, LinearWipeRampsAlphaAlongItsDirection) {
    Bitmap src = makeBitmap(100, 10, [](int, int) { return Rgba{50, 60, 70, 200}; });
    struct Wipe {
        engine::Point direction;
        double smoothness, progress;
        int x, y;
        int alpha;
    };
    const Wipe kWipes[] = {
        {{1, 0}, 0, 0, 0, 5, 200},      {{1, 0}, 0, 1, 99, 5, 0},      {{1, 0}, 0, 0.5, 40, 5, 0},
        {{1, 0}, 0, 0.5, 60, 5, 200},   {{-1, 0}, 0, 0.5, 40, 5, 200}, {{-1, 0}, 0, 0.5, 60, 5, 0},
        {{1, 0}, 0.5, 0.5, 50, 5, 100}, {{1, 0}, 0.5, 0.5, 25, 5, 0},  {{1, 0}, 0.5, 0.5, 76, 5, 200},
        {{0, 0}, 0, 0.5, 40, 5, 0},  // no direction: left to right
    };
    for (const Wipe& w : kWipes) {
        Bitmap out = engine::applyFillEffect(src, {.kind = Kind::LinearWipe,
                                                   .direction = w.direction,
                                                   .smoothness = w.smoothness,
                                                   .progress = w.progress});
        Rgba c = at(out, w.x, w.y);
        EXPECT_NEAR(c[3], w.alpha, 6)
            << w.direction.x << " s " << w.smoothness << " p " << w.progress << " x " << w.x;
        EXPECT_EQ(c[0], 50);
    }
}

}  // namespace

namespace {

// Every byte from a fixed hash of its place: colours and alphas of all kinds, no pattern a
// shortcut could lean on.
Bitmap noise(engine::PixelLayout layout) {
    Bitmap b(97, 61, layout);
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < static_cast<size_t>(b.pitch()) * static_cast<size_t>(b.height()); ++i) {
        h = (h ^ static_cast<uint32_t>(i)) * 16777619u;
        b.pixels()[i] = static_cast<uint8_t>(h >> 13);
    }
    return b;
}

uint64_t fingerprint(const Bitmap& b) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < static_cast<size_t>(b.pitch()) * static_cast<size_t>(b.height()); ++i)
        h = (h ^ b.pixels()[i]) * 1099511628211ull;
    return h;
}

}  // namespace

// The bytes each filter gave when it still made a new bitmap of a copy of its source (fingerprints
// of the results then): filtering into a buffer that held something else must give them too.
TEST(FillEffectTest, FiltersIntoAUsedBufferGiveTheBytesTheyAlwaysGave) {
    const FillEffect kEffects[] = {
        {.kind = Kind::Grayscale},
        {.kind = Kind::Sepia, .intensity = 0.7},
        {.kind = Kind::Invert},
        {.kind = Kind::Swirl, .intensity = 0.4},
        {.kind = Kind::Bulge, .intensity = 1.7},
        {.kind = Kind::Crystallize, .numTiles = 9, .seed = 5},
        {.kind = Kind::OpTile, .numPixels = 7, .angle = 0, .scale = 5},
        {.kind = Kind::OpTile, .numPixels = 7, .angle = 30, .scale = 3},
        {.kind = Kind::FrostedGlass, .seed = 3},
        {.kind = Kind::LinearWipe, .direction = {1, 1}, .smoothness = 0.2, .progress = 0.5},
    };
    // Per layout: the effects in order, then the tint {0.3, 0.6, 0.9, 0.5}.
    const uint64_t kRgba[] = {0x7859f6d34a68fc3full, 0xb16c42903181c036ull, 0x94c4547a50753dedull,
                              0xe767e8ece91f2196ull, 0x1be0fa314c9310f5ull, 0xdc6320d61385ff30ull,
                              0x84104560ad4d7516ull, 0x2169b3aaaf545f0eull, 0x120c380bd34c2ad8ull,
                              0xce265c0147b3ed0bull, 0x31ccf3abdf1561a5ull};
    const uint64_t kBgra[] = {0x020d9b93e908e38full, 0x55194a2bc3e14068ull, 0x94c4547a50753dedull,
                              0xe767e8ece91f2196ull, 0x1be0fa314c9310f5ull, 0xdc6320d61385ff30ull,
                              0x84104560ad4d7516ull, 0x2169b3aaaf545f0eull, 0x120c380bd34c2ad8ull,
                              0xce265c0147b3ed0bull, 0x0ad272a3ca2c5540ull};
    for (engine::PixelLayout layout : {engine::PixelLayout::Rgba, engine::PixelLayout::Bgra}) {
        const uint64_t* want = layout == engine::PixelLayout::Rgba ? kRgba : kBgra;
        const Bitmap src = noise(layout);
        for (size_t i = 0; i < std::size(kEffects); ++i) {
            SCOPED_TRACE(std::string(engine::fillEffectName(kEffects[i].kind)) + " #" + std::to_string(i));
            EXPECT_EQ(fingerprint(engine::applyFillEffect(src, kEffects[i], 2)), want[i]);
            Bitmap used = noise(layout == engine::PixelLayout::Rgba ? engine::PixelLayout::Bgra
                                                                    : engine::PixelLayout::Rgba);
            used = Bitmap(src.width(), src.height(), layout, used.takeStorage());
            std::fill(used.pixels(), used.pixels() + used.pitch() * used.height(), uint8_t{0xa5});
            engine::applyFillEffect(src, kEffects[i], 2, used);
            EXPECT_EQ(fingerprint(used), want[i]);
        }
        Bitmap tinted = src.copy();
        engine::multiplyTint(tinted, {0.3f, 0.6f, 0.9f, 0.5f});
        EXPECT_EQ(fingerprint(tinted), want[std::size(kEffects)]);
    }
}
