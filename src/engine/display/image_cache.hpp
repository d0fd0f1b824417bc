// The textures of image files, one per file, owned by the cache: images that show the same
// file share its texture and refer to it by a Ref that goes stale, never dangles, when the
// cache lets the file go. The display tree owns the cache and releases what nothing on the
// stage shows when a scene ends or when asked (DisplayTree::releaseImageCache).
//
// The textures together are held to a byte budget: when a new file pushes them over it, the
// least recently drawn textures are let go (never the new one), while their Refs stay good;
// a Ref whose texture went is decoded and uploaded again the next time it is drawn. So a long
// play through many pictures keeps a few of them, not all it has seen.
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
    // A few pictures of the game screen at content scale 2 besides everything a screen shows.
    static constexpr size_t kDefaultBudget = size_t{32} << 20;

    explicit ImageCache(RenderBackend* renderer, size_t budgetBytes = kDefaultBudget)
        : m_renderer(renderer), m_budget(budgetBytes) {}

    // The file's texture, decoded and uploaded on first use; nullopt (logged) when it does
    // not decode or does not upload.
    std::optional<Ref> acquire(const std::filesystem::path& file);
    // The texture to draw: loaded again if the budget let it go. Null when the ref is stale
    // (released) or empty, or the file no longer loads. The pointer is good until the next
    // acquire or release: keep the Ref, not the pointer.
    const Texture* texture(Ref ref);

    // Keeps the texture through the next release().
    void keep(Ref ref);
    // Releases every texture not kept since the last release.
    void release();
    size_t size() const { return m_byPath.size(); }
    // Bytes of the textures held now, and the most they may hold.
    size_t bytes() const { return m_bytes; }
    void setBudget(size_t bytes);
    // Files decoded and uploaded so far (first loads and loads again): for tests and soaks.
    size_t loadCount() const { return m_loads; }

  private:
    struct Entry {
        std::string file;
        Texture texture;
        bool kept = false;
        bool failed = false;  // did not load again: not tried a second time
        uint64_t lastDrawn = 0;
    };
    // The file's texture into e; false when it does not load.
    bool load(Entry& e);
    // Lets the least recently drawn textures go until the budget holds, sparing `spare`.
    void trim(const Entry* spare);
    static size_t bytesOf(const Texture& t) {
        return static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()) * 4;
    }

    RenderBackend* m_renderer;
    size_t m_budget;
    size_t m_bytes = 0;
    size_t m_loads = 0;
    uint64_t m_clock = 0;
    SlotMap<ImageTag, Entry> m_entries;
    std::unordered_map<std::string, Ref> m_byPath;  // the live entries, by file
};

}  // namespace engine
