/*
 * Maps each path string to a slot whose texture may come and go while its Ref stays valid. Loading
 * adds to the byte count; trim and release subtract the same amount. A clock stamped on use gives
 * trim its order.
 */
#include "engine/display/image_cache.hpp"

namespace engine {

bool ImageCache::load(Entry& e) {
    if (!m_renderer) return true;
    Texture texture = m_renderer->loadTexture(e.file);
    if (!texture) return false;  // the backend said why
    m_bytes += bytesOf(texture);
    e.texture = std::move(texture);
    ++m_loads;
    return true;
}

std::optional<ImageCache::Ref> ImageCache::acquire(const std::filesystem::path& file) {
    std::string key = file.string();
    // A hit may have lost its texture; texture() loads it again.
    if (auto it = m_byPath.find(key); it != m_byPath.end()) return it->second;
    Entry entry{key, {}};
    if (!load(entry)) return std::nullopt;
    entry.lastDrawn = ++m_clock;
    Ref ref = m_entries.insert(std::move(entry));
    m_byPath.emplace(std::move(key), ref);
    // Comes after both inserts, since trim walks the path map.
    trim(m_entries.find(ref));
    return ref;
}

const Texture* ImageCache::texture(Ref ref) {
    Entry* e = m_entries.find(ref);
    if (!e) return nullptr;
    e->lastDrawn = ++m_clock;
    if (m_renderer && !e->texture) {
        // Let go by the budget: loaded again. (Trimmed at the next new file, never mid-frame.)
        if (e->failed || !load(*e)) {
            // Stays set until release drops the entry.
            e->failed = true;
            return nullptr;
        }
    }
    return &e->texture;
}

void ImageCache::keep(Ref ref) {
    if (Entry* e = m_entries.find(ref)) e->kept = true;
}

void ImageCache::setBudget(size_t bytes) {
    m_budget = bytes;
    trim(nullptr);
}

// With a 32 MiB budget, eight 1024 x 1024 textures (4 MiB each) fit; a ninth evicts one.
void ImageCache::trim(const Entry* spare) {
    while (m_bytes > m_budget) {
        Entry* oldest = nullptr;
        for (auto& [path, ref] : m_byPath) {
            Entry* e = m_entries.find(ref);
            if (e && e != spare && e->texture && (!oldest || e->lastDrawn < oldest->lastDrawn)) oldest = e;
        }
        // The spared texture alone may exceed the budget.
        if (!oldest) return;
        m_bytes -= bytesOf(oldest->texture);
        oldest->texture.reset();
    }
}

void ImageCache::release() {
    for (auto it = m_byPath.begin(); it != m_byPath.end();) {
        Entry* e = m_entries.find(it->second);
        if (e && e->kept) {
            // A keep lasts for one release only.
            e->kept = false;
            ++it;
            continue;
        }
        if (e) m_bytes -= bytesOf(e->texture);
        m_entries.erase(it->second);
        it = m_byPath.erase(it);
    }
}

}  // namespace engine
