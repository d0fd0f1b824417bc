#include "engine/platform/sdl/sdl_render_backend.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/native/device_profile.hpp"
#include "engine/platform/sdl/sdl_window_renderer.hpp"
#include "engine/storage/image_header.hpp"

namespace engine {

namespace {

const char* kFallbackFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

// NaN passes a clamp untouched; it draws as 0.
Uint8 toByte(float f) {
    // The added 0.5 rounds to the nearest step: 0.5 becomes 128, and anything above 1 becomes 255.
    // NaN falls to 0 because its comparison with 0 is false.
    return f > 0 ? static_cast<Uint8>(std::min(f, 1.0f) * 255.0f + 0.5f) : 0;
}

// Sizes in pixels from what the game asked for, which may be NaN or huge: never beyond what a
// texture can be, and never a float that does not fit an int.
constexpr double kMaxPixels = 32768;
int toPixels(double v) {
    // 12.4 gives 12 and 1e9 gives 32768; a negative or NaN gives 0. The limit is applied before
    // the rounding, so the result fits an int.
    return v > 0 ? static_cast<int>(std::lround(std::min(v, kMaxPixels))) : 0;
}

// A coordinate within rounding noise of a whole pixel is that pixel.
float snapToPixel(double v) {
    double whole = std::round(v);
    // 47.9998 is less than 0.001 from 48 and becomes 48, while 47.99 is left as it is.
    return static_cast<float>(std::abs(v - whole) < 1e-3 ? whole : v);
}

// Looks at positions alone; colours are brought into range by toByte.
bool finite(const Vertex* v, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) return false;
    return true;
}

// Screen and Erase would come out as a normal blend here, so the drawing methods ask canBlend
// first.
SDL_BlendMode sdlBlend(BlendMode b) {
    switch (b) {
        case BlendMode::Add:
            return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply:
            return SDL_BLENDMODE_MOD;
        default:
            return SDL_BLENDMODE_BLEND;
    }
}

const char* blendName(BlendMode b) {
    switch (b) {
        case BlendMode::Normal:
            return "normal";
        case BlendMode::Add:
            return "add";
        case BlendMode::Multiply:
            return "multiply";
        case BlendMode::Screen:
            return "screen";
        case BlendMode::Erase:
            return "erase";
    }
    return "unknown";
}

// Every texture is made in the format the software renderer draws into, so copying one to
// the output is a plain copy (or a stretch) and never a conversion.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

// These two formats name the bytes in memory order on any machine, while kTextureFormat names a
// packed 32-bit value. On a little-endian machine BGRA32 and ARGB8888 are the same.
Uint32 sdlFormat(PixelLayout layout) {
    return layout == PixelLayout::Bgra ? SDL_PIXELFORMAT_BGRA32 : SDL_PIXELFORMAT_RGBA32;
}

// The part of r inside a texture of w by h pixels; the pixel pointer moves with the cut, so
// every row still lands where it belongs.
bool clampToTexture(IntRect& r, const void*& pixels, int pitch, int w, int h) {
    long long x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    // The far edges are summed in 64 bits, since x + width can pass the range of an int.
    long long x1 = std::min<long long>(static_cast<long long>(r.x) + r.width, w);
    long long y1 = std::min<long long>(static_cast<long long>(r.y) + r.height, h);
    if (x1 <= x0 || y1 <= y0) return false;
    // This must come before r is replaced, as it needs the old corner. With r = {-2, 3, 10, 4} on
    // a large enough texture, x0 is 0 and the pointer moves two pixels, 8 bytes, along the row;
    // the width then becomes 8.
    pixels = static_cast<const Uint8*>(pixels) + (y0 - r.y) * pitch + (x0 - r.x) * 4;
    r = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    return true;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line)) lines.push_back(line);
    // getline gives nothing for empty text and drops the empty line after a final newline. Both
    // are put back, so "" is one line and "a\n" is two.
    if (lines.empty() || (!text.empty() && text.back() == '\n')) lines.push_back("");
    return lines;
}

}  // namespace

