// The headless software renderer's output drawn by our own loops (pixel_painter.hpp) where they
// can: textures upright or turned, normal or added. SDL keeps what they cannot: one-colour
// shapes, triangles, sheared or mirrored quads, multiply. SDL queues its draws, so its queue is
// run before the loops touch the output; the loops draw straight into the surface or, when
// frames go to a target texture of another size, into a copy of it, which goes back before
// SDL draws again and before the frame is shown or read. A frame's clearing waits for its first
// draw, and is left out when that draw covers the whole output with an opaque picture.
//
// Owned by the render backend, which hands it a copy of every texture's pixels (kept here in
// the output's format) and tells it before every draw of SDL's. A texture it holds no pixels
// of, or a draw it does not do, is refused (false), and the caller has SDL draw it.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/display/render_backend.hpp"
#include "engine/platform/sdl/pixel_painter.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class SdlSoftwareOutput {
  public:
    SdlSoftwareOutput(SDL_Renderer* renderer, SDL_Surface* surface);

    // Frames go to target (w by h pixels) from now on; null goes back to the surface. Whatever
    // the loops drew goes to the old output first.
    void setTarget(SDL_Texture* target, int width, int height);

    // A texture's pixels, rows pitch bytes apart, in the output's format (ARGB8888).
    void keep(TextureId id, int width, int height, const void* pixels, int pitch);
    // A texture whose pixels come later by update(), in `rgbaOrder` or the output's own order.
    void keepBlank(TextureId id, int width, int height, bool rgbaOrder);
    // New pixels for rect of a kept texture (rect inside it), rows pitch bytes apart.
    void update(TextureId id, IntRect rect, const void* pixels, int pitch);
    void drop(TextureId id);

    void setClip(std::optional<IntRect> rect) { m_clip = rect; }
    // The whole output in one colour (ARGB), whatever the clip.
    void clear(uint32_t argb);
    // `part` of the texture into dst (whole output pixels), turned clockwise by degrees about
    // dst's centre; false when the caller has SDL draw it. An opaque texture drawn normal at full
    // opacity replaces what is below.
    bool drawTexture(TextureId id, IntRect part, IntRect dst, double degrees, paint::Tint tint,
                     BlendMode blend, bool opaque);

    // SDL is about to draw into the output, or its pixels are about to be read or shown: what the
    // loops drew goes there first.
    void beforeSdl();

  private:
    struct Pixels {
        int width = 0, height = 0;
        bool rgbaOrder = false;
        std::vector<uint32_t> argb;
    };
    // The output for the loops, SDL's queue and any clearing drawn into it first; `covered`
    // (the draw replaces every pixel) spares the clearing.
    paint::Target output(bool covered = false);
    // A target's pixels into m_copy, read back when SDL has drawn since.
    void targetCopy(paint::Target& t);

    SDL_Renderer* m_renderer;
    SDL_Surface* m_surface;
    SDL_Texture* m_target = nullptr;
    int m_width = 0, m_height = 0;
    std::optional<IntRect> m_clip;
    std::optional<uint32_t> m_pendingClear;
    std::unordered_map<TextureId, Pixels> m_textures;
    // A target's pixels while the loops draw: read back when SDL has drawn since, sent back
    // when the loops have.
    std::vector<uint32_t> m_copy;
    bool m_copyCurrent = false, m_copyAhead = false;
};

}  // namespace engine
