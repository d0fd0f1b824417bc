// The fill effects that move pixels rather than recolour them, behind applyFillEffect (see
// fill_effect.hpp for what each does). Each returns a new bitmap of the source's size and layout;
// the source must not be empty.
#pragma once

#include <cstdint>

#include "engine/display/bitmap.hpp"

namespace engine::warps {

// Turns the inside of the centred circle of half the width by intensity x 8 x ((R - r) / R)^2
// radians at distance r from the centre.
Bitmap swirl(const Bitmap& src, double intensity);
// Inside the centred circle of half the width, the pixel at p (from the centre) shows the source
// at p x (r / R)^(intensity - 1): above 1 the middle swells, below it shrinks.
Bitmap bulge(const Bitmap& src, double intensity);
// Voronoi cells of one seed per square of a numTiles-wide grid, jittered by the seed's hash;
// every cell takes the colour under its seed.
Bitmap crystallize(const Bitmap& src, int numTiles, uint64_t seed);
// Tiles of tilePixels (turned by angleDegrees about the centre), each showing its neighbourhood
// of scale times its size, shrunk to fit.
Bitmap opTile(const Bitmap& src, double tilePixels, double angleDegrees, double scale);
// Every pixel shows one from up to 1.5 % of the width away, picked by a fixed hash of its place.
Bitmap frostedGlass(const Bitmap& src, uint64_t seed);

}  // namespace engine::warps