SdlRenderBackend::SdlRenderBackend(const Log& log) : m_log(log) {
    // A failure here does not stop the backend: font answers null from then on, so text gets no
    // texture while pictures still draw.
    if (!TTF_WasInit() && TTF_Init() != 0)
        m_log.error("render", std::string("fonts unavailable: ") + TTF_GetError());
    else
        m_ttfReady = true;
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::createSoftware(int width, int height, const Log& log) {
    std::unique_ptr<SdlRenderBackend> b(new SdlRenderBackend(log));
    // A width or height below 1 is raised to 1, so even an empty output has a surface to draw
    // into.
    b->m_surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
    if (!b->m_surface) {
        log.error("render", std::string("no surface: ") + SDL_GetError());
        return nullptr;
    }
    b->m_renderer = SDL_CreateSoftwareRenderer(b->m_surface);
    if (!b->m_renderer) {
        log.error("render", std::string("no software renderer: ") + SDL_GetError());
        return nullptr;
    }
    b->m_rotations = std::make_unique<SdlRotationCache>(b->m_renderer, log);
    b->m_software = std::make_unique<SdlSoftwareOutput>(b->m_renderer, b->m_surface);
    // Set after m_software exists, because beginFrame and drawQuad use it without a null check
    // when this is true.
    b->m_ownLoops = true;
    return b;
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::createForWindow(SDL_Window* window, const Log& log) {
    std::unique_ptr<SdlRenderBackend> b(new SdlRenderBackend(log));
    b->m_window = window;
    b->m_renderer = createWindowRenderer(window, log);
    if (!b->m_renderer) {
        log.error("render", std::string("no renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(b->m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        b->m_rotations = std::make_unique<SdlRotationCache>(b->m_renderer, log);
    // The device's screen is the window's first size; the window shows it at any size after.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(b->m_renderer, &w, &h);
    b->m_view = std::make_unique<SdlWindowView>(b->m_renderer);
    if (!b->m_view->setScreenSize(std::max(1, w), std::max(1, h))) {
        log.error("render", std::string("no screen to draw on: ") + SDL_GetError());
        return nullptr;
    }
    return b;
}

void SdlRenderBackend::presentAgain() {
    if (m_view) m_view->present();
}

SdlRenderBackend::~SdlRenderBackend() {
    m_rotations.reset();  // its copies are textures of the renderer
    m_view.reset();       // and so is the window's screen
    if (m_target) SDL_DestroyTexture(m_target);
    // Textures still owned elsewhere go with the renderer; their owners' releases do nothing.
    for (auto& [id, held] : m_textures)
        if (held.texture) SDL_DestroyTexture(held.texture);
    for (auto& [key, f] : m_fonts)
        if (f) TTF_CloseFont(f);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
}

void SdlRenderBackend::setRotationCacheBudget(size_t bytes) {
    if (m_rotations) m_rotations->setBudget(bytes);
}

Texture SdlRenderBackend::keep(SDL_Texture* tex, int width, int height, bool hasAlpha) {
    TextureId id = m_nextId++;
    if (tex) {
        // Scaled or turned, a picture is filtered, never stair-stepped.
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    }
    m_textures[id] = {tex, hasAlpha, width, height};
    return makeTexture(id, width, height, hasAlpha);
}

SDL_Texture* SdlRenderBackend::sdlTexture(TextureId id, Held& held) {
    if (held.texture || !m_software) return held.texture;
    // Headless, the output holds the pixels; SDL gets its own copy only for a draw it does itself.
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    if (!m_software->sdlPixels(id, argb, w, h)) return nullptr;
    SDL_Texture* tex = SDL_CreateTexture(m_renderer, kTextureFormat, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex || SDL_UpdateTexture(tex, nullptr, argb.data(), w * 4) != 0) {
        m_log.warning("render", std::string("cannot make texture: ") + SDL_GetError());
        if (tex) SDL_DestroyTexture(tex);
        return nullptr;
    }
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    held.texture = tex;
    return tex;
}

SDL_Surface* SdlRenderBackend::loadSurface(const std::filesystem::path& file) {
    auto key = file.string();
    // The header is read before anything is decoded: a picture beyond the cap is refused.
    std::string refused;
    if (!readImageHeader(file, &refused)) {
        m_log.warning("render", refused.empty() ? "cannot open " + key + ": it is not there" : refused);
        return nullptr;
    }
    SDL_Surface* s = IMG_Load(key.c_str());
    if (!s) {
        m_log.warning("render", "cannot decode " + key + ": " + IMG_GetError());
        return nullptr;
    }
    // 32-bit RGBA or ARGB, or RGB bytes, is read as it is; anything else (a palette, a colour
    // key, another order) is converted once, a colour key becoming transparency.
    if (s->format->format != SDL_PIXELFORMAT_RGBA32 && s->format->format != kTextureFormat &&
        !(s->format->format == SDL_PIXELFORMAT_RGB24 && SDL_HasColorKey(s) == SDL_FALSE)) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, kTextureFormat, 0);
        SDL_FreeSurface(s);
        if (!converted) {
            m_log.warning("render", "cannot decode " + key + ": " + SDL_GetError());
            return nullptr;
        }
        s = converted;
    }
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) {
        m_log.warning("render", "cannot decode " + key + ": " + SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    m_imageSizes[key] = Size{static_cast<double>(s->w), static_cast<double>(s->h)};
    return s;
}

std::optional<Bitmap> SdlRenderBackend::decodeImage(const std::filesystem::path& file) {
    SDL_Surface* s = loadSurface(file);
    if (!s) return std::nullopt;
    Bitmap out(s->w, s->h, PixelLayout::Rgba);
    const bool ok = !out.empty() && SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch,
                                                      SDL_PIXELFORMAT_RGBA32, out.pixels(), out.pitch()) == 0;
    if (!ok) m_log.warning("render", "cannot decode " + file.string() + ": " + SDL_GetError());
    SDL_FreeSurface(s);
    if (!ok) return std::nullopt;
    return out;
}

Texture SdlRenderBackend::loadTexture(const std::filesystem::path& file) {
    // Straight from the decoded surface into the texture: no bitmap between them.
    SDL_Surface* s = loadSurface(file);
    if (!s) return {};
    const Uint32 format = s->format->format;
    Texture kept;
    if (m_software) {
        const TextureId id = m_nextId++;
        using Order = SdlSoftwareOutput::Order;
        const Order order = format == SDL_PIXELFORMAT_RGBA32  ? Order::Rgba
                            : format == SDL_PIXELFORMAT_RGB24 ? Order::Rgb
                                                              : Order::Argb;
        const bool alpha = m_software->keep(id, s->w, s->h, s->pixels, s->pitch, order);
        m_textures[id] = {nullptr, alpha, s->w, s->h};
        kept = makeTexture(id, s->w, s->h, alpha);
    } else {
        bool alpha = false;
        for (int y = 0; y < s->h && !alpha && format != SDL_PIXELFORMAT_RGB24; ++y) {
            const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
            for (int x = 0; x < s->w && !alpha; ++x)
                alpha = row[4 * x + 3] != 255;  // alpha is byte 3 of both
        }
        SDL_Texture* tex =
            SDL_CreateTexture(m_renderer, kTextureFormat, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
        bool ok = tex != nullptr;
        if (ok && format != kTextureFormat) {
            m_upload.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4);
            ok = SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, kTextureFormat,
                                   m_upload.data(), s->w * 4) == 0 &&
                 SDL_UpdateTexture(tex, nullptr, m_upload.data(), s->w * 4) == 0;
        } else if (ok) {
            ok = SDL_UpdateTexture(tex, nullptr, s->pixels, s->pitch) == 0;
        }
        if (!ok) {
            m_log.warning("render", std::string("cannot make texture: ") + SDL_GetError());
            if (tex) SDL_DestroyTexture(tex);
        } else {
            kept = keep(tex, s->w, s->h, alpha);
        }
    }
    SDL_FreeSurface(s);
    return kept;
}

ImageDecodeCheck SdlRenderBackend::decodeCheck() const {
    // The image loaders are set up here, on the frame thread, so that a check on another
    // thread only reads their state.
    (void)IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return [](const std::filesystem::path& file, std::string* why) {
        SDL_Surface* s = IMG_Load(file.string().c_str());
        // SDL keeps its last error per thread, and frees it only for threads of its own.
        const bool decoded = s != nullptr;
        if (!decoded && why) *why = std::string("it does not decode: ") + IMG_GetError();
        SDL_FreeSurface(s);
        SDL_TLSCleanup();
        return decoded;
    };
}

Texture SdlRenderBackend::createTexture(const Bitmap& pixels) {
    if (pixels.empty()) return {};
    if (m_software) {
        const TextureId id = m_nextId++;
        const auto order = pixels.layout() == PixelLayout::Rgba ? SdlSoftwareOutput::Order::Rgba
                                                                : SdlSoftwareOutput::Order::Argb;
        const bool alpha =
            m_software->keep(id, pixels.width(), pixels.height(), pixels.pixels(), pixels.pitch(), order);
        m_textures[id] = {nullptr, alpha, pixels.width(), pixels.height()};
        return makeTexture(id, pixels.width(), pixels.height(), alpha);
    }
    SDL_Texture* tex = SDL_CreateTexture(m_renderer, kTextureFormat, SDL_TEXTUREACCESS_STATIC, pixels.width(),
                                         pixels.height());
    if (!tex) {
        m_log.warning("render", std::string("cannot make texture: ") + SDL_GetError());
        return {};
    }
    std::vector<Uint8> converted(static_cast<size_t>(pixels.pitch()) * static_cast<size_t>(pixels.height()));
    if (SDL_ConvertPixels(pixels.width(), pixels.height(), sdlFormat(pixels.layout()), pixels.pixels(),
                          pixels.pitch(), kTextureFormat, converted.data(), pixels.pitch()) != 0 ||
        SDL_UpdateTexture(tex, nullptr, converted.data(), pixels.pitch()) != 0) {
        m_log.warning("render", std::string("cannot upload texture: ") + SDL_GetError());
        SDL_DestroyTexture(tex);
        return {};
    }
    return keep(tex, pixels.width(), pixels.height(), pixels.hasAlpha());
}

std::optional<Size> SdlRenderBackend::imageSize(const std::filesystem::path& file) {
    auto key = file.string();
    if (auto it = m_imageSizes.find(key); it != m_imageSizes.end()) return it->second;
    // The header tells the size: nothing is decoded, and a size beyond the cap is refused.
    auto header = readImageHeader(file, nullptr);
    if (!header) return std::nullopt;
    std::optional<Size> size = Size{static_cast<double>(header->width), static_cast<double>(header->height)};
    m_imageSizes[key] = *size;
    return size;
}

TTF_Font* SdlRenderBackend::font(const std::string& name, int pixelSize) {
    if (!m_ttfReady) return nullptr;
    // toPixels gives 0 for a tiny, negative or NaN size, and this raises it to 1. Clamping before
    // the key is made lets all sizes above 1000 share one font.
    pixelSize = std::clamp(pixelSize, 1, 1000);
    auto key = std::make_pair(name, pixelSize);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
    std::vector<std::string> candidates;
    if (m_resolveFont) {
        auto p = m_resolveFont(name);
        if (!p.empty()) candidates.push_back(p.string());
    }
    // A name is never opened as a path of its own: the resolver decides which files a name may
    // reach, and the fallbacks are fixed system fonts.
    for (auto* f : kFallbackFonts) candidates.push_back(f);
    TTF_Font* opened = nullptr;
    for (auto& c : candidates)
        if ((opened = TTF_OpenFont(c.c_str(), pixelSize))) break;
    if (!opened) m_log.warning("render", "no font opens for " + name);
    // A failure is stored as null too, so a missing font is searched for and logged once for each
    // name and size, not at every draw.
    m_fonts[key] = opened;
    return opened;
}

// Fills lines greedily: a word joins the current line while the measured width allows it and
// otherwise starts the next. The words are joined again with single spaces, so wrapping folds runs
// of blanks. A wrapPixels of 0 or less leaves the lines as written.
std::vector<std::string> SdlRenderBackend::wrapLines(TTF_Font* f, const std::string& text, int wrapPixels) {
    std::vector<std::string> out;
    for (const auto& line : splitLines(text)) {
        if (wrapPixels <= 0) {
            out.push_back(line);
            continue;
        }
        std::istringstream words(line);
        std::string word, current;
        while (words >> word) {
            std::string candidate = current.empty() ? word : current + " " + word;
            int w = 0, h = 0;
            TTF_SizeUTF8(f, candidate.c_str(), &w, &h);
            // With a limit of 100, "one two" at 90 stays together; if "three" would make it 150,
            // "one two" is finished and "three" opens the next line. A single word that is too
            // wide keeps a line of its own and runs over, since pushing an empty current would add
            // a blank line.
            if (w > wrapPixels && !current.empty()) {
                out.push_back(current);
                current = word;
            } else {
                current = candidate;
            }
        }
        // A blank line has no words and arrives here with current empty, so it still takes up a
        // line.
        out.push_back(current);
    }
    return out;
}

Size SdlRenderBackend::measureText(const std::string& text, const TextStyle& style) {
    // Measured at a fixed resolution so sizes do not depend on the output.
    const double scale = 4;
    // Size 20 is measured with an 80 pixel font, and the results are divided by 4 again below.
    TTF_Font* f = font(style.font, toPixels(style.size * scale));
    // Without a font the size is estimated from the byte count, so layout still has something to
    // work with: ten letters at size 20 give 110 by 24.
    if (!f) return {style.size * 0.55 * static_cast<double>(text.size()), style.size * 1.2};
    auto lines = wrapLines(f, text, toPixels(style.wrapWidth * scale));
    int maxW = 0;
    for (auto& l : lines) {
        int w = 0, h = 0;
        if (!l.empty()) TTF_SizeUTF8(f, l.c_str(), &w, &h);
        maxW = std::max(maxW, w);
    }
    // A wrapped text answers its wrap width even when its longest line is shorter, matching the
    // canvas renderText makes for it.
    double width = style.wrapWidth > 0 ? style.wrapWidth : maxW / scale;
    return {width, static_cast<double>(lines.size()) * TTF_FontLineSkip(f) / scale};
}

Texture SdlRenderBackend::renderText(const std::string& text, const TextStyle& style, double pixelScale) {
    TTF_Font* f = font(style.font, toPixels(style.size * pixelScale));
    if (!f || text.empty()) return {};
    int wrap = toPixels(style.wrapWidth * pixelScale);
    auto lines = wrapLines(f, text, wrap);
    int skip = TTF_FontLineSkip(f);
    int width = style.wrapWidth > 0 ? wrap : 0;
    std::vector<SDL_Surface*> rendered;
    for (auto& l : lines) {
        SDL_Surface* s =
            l.empty() ? nullptr : TTF_RenderUTF8_Blended(f, l.c_str(), SDL_Color{255, 255, 255, 255});
        rendered.push_back(s);
        if (s && style.wrapWidth <= 0) width = std::max(width, s->w);
    }
    width = std::max(width, 1);
    int height = std::max(1, skip * static_cast<int>(lines.size()));
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!canvas) {
        m_log.warning("render", std::string("cannot lay out text: ") + SDL_GetError());
        for (SDL_Surface* s : rendered)
            if (s) SDL_FreeSurface(s);
        return {};
    }
    SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
    for (size_t i = 0; i < rendered.size(); ++i) {
        SDL_Surface* s = rendered[i];
        if (!s) continue;
        int x = 0;
        if (style.align == "center") x = (width - s->w) / 2;
        if (style.align == "right") x = width - s->w;
        SDL_Rect dst{x, static_cast<int>(i) * skip, s->w, s->h};
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(s, nullptr, canvas, &dst);
        SDL_FreeSurface(s);
    }
    const int w = canvas->w, h = canvas->h;
    if (m_software) {
        Texture kept = keep(nullptr, w, h, true);
        (void)m_software->keep(kept.id(), w, h, canvas->pixels, canvas->pitch,
                               SdlSoftwareOutput::Order::Argb);
        SDL_FreeSurface(canvas);
        return kept;
    }
    SDL_Texture* tex = SDL_CreateTextureFromSurface(m_renderer, canvas);
    SDL_FreeSurface(canvas);
    if (!tex) return {};
    return keep(tex, w, h, true);
}

Texture SdlRenderBackend::createStreamingTexture(int width, int height, PixelLayout layout) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (m_software) {
        Texture kept = keep(nullptr, width, height, true);
        m_software->keepBlank(kept.id(), width, height, layout == PixelLayout::Rgba);
        return kept;
    }
    SDL_Texture* tex =
        SDL_CreateTexture(m_renderer, sdlFormat(layout), SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!tex) {
        m_log.warning("render", std::string("cannot make texture: ") + SDL_GetError());
        return {};
    }
    return keep(tex, width, height, true);
}

