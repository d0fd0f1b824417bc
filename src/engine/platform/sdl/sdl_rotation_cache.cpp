#include "engine/platform/sdl/sdl_rotation_cache.hpp"

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

namespace engine {

namespace {

inline uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// SDL keeps straight alpha; pixman filters premultiplied pixels.
uint32_t premultiplied(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    return a << 24 | div255(((p >> 16) & 0xff) * a) << 16 | div255(((p >> 8) & 0xff) * a) << 8 |
           div255((p & 0xff) * a);
}

uint32_t straight(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255 || a == 0) return p;
    auto channel = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return a << 24 | channel((p >> 16) & 0xff) << 16 | channel((p >> 8) & 0xff) << 8 | channel(p & 0xff);
}

}  // namespace

SdlRotationCache::SdlRotationCache(SDL_Renderer* renderer, const Log& log, size_t budgetBytes)
    : m_renderer(renderer), m_log(log), m_budget(budgetBytes) {}

SdlRotationCache::~SdlRotationCache() {
    for (Node& n : m_lru)
        if (n.copy.texture) SDL_DestroyTexture(n.copy.texture);
}

int SdlRotationCache::angleStep(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    return static_cast<int>(std::lround(d)) % 360;
}

std::optional<SdlRotationCache::Copy> SdlRotationCache::find(const Key& key, SDL_Texture* source) {
    if (m_budget == 0 || !source) return std::nullopt;
    auto found = m_index.find(key);
    if (found == m_index.end()) {
        // First sight: remembered, drawn directly. Only a key that comes back is worth a copy.
        m_lru.push_front(Node{key});
        m_index.emplace(key, m_lru.begin());
        trim();
        return std::nullopt;
    }
    Lru::iterator node = found->second;
    m_lru.splice(m_lru.begin(), m_lru, node);
    if (node->state == State::Seen) {
        if (!make(*node, source)) {
            node->state = State::Direct;
            return std::nullopt;
        }
        node->state = State::Ready;
        m_bytes += node->bytes;
        if (node->copy.texture) ++m_copies;
        trim();  // never this node: it is the most recent, and a copy is at most a quarter of the budget
    }
    if (node->state != State::Ready) return std::nullopt;
    return node->copy;
}

bool SdlRotationCache::make(Node& node, SDL_Texture* source) {
    const Key& k = node.key;
    const int w = k.dstW, h = k.dstH;
    const double radians = k.angleStep * M_PI / 180.0, c = std::cos(radians), s = std::sin(radians);
    // The turned image's box, relative to the unturned destination's top-left pixel.
    const double halfW = w / 2.0, halfH = h / 2.0;
    const double ex = (std::abs(c) * w + std::abs(s) * h) / 2, ey = (std::abs(s) * w + std::abs(c) * h) / 2;
    const int bx = static_cast<int>(std::floor(halfW - ex)), by = static_cast<int>(std::floor(halfH - ey));
    const int bw = static_cast<int>(std::ceil(halfW + ex)) - bx,
              bh = static_cast<int>(std::ceil(halfH + ey)) - by;
    // A copy bigger than a quarter of the budget would push out everything else: drawn directly.
    if (static_cast<double>(bw) * bh * 4 > static_cast<double>(m_budget) / 4) return false;
    if (!scaledPixels(source, k)) return false;

    // The box is the scaled image turned back about its centre, filtered bilinearly (as SDL's
    // renderers turn a smoothed texture); outside the image it stays clear, so the outline fades.
    for (uint32_t& px : m_scaled) px = premultiplied(px);
    m_turned.assign(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
    pixman_image_t* from = pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, w, h, m_scaled.data(), w * 4);
    pixman_image_t* to = pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, bw, bh, m_turned.data(), bw * 4);
    // Box pixel (x, y) shows the image at c (x + bx - halfW) + s (y + by - halfH) + halfW, and so on.
    const double m[2][3] = {{c, s, c * (bx - halfW) + s * (by - halfH) + halfW},
                            {-s, c, -s * (bx - halfW) + c * (by - halfH) + halfH}};
    pixman_transform_t t{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) t.matrix[i][j] = pixman_double_to_fixed(m[i][j]);
    t.matrix[2][2] = pixman_fixed_1;
    pixman_image_set_transform(from, &t);
    pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, bw, bh);
    pixman_image_unref(from);
    pixman_image_unref(to);
    int x0 = bw, y0 = bh, x1 = -1, y1 = -1;
    for (int y = 0; y < bh; ++y) {
        uint32_t* row = m_turned.data() + static_cast<size_t>(y) * static_cast<size_t>(bw);
        for (int x = 0; x < bw; ++x) {
            if (!(row[x] >> 24)) continue;  // a clear pixel changes nothing, blended or added
            row[x] = straight(row[x]);
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    node.copy = {};
    node.bytes = 0;
    if (x1 < 0) return true;  // nothing shows
    // Only the part that shows is kept.
    const int cw = x1 - x0 + 1, ch = y1 - y0 + 1;
    SDL_Texture* copy =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, cw, ch);
    const uint32_t* first = m_turned.data() + static_cast<size_t>(y0) * static_cast<size_t>(bw) + x0;
    if (!copy || SDL_UpdateTexture(copy, nullptr, first, bw * 4) != 0) {
        warnOnce("cannot keep a turned copy");
        if (copy) SDL_DestroyTexture(copy);
        return false;
    }
    node.copy = {copy, bx + x0, by + y0, cw, ch};
    node.bytes = static_cast<size_t>(cw) * static_cast<size_t>(ch) * 4;
    return true;
}

