// The fill effects that move pixels rather than recolour them, behind applyFillEffect (see
// fill_effect.hpp for what each does). Each writes every pixel of `out`, which has the source's
// size and layout and is not the source; the source must not be empty.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/geometry.hpp"
#include "engine/display/bitmap.hpp"

namespace engine::warps {

// Turns the inside of the centred circle of half the width by intensity x 8 x ((R - r) / R)^2
// radians at distance r from the centre.
void swirl(const Bitmap& src, double intensity, Bitmap& out);
// Inside the centred circle of half the width, the pixel at p (from the centre) shows the source
// at p x (r / R)^(intensity - 1): above 1 the middle swells, below it shrinks.
void bulge(const Bitmap& src, double intensity, Bitmap& out);
// Voronoi cells of one seed per square of a numTiles-wide grid, jittered by the seed's hash;
// every cell takes the colour under its seed.
void crystallize(const Bitmap& src, int numTiles, uint64_t seed, Bitmap& out);
// The seeds crystallize uses for a picture of width x height, row by row: `cols` squares of
// `cell` pixels across (numTiles, within 1 and the width), as many rows as cover the height.
struct CrystalSeeds {
    int cols = 0, rows = 0;
    float cell = 0;
    std::vector<Point> seeds;
};
CrystalSeeds crystalSeeds(int width, int height, int numTiles, uint64_t seed);
// Tiles of tilePixels (turned by angleDegrees about the centre), each showing its neighbourhood
// of scale times its size, shrunk to fit.
void opTile(const Bitmap& src, double tilePixels, double angleDegrees, double scale, Bitmap& out);
// Every pixel shows one from up to 1.5 % of the width away, picked by a fixed hash of its place.
void frostedGlass(const Bitmap& src, uint64_t seed, Bitmap& out);

}  // namespace engine::warps