void SdlRenderBackend::updateTexture(const Texture& texture, IntRect rect, const void* pixels, int pitch) {
    auto it = m_textures.find(texture.id());
    if (it == m_textures.end() || !pixels) return;
    Held& held = it->second;
    if (!clampToTexture(rect, pixels, pitch, held.width, held.height)) return;
    if (m_software) {
        m_software->update(texture.id(), rect, pixels, pitch);
        // SDL's copy, if it made one, is made again from the new pixels when next needed.
        if (held.texture) SDL_DestroyTexture(held.texture);
        held.texture = nullptr;
    } else {
        SDL_Rect r{rect.x, rect.y, rect.width, rect.height};
        SDL_UpdateTexture(held.texture, &r, pixels, pitch);
    }
    if (m_rotations) m_rotations->dropTexture(texture.id());  // its turned copies show the old pixels
}

void SdlRenderBackend::setTextureOpaque(const Texture& texture, bool opaque) {
    // Changes no pixels: it lets drawQuad copy the texture without blending, whatever alpha the
    // pixels hold.
    if (auto it = m_textures.find(texture.id()); it != m_textures.end()) it->second.hasAlpha = !opaque;
}

void SdlRenderBackend::releaseTexture(TextureId id) {
    auto it = m_textures.find(id);
    if (it == m_textures.end()) return;
    if (m_rotations) m_rotations->dropTexture(id);
    if (m_software) m_software->drop(id);
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    m_textures.erase(it);
}

