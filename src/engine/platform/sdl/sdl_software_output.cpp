/*
 * Lets the pixel loops and SDL take turns on one picture. A draw by the loops gets its pixels from
 * output(), which flushes SDL, works out the clip and settles a waiting clear; beforeSdl() goes
 * the other way, uploading the copy of a target texture and marking it stale. Two flags track that
 * copy: current means it still matches the target or is newer, ahead means it holds draws the
 * target lacks. If SDL drew without beforeSdl() first, the next upload would overwrite its work.
 */
#include "engine/platform/sdl/sdl_software_output.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace engine {

SdlSoftwareOutput::SdlSoftwareOutput(SDL_Renderer* renderer, SDL_Surface* surface)
    : m_renderer(renderer), m_surface(surface), m_width(surface->w), m_height(surface->h) {}

void SdlSoftwareOutput::setTarget(SDL_Texture* target, int width, int height) {
    // Runs while m_target and the sizes still describe the old output, so a waiting clear and the
    // copy's pixels land there and not in the new one.
    beforeSdl();
    m_target = target;
    m_width = target ? width : m_surface->w;
    m_height = target ? height : m_surface->h;
    // With the copy empty, targetCopy() finds the wrong size at the next draw, allocates it anew
    // and reads the target back.
    m_copy.clear();
    m_copy.shrink_to_fit();
    m_copyCurrent = m_copyAhead = false;
}

