#include "engine/display/image_cache.hpp"

namespace engine {

std::optional<ImageCache::Ref> ImageCache::acquire(const std::filesystem::path& file) {
    std::string key = file.string();
    if (auto it = m_byPath.find(key); it != m_byPath.end())
        return Ref{it->second, m_entries[it->second].generation};
    Texture texture;
    if (m_renderer) {
        std::optional<Bitmap> pixels = m_renderer->decodeImage(file);
        if (!pixels) return std::nullopt;  // the backend said why
        texture = m_renderer->createTexture(*pixels);
        if (!texture) return std::nullopt;
    }
    uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<uint32_t>(m_entries.size());
        m_entries.emplace_back();
    }
    Entry& e = m_entries[index];
    e.key = key;
    e.texture = std::move(texture);
    e.kept = false;
    e.live = true;
    m_byPath.emplace(std::move(key), index);
    return Ref{index, e.generation};
}

const Texture* ImageCache::texture(Ref ref) const {
    if (ref.index == 0 || ref.index >= m_entries.size()) return nullptr;
    const Entry& e = m_entries[ref.index];
    return e.live && e.generation == ref.generation ? &e.texture : nullptr;
}

void ImageCache::keep(Ref ref) {
    if (texture(ref)) m_entries[ref.index].kept = true;
}

void ImageCache::release() {
    for (uint32_t i = 1; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (!e.live) continue;
        if (e.kept) {
            e.kept = false;
            continue;
        }
        m_byPath.erase(e.key);
        e.key.clear();
        e.texture.reset();
        e.live = false;
        ++e.generation;
        m_free.push_back(i);
    }
}

}  // namespace engine