bool SdlRenderBackend::canBlend(BlendMode blend) {
    if (blend != BlendMode::Screen && blend != BlendMode::Erase) return true;
    // Held by reference so that the mark set below stays, and each of the two modes is warned
    // about once instead of at every draw.
    auto& refused = m_refusedBlend[static_cast<int>(blend)];
    if (!refused) m_log.warning("render", std::string("blend mode ") + blendName(blend) + " is not drawn");
    refused = true;
    return false;
}

void SdlRenderBackend::setClip(std::optional<IntRect> rect) {
    // A frame may draw through m_software or through SDL, so both are given the same clip.
    if (m_software) m_software->setClip(rect);
    if (!rect) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    SDL_Rect r{rect->x, rect->y, std::max(rect->width, 0), std::max(rect->height, 0)};
    SDL_RenderSetClipRect(m_renderer, &r);
}

void SdlRenderBackend::beginFrame(Color clear) {
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, toByte(clear.r), toByte(clear.g), toByte(clear.b), toByte(clear.a));
    if (m_view) m_view->beginDraw();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    if (m_software) m_software->setClip(std::nullopt);
    if (m_ownLoops) {
        m_software->clear(static_cast<uint32_t>(toByte(clear.a)) << 24 |
                          static_cast<uint32_t>(toByte(clear.r)) << 16 |
                          static_cast<uint32_t>(toByte(clear.g)) << 8 | toByte(clear.b));
    } else {
        if (m_software) m_software->beforeSdl();
        SDL_RenderClear(m_renderer);
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderBackend::drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount,
                                     const int* indices, int indexCount, BlendMode blend) {
    // An object moved or scaled to NaN or infinity draws as nothing.
    if (!finite(vertices, vertexCount) || !canBlend(blend)) return;
    SDL_Texture* tex = nullptr;
    if (texture) {
        auto it = m_textures.find(texture);
        if (it == m_textures.end()) return;
        tex = sdlTexture(texture, it->second);
        if (!tex) return;
        SDL_SetTextureBlendMode(tex, sdlBlend(blend));
    } else {
        // An opaque shape covers what is below: no need to blend it.
        bool opaque = blend == BlendMode::Normal;
        for (int i = 0; i < vertexCount && opaque; ++i) opaque = toByte(vertices[i].color.a) == 255;
        SDL_SetRenderDrawBlendMode(m_renderer, opaque ? SDL_BLENDMODE_NONE : sdlBlend(blend));
    }
    thread_local std::vector<SDL_Vertex> sv;
    sv.resize(vertexCount);
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        sv[i].position = {v.x, v.y};
        sv[i].color = {toByte(v.color.r), toByte(v.color.g), toByte(v.color.b), toByte(v.color.a)};
        sv[i].tex_coord = {v.u, v.v};
    }
    if (m_software) m_software->beforeSdl();
    SDL_RenderGeometry(m_renderer, tex, sv.data(), vertexCount, indices, indexCount);
}

