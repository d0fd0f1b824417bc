/*
 * Moves and releases a texture handle so that one owner at most gives its id back to the backend.
 */
#include "engine/display/texture.hpp"

#include "engine/display/render_backend.hpp"

namespace engine {

Texture& Texture::operator=(Texture&& o) noexcept {
    if (this == &o) return *this;
    // Releases the texture held so far before its id is overwritten.
    reset();
    m_backend = std::exchange(o.m_backend, nullptr);
    m_alive = std::exchange(o.m_alive, {});
    m_id = std::exchange(o.m_id, 0);
    m_width = std::exchange(o.m_width, 0);
    m_height = std::exchange(o.m_height, 0);
    m_hasAlpha = std::exchange(o.m_hasAlpha, true);
    return *this;
}

void Texture::reset() {
    // The token is checked before the backend pointer is followed, as that pointer may dangle.
    if (m_id && m_backend && m_alive.alive()) m_backend->releaseTexture(m_id);
    m_backend = nullptr;
    m_alive = {};
    m_id = 0;
    m_width = m_height = 0;
}

}  // namespace engine
