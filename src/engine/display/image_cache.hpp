// The textures of image files, one per file, owned by the cache: images that show the same
// file share its texture and refer to it by a Ref that goes stale, never dangles, when the
// cache lets the texture go. The display tree owns the cache and releases what nothing on
// the stage shows when a scene ends or when asked (DisplayTree::releaseImageCache).
// Without a renderer every file "loads" as an empty texture, so layouts work in tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/display/render_backend.hpp"

namespace engine {

class ImageCache {
  public:
    struct Ref {
        uint32_t index = 0;  // 0 is no image
        uint32_t generation = 0;
    };

    explicit ImageCache(RenderBackend* renderer) : m_renderer(renderer) {}

    // The file's texture, decoded and uploaded on first use; nullopt (logged) when it does
    // not decode or does not upload.
    std::optional<Ref> acquire(const std::filesystem::path& file);
    // Null when the ref is stale (the texture was released) or empty. The pointer is good until
    // the next acquire or release: keep the Ref, not the pointer.
    const Texture* texture(Ref ref) const;

    // Keeps the texture through the next release().
    void keep(Ref ref);
    // Releases every texture not kept since the last release.
    void release();
    size_t size() const { return m_byPath.size(); }

  private:
    struct Entry {
        std::string key;
        Texture texture;
        uint32_t generation = 1;
        bool kept = false;
        bool live = false;
    };
    RenderBackend* m_renderer;
    std::vector<Entry> m_entries = std::vector<Entry>(1);  // entry 0 is never used
    std::vector<uint32_t> m_free;
    std::unordered_map<std::string, uint32_t> m_byPath;
};

}  // namespace engine