void SdlRenderBackend::drawQuad(TextureId texture, const Vertex c[4], BlendMode blend) {
    // A rectangle that is only moved, scaled and turned goes through SDL's blitters, which are
    // much faster than its triangle rasteriser in software; anything sheared or mirrored
    // falls back to triangles.
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    if (!finite(c, 4) || !canBlend(blend)) return;
    double ux = c[1].x - c[0].x, uy = c[1].y - c[0].y, vx = c[3].x - c[0].x, vy = c[3].y - c[0].y;
    double w = std::hypot(ux, uy), h = std::hypot(vx, vy);
    if (w < 1e-6 || h < 1e-6) return;
    bool rectangular = std::abs(ux * vx + uy * vy) < 1e-3 * w * h && ux * vy - uy * vx > 0;
    double angle = std::atan2(uy, ux) * 180.0 / M_PI;
    // SDL cuts a destination to whole pixels: a turned 48 pixel image whose corners come out at
    // 47.99998 would lose a pixel, and its turned copies would multiply (see drawTurnedCopy).
    SDL_FRect dst{snapToPixel((c[0].x + c[2].x) / 2 - w / 2), snapToPixel((c[0].y + c[2].y) / 2 - h / 2),
                  snapToPixel(w), snapToPixel(h)};
    const Color& col = c[0].color;
    bool opaqueColour = toByte(col.a) == 255 && blend == BlendMode::Normal;
    if (!texture) {
        if (!rectangular || std::abs(angle) > 0.01) return drawTriangles(0, c, 4, kIndices, 6, blend);
        // SDL's solid fill is fast as it is; only shapes drawn as triangles gain from no blending.
        if (m_software) m_software->beforeSdl();
        SDL_SetRenderDrawBlendMode(m_renderer, sdlBlend(blend));
        SDL_SetRenderDrawColor(m_renderer, toByte(col.r), toByte(col.g), toByte(col.b), toByte(col.a));
        SDL_RenderFillRectF(m_renderer, &dst);
        return;
    }
    auto it = m_textures.find(texture);
    if (it == m_textures.end()) return;
    // Texture coordinates of a part of the texture, upright: a source rectangle for the blitter.
    bool upright = c[0].u < c[1].u && c[1].v == c[0].v && c[3].u == c[0].u && c[0].v < c[3].v &&
                   c[2].u == c[1].u && c[2].v == c[3].v;
    if (!rectangular || !upright) return drawTriangles(texture, c, 4, kIndices, 6, blend);
    bool fullTexture = c[0].u == 0 && c[0].v == 0 && c[2].u == 1 && c[2].v == 1;
    const int tw = it->second.width, th = it->second.height;
    SDL_Rect src{0, 0, tw, th};
    if (!fullTexture) {
        int x0 = static_cast<int>(std::lround(c[0].u * static_cast<float>(tw))),
            y0 = static_cast<int>(std::lround(c[0].v * static_cast<float>(th)));
        int x1 = static_cast<int>(std::lround(c[2].u * static_cast<float>(tw))),
            y1 = static_cast<int>(std::lround(c[2].v * static_cast<float>(th)));
        x0 = std::clamp(x0, 0, tw), x1 = std::clamp(x1, 0, tw), y0 = std::clamp(y0, 0, th),
        y1 = std::clamp(y1, 0, th);
        if (x1 <= x0 || y1 <= y0) return;
        src = {x0, y0, x1 - x0, y1 - y0};
    }
    if (m_ownLoops) {
        // Placed as SDL places it: the destination cut to whole pixels.
        constexpr float kFar = 1 << 20;  // whole pixels beyond any output, and safely an int
        if (std::abs(dst.x) < kFar && std::abs(dst.y) < kFar && dst.w < kFar && dst.h < kFar &&
            m_software->drawTexture(texture, {src.x, src.y, src.w, src.h},
                                    {static_cast<int>(dst.x), static_cast<int>(dst.y),
                                     static_cast<int>(dst.w), static_cast<int>(dst.h)},
                                    angle, {toByte(col.r), toByte(col.g), toByte(col.b), toByte(col.a)},
                                    blend, !it->second.hasAlpha))
            return;
    }
    SDL_Texture* tex = sdlTexture(texture, it->second);
    if (!tex) return;
    if (m_software) m_software->beforeSdl();
    if (angle != 0 && drawTurnedCopy(texture, tex, src, dst, angle, blend, col)) return;
    // A picture without alpha, shown whole-heartedly and unturned, is a plain copy. (Turned,
    // SDL's software rotation needs blending to leave the corners around it alone.)
    bool unblended = opaqueColour && !it->second.hasAlpha && angle == 0;
    SDL_SetTextureBlendMode(tex, unblended ? SDL_BLENDMODE_NONE : sdlBlend(blend));
    SDL_SetTextureColorMod(tex, toByte(col.r), toByte(col.g), toByte(col.b));
    SDL_SetTextureAlphaMod(tex, toByte(col.a));
    SDL_RenderCopyExF(m_renderer, tex, fullTexture ? nullptr : &src, &dst, angle, nullptr, SDL_FLIP_NONE);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
}

