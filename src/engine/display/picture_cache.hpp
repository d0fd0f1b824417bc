// Memory a cover build reuses instead of asking the system for it again: decoded picture files,
// and the buffers of big bitmaps that went away (a removed canvas, a layer's filtered pixels).
// Both belong to the display tree and are bounded, so nothing grows per build.
//
// A restart builds the same picture into a new cover: decoding its file again and touching fresh
// megabytes (each first touch of a page is a fault in the kernel) cost more than the filter
// itself. DecodedImages keeps the most recently used files decoded, up to a byte budget (the
// newest one is kept even when alone it is over); BitmapPool keeps a few freed buffers and hands
// back the smallest that fits.
//
// How it fails: a file that does not decode is not kept (the renderer said why) and is tried
// again the next time it is asked for; without a renderer nothing decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "engine/display/bitmap.hpp"
#include "engine/display/render_backend.hpp"

namespace engine {

class DecodedImages {
  public:
    static constexpr size_t kDefaultBudget = size_t{12} << 20;  // a few pictures at scale 2

    explicit DecodedImages(RenderBackend* renderer, size_t budgetBytes = kDefaultBudget)
        : m_renderer(renderer), m_budget(budgetBytes) {}

    // The file's pixels in RGBA order, decoded on first use; null when it does not decode. The
    // pointer is good until the next get() or clear().
    const Bitmap* get(const std::filesystem::path& file);
    // Forgets every file (the display tree does when a scene's view goes).
    void clear() { m_entries.clear(); }

    size_t size() const { return m_entries.size(); }
    size_t bytes() const;
    // Files decoded so far: for tests and soaks.
    size_t decodeCount() const { return m_decodes; }

  private:
    struct Entry {
        std::string file;
        Bitmap pixels;
    };
    RenderBackend* m_renderer;
    size_t m_budget;
    std::list<Entry> m_entries;  // the most recently used first
    size_t m_decodes = 0;
};

class BitmapPool {
  public:
    static constexpr size_t kMaxBuffers = 4;
    // Buffers below this are left to the allocator, which is quick with them.
    static constexpr size_t kMinBytes = size_t{256} << 10;

    // A transparent black bitmap, in a kept buffer when one is big enough.
    Bitmap take(int width, int height, PixelLayout layout);
    // Keeps the bitmap's buffer for a later take(); the oldest goes when the pool is full.
    void give(Bitmap&& bitmap);

    size_t size() const { return m_buffers.size(); }
    size_t bytes() const;

  private:
    std::vector<std::vector<uint8_t>> m_buffers;  // the oldest first
};

}  // namespace engine
