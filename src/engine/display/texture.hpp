// A texture the renderer holds, owned by whoever made it: it is released when its Texture is
// destroyed or reset. Move-only. A texture that outlives its backend releases nothing (the
// backend has freed everything it held by then), so an order mistake at shutdown costs no
// crash; the backend counts the textures alive, for soak tests.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/lifetime.hpp"

namespace engine {

class RenderBackend;
using TextureId = uint32_t;  // 0 is "no texture"

class Texture {
  public:
    Texture() = default;
    Texture(RenderBackend& backend, LifetimeToken backendAlive, TextureId id, int width, int height,
            bool hasAlpha)
        : m_backend(&backend),
          m_alive(std::move(backendAlive)),
          m_id(id),
          m_width(width),
          m_height(height),
          m_hasAlpha(hasAlpha) {}
    ~Texture() { reset(); }
    Texture(Texture&& o) noexcept { *this = std::move(o); }
    Texture& operator=(Texture&& o) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Releases the texture now; the Texture becomes empty.
    void reset();

    TextureId id() const { return m_id; }
    explicit operator bool() const { return m_id != 0; }
    int width() const { return m_width; }  // pixels
    int height() const { return m_height; }
    // False when every pixel is opaque: drawn at full opacity, it needs no blending.
    bool hasAlpha() const { return m_hasAlpha; }

  private:
    RenderBackend* m_backend = nullptr;
    LifetimeToken m_alive;
    TextureId m_id = 0;
    int m_width = 0, m_height = 0;
    bool m_hasAlpha = true;
};

}  // namespace engine