// Draws a turned picture as a plain copy of pixels turned earlier. True means the quad is dealt
// with, even when nothing of it shows; false leaves it to the caller.
bool SdlRenderBackend::drawTurnedCopy(TextureId id, SDL_Texture* tex, const SDL_Rect& src,
                                      const SDL_FRect& dst, double angle, BlendMode blend, const Color& col) {
    // Multiply would darken the clear pixels around a copy; SDL's own turned draw leaves them out.
    if (!m_rotations || (blend != BlendMode::Normal && blend != BlendMode::Add)) return false;
    constexpr float kFar = 1 << 20;  // whole pixels beyond any output, and safely an int
    // Written as a negated "all in range" so that NaN, which fails each comparison, is refused as
    // well.
    if (!(std::abs(dst.x) < kFar && std::abs(dst.y) < kFar && dst.w < kFar && dst.h < kFar)) return false;
    // SDL places a turned draw by its destination cut to whole pixels; the copy lands the same.
    const int x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
    const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    if (w <= 0 || h <= 0) return false;
    // The key holds the texture, the angle step, the source part and the size in whole pixels.
    // Position and tint are left out, so a picture that moves or fades finds its copy again, while
    // one that changes size needs a new one.
    auto copy =
        m_rotations->find({id, SdlRotationCache::angleStep(angle), src.x, src.y, src.w, src.h, w, h}, tex);
    if (!copy) return false;
    if (!copy->texture) return true;  // nothing of it shows
    SDL_SetTextureBlendMode(copy->texture, sdlBlend(blend));
    SDL_SetTextureColorMod(copy->texture, toByte(col.r), toByte(col.g), toByte(col.b));
    SDL_SetTextureAlphaMod(copy->texture, toByte(col.a));
    // The copy's x and y are offsets from the unturned corner, as the bounds of a turned picture
    // differ from the rectangle it came from.
    const SDL_Rect to{x + copy->x, y + copy->y, copy->width, copy->height};
    SDL_RenderCopy(m_renderer, copy->texture, nullptr, &to);
    return true;
}

