// Turned copies of textures for SDL's software renderer. Turned, SDL stretches a texture into
// one new surface and rotates it into another at every draw (some 20 to 40 µs for a 48 pixel
// spark); a copy kept per texture, angle step and destination size makes the same draw a
// plain blit.
//
// A copy starts from SDL's own (smoothed) stretch of the texture and turns it with bilinear
// filtering, as SDL turns a smoothed texture, about the true centre (SDL rounds its placement,
// so its image may sit a pixel off). Angles are rounded to whole degrees: under a quarter of
// a pixel at the corner of a 48 pixel image. A key is copied the second time it is asked for:
// a size or angle seen once (a growing particle) is drawn directly, at the old price.
//
// Owned by the render backend, which drops a texture's copies when the texture is released
// or its pixels change. The copies together hold at most the budget's bytes (16 MiB unless
// set); the least recently drawn go first. A copy that cannot be made is logged once and its
// key drawn directly from then on.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/display/texture.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SdlRotationCache {
  public:
    static constexpr size_t kDefaultBudget = 16u << 20;
    // Keys remembered, copied or not: bounds the memory of sizes and angles seen only once.
    static constexpr size_t kMaxKeys = 8192;

    struct Key {
        TextureId texture = 0;
        int angleStep = 0;                           // whole degrees, 0..359
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0;  // texture pixels
        int dstW = 0, dstH = 0;                      // output pixels, unturned
        auto operator<=>(const Key&) const = default;
    };
    // Where a copy lands, relative to the top-left corner of the unturned destination.
    struct Copy {
        SDL_Texture* texture = nullptr;  // null: nothing of it shows
        int x = 0, y = 0, width = 0, height = 0;
    };

    SdlRotationCache(SDL_Renderer* renderer, const Log& log, size_t budgetBytes = kDefaultBudget);
    ~SdlRotationCache();
    SdlRotationCache(const SdlRotationCache&) = delete;
    SdlRotationCache& operator=(const SdlRotationCache&) = delete;

    // The step of an angle in degrees (any value, finite).
    static int angleStep(double degrees);

    // The copy for key, made from source the second time it is asked for; nullopt when the
    // caller draws directly. Making a copy draws into a target of its own and puts the
    // renderer's target, viewport, clip and draw state back.
    std::optional<Copy> find(const Key& key, SDL_Texture* source);
    // Forgets every copy of the texture (released, or its pixels changed).
    void dropTexture(TextureId texture);
    // 0 turns the cache off and frees everything.
    void setBudget(size_t bytes);

    size_t copyCount() const { return m_copies; }  // textures held
    size_t bytes() const { return m_bytes; }
    size_t budget() const { return m_budget; }

  private:
    enum class State { Seen, Ready, Direct };
    struct Node {
        Key key;
        State state = State::Seen;
        Copy copy;
        size_t bytes = 0;
    };
    using Lru = std::list<Node>;

    // Makes the copy of node's key; false when it is not to be kept or SDL refuses.
    bool make(Node& node, SDL_Texture* source);
    // The source's pixels stretched to the key's destination size, into m_scaled.
    bool scaledPixels(SDL_Texture* source, const Key& key);
    void warnOnce(const char* what);
    void forget(Lru::iterator it);
    void trim();

    SDL_Renderer* m_renderer;
    const Log& m_log;
    size_t m_budget;
    size_t m_bytes = 0;
    size_t m_copies = 0;
    Lru m_lru;  // most recently drawn first
    std::map<Key, Lru::iterator> m_index;
    std::vector<uint32_t> m_scaled, m_turned;  // working pixels, kept to spare allocations
    bool m_warned = false;
};

}  // namespace engine
