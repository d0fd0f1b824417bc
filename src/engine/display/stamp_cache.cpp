#include "engine/display/stamp_cache.hpp"

#include <cmath>
#include <system_error>

#include "engine/display/display_tree.hpp"

namespace engine {

const StampCache::Stamp* StampCache::get(const std::string& file, BaseDir base, double pixelsPerUnit,
                                         PixelLayout layout) {
    auto& entries = m_byFile[file];
    for (const Entry& e : entries)
        if (e.base == base && e.pixelsPerUnit == pixelsPerUnit && e.layout == layout)
            return e.failed ? nullptr : &e.stamp;
    entries.push_back(make(file, base, pixelsPerUnit, layout));
    return entries.back().failed ? nullptr : &entries.back().stamp;
}

StampCache::Entry StampCache::make(const std::string& file, BaseDir base, double pixelsPerUnit,
                                   PixelLayout layout) {
    ++m_decodes;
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
        uint8_t keep = static_cast<uint8_t>(255 - px.pixels()[i + 3]);
        entry.stamp.keep[i] = entry.stamp.keep[i + 1] = entry.stamp.keep[i + 2] = entry.stamp.keep[i + 3] =
            keep;
        if (keep != 255) entry.stamp.erasesAnything = true;
    }
    entry.failed = false;
    return entry;
}

}  // namespace engine
