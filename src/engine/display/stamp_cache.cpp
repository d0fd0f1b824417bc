/*
 * Turns an image file into a stamp: the file is located, decoded, scaled to the canvas's pixels
 * and converted to its layout, then its alpha gives the erase factors and the runs of each row. A
 * lookup by name, base, scale and layout comes first, and only a miss does this work. Failures are
 * stored like successes, so a repeated request ends at the lookup.
 */
#include "engine/display/stamp_cache.hpp"

#include <cmath>
#include <system_error>

#include "engine/display/display_tree.hpp"
#include "engine/storage/storage.hpp"

namespace engine {

const StampCache::Stamp* StampCache::get(const std::string& file, BaseDir base, double pixelsPerUnit,
                                         PixelLayout layout) {
    auto& entries = m_byFile[file];
    for (const Entry& e : entries)
        if (e.base == base && e.pixelsPerUnit == pixelsPerUnit && e.layout == layout)
            return e.failed ? nullptr : &e.stamp;
    // Growing the vector can move its entries, so a pointer from an earlier get() for this name
    // holds only until another base, scale or layout is added. Entries of other names stay put.
    entries.push_back(make(file, base, pixelsPerUnit, layout));
    return entries.back().failed ? nullptr : &entries.back().stamp;
}

StampCache::Entry StampCache::make(const std::string& file, BaseDir base, double pixelsPerUnit,
                                   PixelLayout layout) {
    ++m_decodes;
    // Marked failed from the start, so an early return below yields a refused entry; only the last
    // step clears the mark.
    Entry entry{base, pixelsPerUnit, layout, true, {}};
    RenderBackend* renderer = m_tree.renderer();
    const Storage* storage = m_tree.storage();
    std::filesystem::path wanted = storage ? storage->pathFor(file, base) : std::filesystem::path(file);
    std::filesystem::path found = m_tree.resolveImage(wanted);
    if (found.empty()) {
        m_tree.log().warning("display", "stamp image not found: " + file);
        return entry;
    }
    if (!renderer) {
        m_tree.log().warning("display", "stamp image cannot be decoded without a renderer: " + file);
        return entry;
    }
    std::optional<Bitmap> decoded = renderer->decodeImage(found);
    if (!decoded || decoded->empty()) return entry;  // the backend said why
    // The natural size in content units comes from the plain file; a sharp "@2x" version is
    // twice it, give or take a pixel.
    double naturalWidth = decoded->width(), naturalHeight = decoded->height();
    std::error_code ec;
    // Any path but the wanted one is taken as the double-size version. Halving 101 pixels gives
    // 50.5, so the plain file's own width, say 50, replaces it when it can be read.
    if (found != wanted) {
        naturalWidth /= 2, naturalHeight /= 2;
        if (std::filesystem::is_regular_file(wanted, ec))
            if (auto plain = renderer->imageSize(wanted))
                naturalWidth = plain->width, naturalHeight = plain->height;
    }
    int w = std::max(1, static_cast<int>(std::lround(naturalWidth * pixelsPerUnit)));
    int h = std::max(1, static_cast<int>(std::lround(naturalHeight * pixelsPerUnit)));
    Bitmap scaled = scaledBitmap(
        *decoded, {0, 0, static_cast<double>(decoded->width()), static_cast<double>(decoded->height())}, w,
        h);
    entry.stamp.pixels = convertedBitmap(scaled, layout);
    const Bitmap& px = entry.stamp.pixels;
    size_t bytes = static_cast<size_t>(px.width()) * static_cast<size_t>(px.height()) * 4;
    entry.stamp.keep.resize(bytes);
    for (size_t i = 0; i < bytes; i += 4) {
        auto keep = static_cast<uint8_t>(255 - px.pixels()[i + 3]);
        for (size_t c = 0; c < 4; ++c) entry.stamp.keep[i + c] = keep;
        if (keep != 255) entry.stamp.erasesAnything = true;
    }
    for (int y = 0; y < px.height(); ++y) {
        const uint8_t* keep =
            entry.stamp.keep.data() + static_cast<size_t>(y) * static_cast<size_t>(px.pitch());
        // With 16 pixels, of which 5 to 13 are visible and 6 to 12 opaque, the scans give first 5,
        // clearFrom 6, clearTo 13, last 14. Rounding widens the outer range to [4, 16) but shrinks
        // the cleared run to [8, 12), since clearing a partly kept pixel would lose it. Only the
        // first opaque run is recorded; later ones are multiplied by 0.
        StampCache::Stamp::Row r;
        int x = 0;
        while (x < px.width() && keep[x * 4] == 255) ++x;
        r.first = x;
        r.last = px.width();
        while (r.last > r.first && keep[(r.last - 1) * 4] == 255) --r.last;
        while (x < r.last && keep[x * 4] != 0) ++x;
        r.clearFrom = r.clearTo = x;
        while (r.clearTo < r.last && keep[r.clearTo * 4] == 0) ++r.clearTo;
        // In whole blocks of four pixels, the width of one wide step of the erase: multiplying
        // by 255 keeps a byte and by 0 clears it, so the parts may grow into their neighbours.
        r.first &= ~3;
        r.last = std::min((r.last + 3) & ~3, px.width());
        r.clearFrom = std::min((r.clearFrom + 3) & ~3, r.last);
        r.clearTo = std::max(r.clearTo & ~3, r.clearFrom);
        entry.stamp.rows.push_back(r);
    }
    entry.failed = false;
    return entry;
}

}  // namespace engine
