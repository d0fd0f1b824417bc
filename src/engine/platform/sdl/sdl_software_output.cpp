#include "engine/platform/sdl/sdl_software_output.hpp"

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

inline uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// One pixel of straight alpha, premultiplied.
inline uint32_t premultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    if (a == 255) return 0xff000000u | r << 16 | g << 8 | b;
    if (a == 0) return 0;
    return a << 24 | div255(r * a) << 16 | div255(g * a) << 8 | div255(b * a);
}

// n pixels of straight alpha (RGBA bytes or ARGB words) premultiplied into `to`.
void premultiplyRow(uint32_t* to, const uint8_t* from, int n, bool rgbaOrder) {
    if (rgbaOrder) {
        for (int x = 0; x < n; ++x, from += 4) to[x] = premultiplied(from[3], from[0], from[1], from[2]);
        return;
    }
    for (int x = 0; x < n; ++x) {
        uint32_t s;
        std::memcpy(&s, from + 4 * x, 4);
        const uint32_t a = s >> 24;
        to[x] = a == 255 ? s : premultiplied(a, (s >> 16) & 0xff, (s >> 8) & 0xff, s & 0xff);
    }
}

inline uint32_t unpremultiplied(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255 || a == 0) return p;
    auto channel = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return a << 24 | channel((p >> 16) & 0xff) << 16 | channel((p >> 8) & 0xff) << 8 | channel(p & 0xff);
}

IntRect intersect(IntRect r, IntRect clip) {
    const long long x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
    const long long x1 = std::min<long long>(static_cast<long long>(r.x) + r.width,
                                             static_cast<long long>(clip.x) + clip.width);
    const long long y1 = std::min<long long>(static_cast<long long>(r.y) + r.height,
                                             static_cast<long long>(clip.y) + clip.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

// pixman's coordinates are 16.16 fixed point: a draw placed or sized beyond this many pixels
// would overflow them, and SDL draws it instead.
constexpr int kFixedLimit = 16384;

// The transform from output pixels to source pixels of `part` stretched over dst and turned
// clockwise by the angle (cosine c, sine s) about dst's centre.
pixman_transform_t transformFor(IntRect part, IntRect dst, double c, double s) {
    const double kx = static_cast<double>(part.width) / dst.width,
                 ky = static_cast<double>(part.height) / dst.height;
    const double cx = dst.x + dst.width / 2.0, cy = dst.y + dst.height / 2.0;
    // u = half + R(-angle) (p - centre), then scaled into the source part.
    const double m[2][3] = {
        {kx * c, kx * s, kx * (dst.width / 2.0 - c * cx - s * cy)},
        {-ky * s, ky * c, ky * (dst.height / 2.0 + s * cx - c * cy)},
    };
    pixman_transform_t t;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) t.matrix[i][j] = pixman_double_to_fixed(m[i][j]);
    t.matrix[2][0] = t.matrix[2][1] = 0;
    t.matrix[2][2] = pixman_fixed_1;
    return t;
}

}  // namespace

void SdlSoftwareOutput::ImageDeleter::operator()(pixman_image_t* image) const {
    if (image) pixman_image_unref(image);
}

SdlSoftwareOutput::SdlSoftwareOutput(SDL_Renderer* renderer, SDL_Surface* surface)
    : m_renderer(renderer), m_surface(surface), m_width(surface->w), m_height(surface->h) {}

SdlSoftwareOutput::~SdlSoftwareOutput() = default;

void SdlSoftwareOutput::setTarget(SDL_Texture* target, int width, int height) {
    beforeSdl();
    m_target = target;
    m_width = target ? width : m_surface->w;
    m_height = target ? height : m_surface->h;
    m_copy.clear();
    m_copy.shrink_to_fit();
    m_copyCurrent = m_copyAhead = false;
    m_outputImage.reset();
    m_outputPixels = nullptr;
}

SdlSoftwareOutput::Pixels& SdlSoftwareOutput::make(TextureId id, int width, int height, bool rgbaOrder) {
    drop(id);
    Pixels& p = m_textures[id];
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    p.width = width;
    p.height = height;
    p.rgbaOrder = rgbaOrder;
    // Not cleared: the caller writes every pixel, or the texture is a canvas whose owner does.
    p.argb.reset(new uint32_t[count]);
    p.image.reset(pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, width, height, p.argb.get(), width * 4));
    m_textureBytes += count * 4;
    return p;
}

