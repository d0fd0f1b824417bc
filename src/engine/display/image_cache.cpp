/*
 * Hands out one shared texture per path through two tables kept in step: a path finds a Ref, and
 * the Ref finds the entry that owns the texture. A mark set by keep lasts for one release, so a
 * texture still needed must be marked again before the next.
 */
#include "engine/display/image_cache.hpp"

namespace engine {

std::optional<ImageCache::Ref> ImageCache::acquire(const std::filesystem::path& file) {
    std::string key = file.string();
    if (auto it = m_byPath.find(key); it != m_byPath.end()) return it->second;
    Texture texture;
    if (m_renderer) {
        std::optional<Bitmap> pixels = m_renderer->decodeImage(file);
        // Nothing is recorded on failure, so a later acquire tries the file again.
        if (!pixels) return std::nullopt;  // the backend said why
        texture = m_renderer->createTexture(*pixels);
        if (!texture) return std::nullopt;
    }
    Ref ref = m_entries.insert(Entry{std::move(texture)});
    m_byPath.emplace(std::move(key), ref);
    return ref;
}

const Texture* ImageCache::texture(Ref ref) const {
    const Entry* e = m_entries.find(ref);
    return e ? &e->texture : nullptr;
}

void ImageCache::keep(Ref ref) {
    if (Entry* e = m_entries.find(ref)) e->kept = true;
}

void ImageCache::release() {
    for (auto it = m_byPath.begin(); it != m_byPath.end();) {
        Entry* e = m_entries.find(it->second);
        if (e && e->kept) {
            e->kept = false;
            ++it;
            continue;
        }
        m_entries.erase(it->second);
        it = m_byPath.erase(it);
    }
}

}  // namespace engine
