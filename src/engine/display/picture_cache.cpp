/*
 * Two bounded stores of pixel memory. A file lookup walks a list kept in order of use and moves a
 * hit to the front; a miss decodes, inserts at the front and drops entries from the back until the
 * byte total fits the budget. The pool deals in raw buffers: giving strips a bitmap of its
 * storage, and taking wraps the tightest fit in a new bitmap.
 */
#include "engine/display/picture_cache.hpp"

namespace engine {

const Bitmap* DecodedImages::get(const std::filesystem::path& file) {
    std::string key = file.string();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->file == key) {
            // Splicing relinks the node without copying its pixels.
            m_entries.splice(m_entries.begin(), m_entries, it);
            return &m_entries.front().pixels;
        }
    if (!m_renderer) return nullptr;
    ++m_decodes;
    std::optional<Bitmap> decoded = m_renderer->decodeImage(file);
    if (!decoded || decoded->empty()) return nullptr;  // the backend said why
    m_entries.push_front({std::move(key), std::move(*decoded)});
    size_t total = bytes();
    // The size test spares the entry just added, whose address is returned. With a 12 MiB budget,
    // a new 6 MiB picture beside an 8 MiB one makes 14, so the older goes.
    while (m_entries.size() > 1 && total > m_budget) {
        const Bitmap& last = m_entries.back().pixels;
        total -= static_cast<size_t>(last.pitch()) * static_cast<size_t>(last.height());
        m_entries.pop_back();
    }
    return &m_entries.front().pixels;
}

size_t DecodedImages::bytes() const {
    size_t total = 0;
    for (const Entry& e : m_entries)
        total += static_cast<size_t>(e.pixels.pitch()) * static_cast<size_t>(e.pixels.height());
    return total;
}

Bitmap BitmapPool::take(int width, int height, PixelLayout layout) {
    if (width <= 0 || height <= 0) return {};
    const size_t wanted = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    size_t best = m_buffers.size();
    for (size_t i = 0; i < m_buffers.size(); ++i)
        if (m_buffers[i].capacity() >= wanted &&
            (best == m_buffers.size() || m_buffers[i].capacity() < m_buffers[best].capacity()))
            best = i;
    if (best == m_buffers.size()) return Bitmap(width, height, layout);
    std::vector<uint8_t> storage = std::move(m_buffers[best]);
    m_buffers.erase(m_buffers.begin() + static_cast<ptrdiff_t>(best));
    return Bitmap(width, height, layout, std::move(storage));
}

void BitmapPool::give(Bitmap&& bitmap) {
    std::vector<uint8_t> storage = bitmap.takeStorage();
    // Capacity counts here, not size, because take() matches on capacity.
    if (storage.capacity() < kMinBytes) return;
    if (m_buffers.size() >= kMaxBuffers) m_buffers.erase(m_buffers.begin());
    m_buffers.push_back(std::move(storage));
}

size_t BitmapPool::bytes() const {
    size_t total = 0;
    for (const auto& b : m_buffers) total += b.capacity();
    return total;
}

}  // namespace engine