bool SdlSoftwareOutput::keep(TextureId id, int width, int height, const void* pixels, int pitch,
                             Order order) {
    Pixels& p = make(id, width, height, false);
    uint32_t alphas = 0xff;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = p.argb.get() + static_cast<size_t>(y) * static_cast<size_t>(width);
        const auto* from = static_cast<const uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch;
        if (order == Order::Rgb) {
            for (int x = 0; x < width; ++x, from += 3)
                row[x] = 0xff000000u | static_cast<uint32_t>(from[0]) << 16 |
                         static_cast<uint32_t>(from[1]) << 8 | from[2];
            continue;
        }
        premultiplyRow(row, from, width, order == Order::Rgba);
        for (int x = 0; x < width; ++x) alphas &= row[x] >> 24;
    }
    return alphas != 0xff;
}

void SdlSoftwareOutput::keepBlank(TextureId id, int width, int height, bool rgbaOrder) {
    Pixels& p = make(id, width, height, rgbaOrder);
    std::fill_n(p.argb.get(), static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
}

void SdlSoftwareOutput::update(TextureId id, IntRect rect, const void* pixels, int pitch) {
    auto it = m_textures.find(id);
    if (it == m_textures.end()) return;
    Pixels& p = it->second;
    for (int y = 0; y < rect.height; ++y)
        premultiplyRow(p.argb.get() + static_cast<size_t>(rect.y + y) * static_cast<size_t>(p.width) +
                           static_cast<size_t>(rect.x),
                       static_cast<const uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch, rect.width,
                       p.rgbaOrder);
}

void SdlSoftwareOutput::drop(TextureId id) {
    auto it = m_textures.find(id);
    if (it == m_textures.end()) return;
    m_textureBytes -= static_cast<size_t>(it->second.width) * static_cast<size_t>(it->second.height) * 4;
    m_textures.erase(it);
}

bool SdlSoftwareOutput::sdlPixels(TextureId id, std::vector<uint32_t>& out, int& width, int& height) const {
    auto it = m_textures.find(id);
    if (it == m_textures.end()) return false;
    const Pixels& p = it->second;
    width = p.width;
    height = p.height;
    const size_t count = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
    out.resize(count);
    for (size_t i = 0; i < count; ++i) out[i] = unpremultiplied(p.argb[i]);
    return true;
}

SdlSoftwareOutput::Target SdlSoftwareOutput::output(bool covered) {
    // SDL's queued draws land first, in order.
    SDL_RenderFlush(m_renderer);
    Target t;
    IntRect all{0, 0, m_width, m_height};
    t.clip = all;
    if (m_clip) t.clip = intersect(*m_clip, all);
    if (!m_target) {
        t.pixels = static_cast<uint32_t*>(m_surface->pixels);
        t.pitch = m_surface->pitch / 4;
    } else {
        targetCopy(t);
    }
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

void SdlSoftwareOutput::targetCopy(Target& t) {
    const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    if (m_copy.size() != count) {
        m_copy.assign(count, 0);
        m_copyCurrent = false;
    }
    // A frame about to be cleared needs nothing of the last.
    if (!m_copyCurrent && !m_pendingClear &&
        SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, m_copy.data(), m_width * 4) != 0)
        std::fill(m_copy.begin(), m_copy.end(), 0u);  // nothing better to draw over
    m_copyCurrent = m_copyAhead = true;
    t.pixels = m_copy.data();
    t.pitch = m_width;
}

pixman_image_t* SdlSoftwareOutput::outputImage(const Target& t) {
    if (!m_outputImage || m_outputPixels != t.pixels || m_outputPitch != t.pitch || m_outputW != m_width ||
        m_outputH != m_height) {
        m_outputImage.reset(
            pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, m_width, m_height, t.pixels, t.pitch * 4));
        m_outputPixels = t.pixels;
        m_outputPitch = t.pitch;
        m_outputW = m_width;
        m_outputH = m_height;
    }
    return m_outputImage.get();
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

bool SdlSoftwareOutput::drawTexture(TextureId id, IntRect part, IntRect dst, double degrees, Tint tint,
                                    BlendMode blend, bool opaque) {
    if (blend != BlendMode::Normal && blend != BlendMode::Add) return false;
    auto it = m_textures.find(id);
    if (it == m_textures.end()) return false;
    Pixels& p = it->second;
    if (part.x < 0 || part.y < 0 || part.width <= 0 || part.height <= 0 || part.x + part.width > p.width ||
        part.y + part.height > p.height)
        return false;
    if (dst.width <= 0 || dst.height <= 0) return true;  // nothing shows
    if (std::abs(dst.x) > kFixedLimit || std::abs(dst.y) > kFixedLimit || dst.width > kFixedLimit ||
        dst.height > kFixedLimit)
        return false;
    const double radians = degrees * M_PI / 180.0, c = std::cos(radians), s = std::sin(radians);
    if (!std::isfinite(c) || !std::isfinite(s)) return true;
    const bool turned = degrees != 0;
    const bool scaled = part.width != dst.width || part.height != dst.height;
    IntRect box = dst;
    if (turned) {
        // The turned image's box, around the unturned destination's centre.
        const double halfW = dst.width / 2.0, halfH = dst.height / 2.0;
        const double ex = (std::abs(c) * dst.width + std::abs(s) * dst.height) / 2,
                     ey = (std::abs(s) * dst.width + std::abs(c) * dst.height) / 2;
        const int bx = static_cast<int>(std::floor(halfW - ex)),
                  by = static_cast<int>(std::floor(halfH - ey));
        box = {dst.x + bx, dst.y + by, static_cast<int>(std::ceil(halfW + ex)) - bx,
               static_cast<int>(std::ceil(halfH + ey)) - by};
    }
    IntRect all{0, 0, m_width, m_height};
    const IntRect clip = m_clip ? intersect(*m_clip, all) : all;
    const IntRect area = intersect(box, clip);
    if (area.width <= 0) return true;

    const bool colourTinted = tint.r != 255 || tint.g != 255 || tint.b != 255;
    pixman_op_t op = blend == BlendMode::Add ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    const bool replaces = op == PIXMAN_OP_OVER && opaque && tint.a == 255 && !turned;
    if (replaces) op = PIXMAN_OP_SRC;
    const bool covers =
        replaces && area.x == 0 && area.y == 0 && area.width == m_width && area.height == m_height;
    const Target target = output(covers);
    pixman_image_t* dest = outputImage(target);

    // A part of the texture is a view of its own, so filtering never reads past its edge.
    Image view;
    pixman_image_t* src = p.image.get();
    if (part.width != p.width || part.height != p.height) {
        view.reset(pixman_image_create_bits_no_clear(
            PIXMAN_a8r8g8b8, part.width, part.height,
            p.argb.get() + static_cast<size_t>(part.y) * static_cast<size_t>(p.width) + part.x, p.width * 4));
        src = view.get();
    }
    const IntRect local{0, 0, part.width, part.height};
    int srcX = area.x - dst.x, srcY = area.y - dst.y;  // unscaled upright: a plain offset
    if (turned || scaled) {
        const pixman_transform_t t = transformFor(local, dst, c, s);
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        srcX = area.x;
        srcY = area.y;
    }
    // Upright, the edge pixels are held at the border so a stretched picture keeps its edge;
    // turned, the outside is clear, so the outline is smoothed into what is below.
    pixman_image_set_repeat(src, turned ? PIXMAN_REPEAT_NONE : PIXMAN_REPEAT_PAD);

    Image mask;
    // Two cases go through a buffer of the area first: a colour tint (each channel times its
    // own, by a mask per channel, so that the output is then kept by the tinted pixel's own
    // alpha), and an added draw that is scaled or turned (pixman adds a filtered source
    // several times slower than it filters into a buffer and adds that).
    const bool added = op == PIXMAN_OP_ADD;
    if (colourTinted || (added && (turned || scaled))) {
        if (colourTinted) {
            const pixman_color_t m{static_cast<uint16_t>(tint.r * tint.a * 257 / 255),
                                   static_cast<uint16_t>(tint.g * tint.a * 257 / 255),
                                   static_cast<uint16_t>(tint.b * tint.a * 257 / 255),
                                   static_cast<uint16_t>(tint.a * 257)};
            mask.reset(pixman_image_create_solid_fill(&m));
            pixman_image_set_component_alpha(mask.get(), 1);
        }
        m_buffer.resize(static_cast<size_t>(area.width) * static_cast<size_t>(area.height));
        Image buffer(pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, area.width, area.height,
                                                       m_buffer.data(), area.width * 4));
        pixman_image_composite32(PIXMAN_OP_SRC, src, mask.get(), buffer.get(), srcX, srcY, 0, 0, 0, 0,
                                 area.width, area.height);
        Image opacity;
        if (!colourTinted && tint.a != 255) {
            const pixman_color_t m{0, 0, 0, static_cast<uint16_t>(tint.a * 257)};
            opacity.reset(pixman_image_create_solid_fill(&m));
        }
        if (op == PIXMAN_OP_SRC) op = PIXMAN_OP_OVER;  // an opaque picture's tint is opaque too
        pixman_image_composite32(op, buffer.get(), opacity.get(), dest, 0, 0, 0, 0, area.x, area.y,
                                 area.width, area.height);
    } else {
        if (tint.a != 255) {
            const pixman_color_t m{0, 0, 0, static_cast<uint16_t>(tint.a * 257)};
            mask.reset(pixman_image_create_solid_fill(&m));
        }
        pixman_image_composite32(op, src, mask.get(), dest, srcX, srcY, 0, 0, area.x, area.y, area.width,
                                 area.height);
    }
    if (!view && (turned || scaled)) {
        pixman_image_set_transform(src, nullptr);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    return true;
}

}  // namespace engine
