// The pixel loops the headless renderer drew with before pixman, kept as the yardstick of the
// compositing benchmark: a texture's pixels copied, blended or added into an output of 32-bit
// ARGB pixels (0xAARRGGBB in a uint32_t), upright and stretched, or turned, with nearest
// sampling and SDL's placement. They sample the source once per output pixel, blend four pixels
// at a time, pass over clear source pixels and touch nothing outside the clip.
//
// Plain functions over memory the caller owns. A call whose rectangles are empty or miss the
// clip draws nothing.
#pragma once

#include <cstdint>

#include "engine/display/render_backend.hpp"

namespace reference_loops {

using engine::IntRect;

// Where pixels land: rows `pitch` pixels apart, nothing drawn outside `clip` (which the caller
// keeps inside the pixels).
struct Target {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    IntRect clip;
};

// What is drawn: `part` of an image whose rows are `pitch` pixels apart.
struct Source {
    const uint32_t* pixels = nullptr;
    int pitch = 0;
    IntRect part;
};

// How a source pixel meets the output: replaced (only for a source without alpha, drawn at full
// opacity), blended by its alpha (source over) or added (its colour times its alpha, added and
// held at white).
enum class Op { Copy, Blend, Add };

// The colour and opacity a texture is drawn with, 0..255: each source channel is multiplied by
// its own, as SDL's colour and alpha modulation do.
struct Tint {
    uint32_t r = 255, g = 255, b = 255, a = 255;
    bool plain() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

// Source part stretched over dst (output pixels) with nearest sampling.
void drawUpright(const Target& target, const Source& source, IntRect dst, Tint tint, Op op);

// Source part stretched to dst's size and turned clockwise by `degrees` about dst's centre,
// nearest: what SDL's turned draw of the same destination shows.
void drawTurned(const Target& target, const Source& source, IntRect dst, double degrees, Tint tint, Op op);

// For each of n output columns (or rows) of a stretch of `from` source pixels starting at
// `first`, the source column it shows: SDL's nearest stretch, centred sampling on 16.16 fixed
// point. out holds n entries.
void stretchMap(int first, int from, int n, int* out);

}  // namespace reference_loops