bool SdlRotationCache::scaledPixels(SDL_Texture* source, const Key& k) {
    const int w = k.dstW, h = k.dstH;
    SDL_Texture* scratch =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!scratch) {
        warnOnce("cannot keep turned copies");
        return false;
    }
    // The renderer's state, put back afterwards: the target, and with it the viewport and clip
    // that switching targets resets; the source's blending and modulation.
    SDL_Texture* target = SDL_GetRenderTarget(m_renderer);
    SDL_Rect viewport{}, clip{};
    SDL_RenderGetViewport(m_renderer, &viewport);
    const bool clipped = SDL_RenderIsClipEnabled(m_renderer) == SDL_TRUE;
    SDL_RenderGetClipRect(m_renderer, &clip);
    SDL_BlendMode sourceBlend = SDL_BLENDMODE_NONE;
    Uint8 mr = 255, mg = 255, mb = 255, ma = 255;
    SDL_GetTextureBlendMode(source, &sourceBlend);
    SDL_GetTextureColorMod(source, &mr, &mg, &mb);
    SDL_GetTextureAlphaMod(source, &ma);

    // SDL's own unblended stretch, the one its turned draw starts with: the same pixels.
    const SDL_Rect src{k.srcX, k.srcY, k.srcW, k.srcH}, all{0, 0, w, h};
    m_scaled.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    bool ok = SDL_SetRenderTarget(m_renderer, scratch) == 0;
    if (ok) {
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(source, 255, 255, 255);
        SDL_SetTextureAlphaMod(source, 255);
        ok = SDL_RenderCopy(m_renderer, source, &src, &all) == 0 &&
             SDL_RenderReadPixels(m_renderer, &all, SDL_PIXELFORMAT_ARGB8888, m_scaled.data(), w * 4) == 0;
    }
    if (!ok) warnOnce("cannot make a turned copy");
    SDL_SetRenderTarget(m_renderer, target);
    SDL_RenderSetViewport(m_renderer, &viewport);
    SDL_RenderSetClipRect(m_renderer, clipped ? &clip : nullptr);
    SDL_SetTextureBlendMode(source, sourceBlend);
    SDL_SetTextureColorMod(source, mr, mg, mb);
    SDL_SetTextureAlphaMod(source, ma);
    SDL_DestroyTexture(scratch);
    return ok;
}

void SdlRotationCache::warnOnce(const char* what) {
    if (!m_warned) m_log.warning("render", std::string(what) + ": " + SDL_GetError());
    m_warned = true;
}

void SdlRotationCache::dropTexture(TextureId texture) {
    constexpr int kLeast = std::numeric_limits<int>::min();
    auto it = m_index.lower_bound(Key{texture, kLeast, kLeast, kLeast, kLeast, kLeast, kLeast, kLeast});
    while (it != m_index.end() && it->first.texture == texture) {
        Lru::iterator node = it->second;
        ++it;
        forget(node);
    }
}

void SdlRotationCache::setBudget(size_t bytes) {
    m_budget = bytes;
    trim();
}

void SdlRotationCache::forget(Lru::iterator node) {
    if (node->copy.texture) {
        SDL_DestroyTexture(node->copy.texture);
        --m_copies;
    }
    if (node->state == State::Ready) m_bytes -= node->bytes;
    m_index.erase(node->key);
    m_lru.erase(node);
}

void SdlRotationCache::trim() {
    while (!m_lru.empty() && (m_budget == 0 || m_bytes > m_budget || m_lru.size() > kMaxKeys))
        forget(std::prev(m_lru.end()));
}

}  // namespace engine
