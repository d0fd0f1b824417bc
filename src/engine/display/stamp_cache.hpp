// Image files decoded for stamping into canvases (a brush, a sticker), owned by the display tree
// and kept for its life: a brush is decoded once however often it is stamped, and a stamp
// allocates nothing. Each file is kept at the canvas's pixels per content unit (its natural size
// times that, from its "@2x" version when the scale calls for it) and in the canvas's layout,
// with the factors an erase multiplies by, so stamping is one pass over the pixels.
//
// A file that is missing or does not decode is logged once and refused from then on, without
// another try.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/display/bitmap.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"

namespace engine {

class DisplayTree;

class StampCache {
  public:
    struct Stamp {
        Bitmap pixels;
        // 255 minus the pixel's alpha, on each of its four bytes: what erasing keeps of the
        // destination, byte for byte.
        std::vector<uint8_t> keep;
        // Per row, in pixels: where the row erases anything ([first, last)), and the run inside
        // it that it clears outright ([clearFrom, clearTo), empty when none), so an erase skips
        // a round brush's corners and clears its middle without multiplying.
        struct Row {
            int first = 0, clearFrom = 0, clearTo = 0, last = 0;
        };
        std::vector<Row> rows;
        bool erasesAnything = false;  // some pixel is not fully transparent
    };

    explicit StampCache(DisplayTree& tree) : m_tree(tree) {}

    // The file ready to stamp at pixelsPerUnit in layout; null when it does not load.
    const Stamp* get(const std::string& file, BaseDir base, double pixelsPerUnit, PixelLayout layout);
    // Files decoded so far (refused ones included): for tests and soaks.
    size_t decodeCount() const { return m_decodes; }

  private:
    struct Entry {
        BaseDir base;
        double pixelsPerUnit;
        PixelLayout layout;
        bool failed = false;
        Stamp stamp;
    };
    Entry make(const std::string& file, BaseDir base, double pixelsPerUnit, PixelLayout layout);

    DisplayTree& m_tree;
    // By file name; a name has one entry per base, scale and layout it was asked for.
    std::unordered_map<std::string, std::vector<Entry>> m_byFile;
    size_t m_decodes = 0;
};

}  // namespace engine
