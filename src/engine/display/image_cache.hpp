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

#include "engine/core/slot_map.hpp"
#include "engine/display/render_backend.hpp"

namespace engine {

class ImageCache {
  public:
    struct ImageTag;
    using Ref = Id<ImageTag>;  // empty: no image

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
        Texture texture;
        bool kept = false;
    };
    RenderBackend* m_renderer;
    SlotMap<ImageTag, Entry> m_entries;
    std::unordered_map<std::string, Ref> m_byPath;  // the live entries, by file
};

}  // namespace engine
