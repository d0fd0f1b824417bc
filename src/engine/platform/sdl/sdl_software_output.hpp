// The headless software renderer's output, composited by pixman where it can: textures upright
// or turned, stretched or not, normal or added, at an opacity, tinted and clipped, with bilinear
// filtering whenever a draw is scaled or turned (an upright stretch repeats its edge pixels, so
// a picture's border stays sharp; a turned one fades into what is below, so its outline is
// smooth). SDL keeps what pixman is not asked to do: one-colour shapes, triangles, sheared or
// mirrored quads, multiply. SDL queues its draws, so its queue is run before pixman touches the
// output; pixman draws straight into the surface or, when frames go to a target texture of
// another size, into a copy of it, which goes back before SDL draws again and before the frame
// is shown or read. A frame's clearing waits for its first draw, and is left out when that draw
// covers the whole output with an opaque picture.
//
// Owned by the render backend. This is the only place headless textures keep their pixels
// (premultiplied ARGB, as pixman draws them); SDL gets a copy of a texture only when it has to
// draw one itself (see sdlPixels). A texture it holds no pixels of, or a draw it does not do,
// is refused (false), and the caller has SDL draw it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/display/render_backend.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef union pixman_image pixman_image_t;

namespace engine {

class SdlSoftwareOutput {
  public:
    // The colour and opacity a texture is drawn with, 0..255: each source channel is
    // multiplied by its own, as SDL's colour and alpha modulation do.
    struct Tint {
        uint32_t r = 255, g = 255, b = 255, a = 255;
    };

    SdlSoftwareOutput(SDL_Renderer* renderer, SDL_Surface* surface);
    ~SdlSoftwareOutput();
    SdlSoftwareOutput(const SdlSoftwareOutput&) = delete;
    SdlSoftwareOutput& operator=(const SdlSoftwareOutput&) = delete;

    // Frames go to target (w by h pixels) from now on; null goes back to the surface. Whatever
    // pixman drew goes to the old output first.
    void setTarget(SDL_Texture* target, int width, int height);

    // How given pixels are laid out: RGBA bytes, the output's own ARGB words (both with
    // straight alpha), or RGB bytes without alpha (a decoded JPEG).
    enum class Order { Rgba, Argb, Rgb };
    // A texture's pixels, rows pitch bytes apart. False when every pixel is opaque.
    bool keep(TextureId id, int width, int height, const void* pixels, int pitch, Order order);
    // A texture whose pixels come later by update(), in `rgbaOrder` or the output's own order.
    void keepBlank(TextureId id, int width, int height, bool rgbaOrder);
    // New pixels for rect of a kept texture (rect inside it), rows pitch bytes apart.
    void update(TextureId id, IntRect rect, const void* pixels, int pitch);
    void drop(TextureId id);
    bool holds(TextureId id) const { return m_textures.count(id) != 0; }
    // A kept texture's pixels in ARGB8888 with straight alpha, w x h, for SDL to draw it itself.
    bool sdlPixels(TextureId id, std::vector<uint32_t>& out, int& width, int& height) const;
    // Bytes of texture pixels held.
    size_t textureBytes() const { return m_textureBytes; }

    void setClip(std::optional<IntRect> rect) { m_clip = rect; }
    // The whole output in one colour (ARGB), whatever the clip.
    void clear(uint32_t argb);
    // `part` of the texture into dst (whole output pixels), turned clockwise by degrees about
    // dst's centre; false when the caller has SDL draw it. An opaque texture drawn upright and
    // normal at full opacity replaces what is below.
    bool drawTexture(TextureId id, IntRect part, IntRect dst, double degrees, Tint tint, BlendMode blend,
                     bool opaque);

    // SDL is about to draw into the output, or its pixels are about to be read or shown: what
    // pixman drew goes there first.
    void beforeSdl();

  private:
    struct ImageDeleter {
        void operator()(pixman_image_t* image) const;
    };
    using Image = std::unique_ptr<pixman_image_t, ImageDeleter>;
    // Where pixels land: rows `pitch` pixels apart, nothing drawn outside `clip`.
    struct Target {
        uint32_t* pixels = nullptr;
        int pitch = 0;
        IntRect clip;
    };
    struct Pixels {
        int width = 0, height = 0;
        bool rgbaOrder = false;
        std::unique_ptr<uint32_t[]> argb;  // premultiplied
        Image image;
    };
    // The output for drawing, SDL's queue and any clearing drawn into it first; `covered`
    // (the draw replaces every pixel) spares the clearing.
    Target output(bool covered = false);
    // A target's pixels into m_copy, read back when SDL has drawn since.
    void targetCopy(Target& t);
    // pixman's view of the output's pixels t, made again only when they move.
    pixman_image_t* outputImage(const Target& t);
    Pixels& make(TextureId id, int width, int height, bool rgbaOrder);

    SDL_Renderer* m_renderer;
    SDL_Surface* m_surface;
    SDL_Texture* m_target = nullptr;
    int m_width = 0, m_height = 0;
    std::optional<IntRect> m_clip;
    std::optional<uint32_t> m_pendingClear;
    std::unordered_map<TextureId, Pixels> m_textures;
    size_t m_textureBytes = 0;
    // A target's pixels while pixman draws: read back when SDL has drawn since, sent back
    // when pixman has.
    std::vector<uint32_t> m_copy;
    bool m_copyCurrent = false, m_copyAhead = false;
    Image m_outputImage;
    const uint32_t* m_outputPixels = nullptr;
    int m_outputPitch = 0, m_outputW = 0, m_outputH = 0;
    std::vector<uint32_t> m_buffer;  // a draw's pixels before they meet the output (see drawTexture)
};

}  // namespace engine
