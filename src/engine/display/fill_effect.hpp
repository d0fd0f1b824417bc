// Image filters an image's fill can carry: colour filters (grayscale, sepia, invert), warps
// (swirl, bulge, op-art tile, frosted glass), crystallize and a linear wipe of the alpha. They
// run on the CPU, once, when an image is rasterised (ImageObject keeps the result): nothing of
// them runs per frame. Every filter is a pure function of its input and its parameters, the
// seed included, so the same picture always comes out byte for byte the same.
//
// Geometry is measured in the bitmap's pixels, with the circle of swirl and bulge centred and
// of half the width; op-art tiles are numPixels content units, so the caller says how many
// pixels a content unit has. Warps sample with bilinear filtering and clamp at the edges. The
// bitmap's layout (RGBA or BGRA) is kept and honoured. An empty bitmap gives an empty one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/geometry.hpp"
#include "engine/display/bitmap.hpp"

namespace engine {

struct FillEffect {
    enum class Kind { Grayscale, Sepia, Invert, Swirl, Bulge, Crystallize, OpTile, FrostedGlass, LinearWipe };
    Kind kind = Kind::Grayscale;
    double intensity = 1;                         // sepia (0 to 1), swirl, bulge
    int numTiles = 32;                            // crystallize: seeds across the width
    double numPixels = 20, angle = 0, scale = 5;  // op-art tile: tile size, degrees, shrink
    Point direction{1, 0};                        // linear wipe: where the picture goes first
    double smoothness = 0, progress = 0;          // linear wipe: width of the ramp, 0 to 1 done
    uint64_t seed = 0;                            // crystallize jitter, frosted-glass hash

    bool operator==(const FillEffect& o) const;
};

// The name shown in tree dumps: "grayscale", "sepia", "invert", "swirl", "bulge",
// "crystallize", "opTile", "frostedGlass", "linearWipe".
std::string_view fillEffectName(FillEffect::Kind kind);

// A new bitmap of the same size and layout: the effect applied to src. Pure and deterministic.
// pixelsPerUnit turns content units (op-art tile size) into the bitmap's pixels.
Bitmap applyFillEffect(const Bitmap& src, const FillEffect& effect, double pixelsPerUnit = 1);
// The same into out, which has src's size and layout and is not src: every pixel of it is
// written, so a buffer used before serves (no allocation of its own beyond small tables).
void applyFillEffect(const Bitmap& src, const FillEffect& effect, double pixelsPerUnit, Bitmap& out);

// Multiplies every pixel's colour channels by the tint (alpha too), in place.
void multiplyTint(Bitmap& bitmap, Color tint);

}  // namespace engine