void SdlRenderBackend::endFrame() {
    if (!m_pendingCapture.empty() && m_window) {
        int w = outputWidth(), h = outputHeight();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (s && m_view->readScreen(s->pixels, s->pitch)) IMG_SavePNG(s, m_pendingCapture.string().c_str());
        if (s) SDL_FreeSurface(s);
        m_pendingCapture.clear();
    }
    if (m_view) return m_view->present();
    if (m_software) m_software->beforeSdl();
    // A target texture is not presented; flushing draws the frame into it.
    if (m_target)
        SDL_RenderFlush(m_renderer);
    else
        SDL_RenderPresent(m_renderer);
}

int SdlRenderBackend::outputWidth() const {
    if (m_surface) return m_logicalWidth ? m_logicalWidth : m_surface->w;
    return m_view ? m_view->screenWidth() : 0;
}

int SdlRenderBackend::outputHeight() const {
    if (m_surface) return m_logicalHeight ? m_logicalHeight : m_surface->h;
    return m_view ? m_view->screenHeight() : 0;
}

void SdlRenderBackend::resizeOutput(int width, int height) {
    if (!OutputBounds::fits(width, height)) {
        m_log.warning("render", "refusing to draw at " + std::to_string(width) + " by " +
                                    std::to_string(height) + ": more than a screen can be (" +
                                    OutputBounds::describe() + ")");
        return;
    }
    if (m_view) {
        // The device's screen changed: the window shows the new one, fitted.
        if (!m_view->setScreenSize(width, height))
            m_log.warning("render", std::string("cannot draw at the new size: ") + SDL_GetError());
        return;
    }
    if (!m_surface) return;
    // The software renderer is tied to its surface and owns every texture, so the surface stays;
    // frames of another size are drawn into a target texture of that size, pixel for pixel, so
    // screenshots have the new size and the engine's own letterbox.
    if (m_target) {
        m_software->setTarget(nullptr, 0, 0);
        SDL_SetRenderTarget(m_renderer, nullptr);
        SDL_DestroyTexture(m_target);
        m_target = nullptr;
    }
    m_logicalWidth = m_logicalHeight = 0;
    if (width == m_surface->w && height == m_surface->h) return;
    m_target =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!m_target || SDL_SetRenderTarget(m_renderer, m_target) != 0) {
        m_log.warning("render", std::string("cannot draw at the new size: ") + SDL_GetError());
        if (m_target) SDL_DestroyTexture(m_target);
        m_target = nullptr;
        return;
    }
    m_logicalWidth = width;
    m_logicalHeight = height;
    m_software->setTarget(m_target, width, height);
}

// Writes a software output at once. For a window it notes the path for the next endFrame, so true
// then means the request was taken, not that the file exists. A second request before that frame
// ends replaces the first.
bool SdlRenderBackend::savePng(const std::filesystem::path& file) {
    std::error_code ec;
    // The error code is not looked at: a directory that cannot be made shows up as a failed write
    // below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (m_software) m_software->beforeSdl();
    // With a target in use the frame is in that texture, not in m_surface, and has to be read back
    // through the renderer.
    if (m_target) {
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, m_logicalWidth, m_logicalHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        bool ok =
            s &&
            SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
            IMG_SavePNG(s, file.string().c_str()) == 0;
        if (s) SDL_FreeSurface(s);
        if (!ok) m_log.warning("render", "cannot write " + file.string() + ": " + SDL_GetError());
        return ok;
    }
    if (m_surface) {
        if (IMG_SavePNG(m_surface, file.string().c_str()) != 0) {
            m_log.warning("render", "cannot write " + file.string() + ": " + IMG_GetError());
            return false;
        }
        return true;
    }
    m_pendingCapture = file;
    return true;
}

}  // namespace engine