void SdlSoftwareOutput::keep(TextureId id, int width, int height, const void* pixels, int pitch) {
    Pixels& p = m_textures[id];
    p = {width, height, false,
         std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
    // Row by row, since pitch may be wider than the picture. The kept rows have no padding: pixel
    // (x, y) sits at y * width + x.
    for (int y = 0; y < height; ++y)
        std::memcpy(p.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                    static_cast<const Uint8*>(pixels) + static_cast<ptrdiff_t>(y) * pitch,
                    static_cast<size_t>(width) * 4);
}

void SdlSoftwareOutput::keepBlank(TextureId id, int width, int height, bool rgbaOrder) {
    // The vector starts zeroed, so the texture is fully transparent until update() fills it.
    m_textures[id] = {width, height, rgbaOrder,
                      std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
}

void SdlSoftwareOutput::update(TextureId id, IntRect rect, const void* pixels, int pitch) {
    auto it = m_textures.find(id);
    if (it == m_textures.end()) return;
    Pixels& p = it->second;
    for (int y = 0; y < rect.height; ++y) {
        uint32_t* to = p.argb.data() + static_cast<size_t>(rect.y + y) * static_cast<size_t>(p.width) +
                       static_cast<size_t>(rect.x);
        const auto* from = static_cast<const Uint8*>(pixels) + static_cast<ptrdiff_t>(y) * pitch;
        if (!p.rgbaOrder) {
            std::memcpy(to, from, static_cast<size_t>(rect.width) * 4);
            continue;
        }
        // Bytes 0x11, 0x22, 0x33, 0x44 (red, green, blue, alpha) become 0x44112233.
        for (int x = 0; x < rect.width; ++x, from += 4)
            to[x] = static_cast<uint32_t>(from[3]) << 24 | static_cast<uint32_t>(from[0]) << 16 |
                    static_cast<uint32_t>(from[1]) << 8 | from[2];
    }
}

void SdlSoftwareOutput::drop(TextureId id) {
    m_textures.erase(id);
}

paint::Target SdlSoftwareOutput::output(bool covered) {
    // SDL's queued draws land first, in order.
    SDL_RenderFlush(m_renderer);
    paint::Target t;
    IntRect all{0, 0, m_width, m_height};
    t.clip = all;
    if (m_clip) {
        // Cuts the clip to the output: x -10 and width 50 give 0 to 40. One wholly outside, x 700
        // and width 20 on a 640 wide output, gives 700 to 640, which the max below turns into
        // width 0.
        const int x0 = std::max(m_clip->x, 0), y0 = std::max(m_clip->y, 0);
        const int x1 = std::min(m_clip->x + std::max(m_clip->width, 0), m_width),
                  y1 = std::min(m_clip->y + std::max(m_clip->height, 0), m_height);
        t.clip = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
    }
    if (!m_target) {
        t.pixels = static_cast<uint32_t*>(m_surface->pixels);
        // Bytes to pixels: the loops step through rows in 32-bit units.
        t.pitch = m_surface->pitch / 4;
    } else {
        targetCopy(t);
    }
    // Fills whole rows whatever t.clip says. It comes after the pixels are chosen, and the clear
    // counts as done even when a covering draw spares the fill.
    if (m_pendingClear) {
        if (!covered) {
            for (int y = 0; y < m_height; ++y) {
                uint32_t* row = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch;
                std::fill(row, row + m_width, *m_pendingClear);
            }
        }
        m_pendingClear.reset();
    }
    return t;
}

void SdlSoftwareOutput::targetCopy(paint::Target& t) {
    const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    if (m_copy.size() != count) {
        m_copy.assign(count, 0);
        m_copyCurrent = false;
    }
    // A frame about to be cleared needs nothing of the last.
    if (!m_copyCurrent && !m_pendingClear &&
        SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, m_copy.data(), m_width * 4) != 0)
        std::fill(m_copy.begin(), m_copy.end(), 0u);  // nothing better to draw over
    // Set before anything is drawn, as the caller writes to these pixels next. A copy not read
    // back because of a clear counts as current too: the fill or the covering draw replaces all of
    // it.
    m_copyCurrent = m_copyAhead = true;
    t.pixels = m_copy.data();
    t.pitch = m_width;
}

void SdlSoftwareOutput::beforeSdl() {
    // Has to precede the upload: for a target, output() fills the copy and marks it ahead, and the
    // lines below then send it.
    if (m_pendingClear) (void)output();
    // On the surface, the loops and SDL write the same pixels, so there is nothing to send.
    if (!m_target) return;
    if (m_copyAhead) SDL_UpdateTexture(m_target, nullptr, m_copy.data(), m_width * 4);
    m_copyAhead = false;
    m_copyCurrent = false;  // SDL draws next: the copy falls behind
}

void SdlSoftwareOutput::clear(uint32_t argb) {
    // Left to the first draw: a picture that covers the whole output replaces the clearing.
    m_pendingClear = argb;
}

bool SdlSoftwareOutput::drawTexture(TextureId id, IntRect part, IntRect dst, double degrees, paint::Tint tint,
                                    BlendMode blend, bool opaque) {
    if (blend != BlendMode::Normal && blend != BlendMode::Add) return false;
    auto it = m_textures.find(id);
    if (it == m_textures.end()) return false;
    const Pixels& p = it->second;
    if (part.x < 0 || part.y < 0 || part.width <= 0 || part.height <= 0 || part.x + part.width > p.width ||
        part.y + part.height > p.height)
        return false;
    paint::Op op = blend == BlendMode::Add ? paint::Op::Add : paint::Op::Blend;
    // A tint alpha of 128 keeps Blend even for an opaque texture, as what lies below must show
    // through.
    if (op == paint::Op::Blend && opaque && tint.a == 255) op = paint::Op::Copy;
    const paint::Source source{p.argb.data(), p.width, part};
    // Counts as drawn, so the caller does not pass it to SDL. Returning before output() also
    // leaves a waiting clear waiting.
    if (dst.width <= 0 || dst.height <= 0) return true;  // nothing shows
    // Turned pictures never count, as their corners may leave pixels bare. On a 640 wide output, x
    // -5 and width 650 reach 645 and cover it; a clip narrower than the output rules covering out.
    const bool covers =
        op == paint::Op::Copy && degrees == 0 && dst.x <= 0 && dst.y <= 0 && dst.x + dst.width >= m_width &&
        dst.y + dst.height >= m_height &&
        (!m_clip || (m_clip->x <= 0 && m_clip->y <= 0 && m_clip->x + m_clip->width >= m_width &&
                     m_clip->y + m_clip->height >= m_height));
    const paint::Target target = output(covers);
    if (degrees == 0)
        paint::drawUpright(target, source, dst, tint, op);
    else
        paint::drawTurned(target, source, dst, degrees, tint, op);
    return true;
}

}  // namespace engine
