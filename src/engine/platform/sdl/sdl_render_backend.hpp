// The SDL renderer behind the display tree: a window's renderer, or SDL's software renderer
// drawing onto a surface for headless runs (so screenshots have real pixels). Images decode
// through SDL_image, texts through SDL_ttf. A file that does not load gives no texture; a font
// that does not open falls back to the first font that does.
//
// Textures are kept in the output's own format (ARGB8888), so drawing them converts nothing;
// one without alpha, drawn unturned at full opacity, is copied unblended, and so is an opaque
// shape. Blend modes it cannot draw (screen, erase) are refused with one warning per mode.
//
// Headless, textures are composited by pixman (see sdl_software_output.hpp), which holds their
// only pixels. Every renderer filters a scaled or turned texture bilinearly. On a window's
// software renderer (or headless with pixman off), textures drawn turned (normal or added) go
// through a cache of turned copies (see sdl_rotation_cache.hpp); an accelerated renderer turns
// them itself for nothing.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/display/render_backend.hpp"
#include "engine/platform/sdl/sdl_rotation_cache.hpp"
#include "engine/platform/sdl/sdl_software_output.hpp"
#include "engine/platform/sdl/sdl_window_view.hpp"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_FRect;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// Turns a font name into a font file; empty when it knows none.
using FontResolver = std::function<std::filesystem::path(const std::string& name)>;

class SdlRenderBackend final : public RenderBackend {
  public:
    // Software renderer onto a surface of the given size.
    static std::unique_ptr<SdlRenderBackend> createSoftware(int width, int height, const Log& log);
    // Renderer of a window (accelerated when it can be, else software; see sdl_window_renderer.hpp),
    // drawing the device's screen, which the window shows fitted (see sdl_window_view.hpp). The
    // output is that screen: its size is the window's first size until resizeOutput changes it.
    static std::unique_ptr<SdlRenderBackend> createForWindow(SDL_Window* window, const Log& log);
    ~SdlRenderBackend() override;

    void setFontResolver(FontResolver resolver) { m_resolveFont = std::move(resolver); }

    // The turned copies kept on a software renderer: the most bytes they may hold (0 turns them
    // off), and what they hold now. A window's accelerated renderer keeps none.
    void setRotationCacheBudget(size_t bytes);
    size_t rotationCopyCount() const { return m_rotations ? m_rotations->copyCount() : 0; }
    size_t rotationCacheBytes() const { return m_rotations ? m_rotations->bytes() : 0; }
    // Headless only: textures composited by pixman (the default) or all drawn by SDL, to compare
    // the two.
    void setOwnPixelLoops(bool on) { m_ownLoops = on && m_software; }

    // Headless: bytes of texture pixels held, and the textures SDL holds a copy of (made only
    // for the draws SDL does itself).
    size_t texturePixelBytes() const { return m_software ? m_software->textureBytes() : 0; }
    size_t sdlCopyCount() const {
        size_t n = 0;
        for (const auto& [id, held] : m_textures) n += held.texture != nullptr;
        return n;
    }

    std::optional<Bitmap> decodeImage(const std::filesystem::path& file) override;
    Texture loadTexture(const std::filesystem::path& file) override;
    std::optional<Size> imageSize(const std::filesystem::path& file) override;
    ImageDecodeCheck decodeCheck() const override;
    Texture createTexture(const Bitmap& pixels) override;
    Texture createStreamingTexture(int width, int height, PixelLayout layout) override;
    PixelLayout outputLayout() const override { return PixelLayout::Bgra; }
    void updateTexture(const Texture& texture, IntRect rect, const void* pixels, int pitch) override;
    Texture renderText(const std::string& text, const TextStyle& style, double pixelScale) override;
    Size measureText(const std::string& text, const TextStyle& style) override;
    void setTextureOpaque(const Texture& texture, bool opaque) override;
    size_t liveTextureCount() const override { return m_textures.size(); }

    void beginFrame(Color clear) override;
    void setClip(std::optional<IntRect> rect) override;
    void drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount, BlendMode blend) override;
    void drawQuad(TextureId texture, const Vertex corners[4], BlendMode blend) override;
    void endFrame() override;

    int outputWidth() const override;
    int outputHeight() const override;
    void resizeOutput(int width, int height) override;
    bool savePng(const std::filesystem::path& file) override;
    // A window shows its last frame again, fitted to the window's size now; headless, nothing.
    void presentAgain();

  protected:
    void releaseTexture(TextureId id) override;

  private:
    struct Held {
        SDL_Texture* texture = nullptr;  // headless: made only when SDL draws the texture itself
        bool hasAlpha = true;
        int width = 0, height = 0;
    };
    SdlRenderBackend(const Log& log);
    // False (with one warning per mode) for the modes this renderer cannot draw.
    bool canBlend(BlendMode blend);
    TTF_Font* font(const std::string& name, int pixelSize);
    std::vector<std::string> wrapLines(TTF_Font* f, const std::string& text, int wrapPixels);
    Texture keep(SDL_Texture* tex, int width, int height, bool hasAlpha);
    // The file decoded, in RGBA32 or the texture format, locked; null (logged) when it is not.
    SDL_Surface* loadSurface(const std::filesystem::path& file);
    // SDL's texture for a held one, made from the output's pixels the first time SDL needs it.
    SDL_Texture* sdlTexture(TextureId id, Held& held);
    // Draws a turned texture from its kept copy; false when the caller draws it directly.
    bool drawTurnedCopy(TextureId id, SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst,
                        double angle, BlendMode blend, const Color& col);

    const Log& m_log;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_surface = nullptr;  // headless only
    std::unordered_map<TextureId, Held> m_textures;
    std::unordered_map<std::string, Size> m_imageSizes;
    std::vector<uint8_t> m_upload;  // a window's pictures converted for upload, reused
    bool m_refusedBlend[5] = {};
    std::map<std::pair<std::string, int>, TTF_Font*> m_fonts;
    FontResolver m_resolveFont;
    TextureId m_nextId = 1;
    std::filesystem::path m_pendingCapture;
    bool m_ttfReady = false;
    int m_logicalWidth = 0, m_logicalHeight = 0;    // headless after a resize
    SDL_Texture* m_target = nullptr;                // headless frames after a resize
    std::unique_ptr<SdlRotationCache> m_rotations;  // software renderers only
    std::unique_ptr<SdlSoftwareOutput> m_software;  // headless only
    std::unique_ptr<SdlWindowView> m_view;          // a window's only
    bool m_ownLoops = false;
};

}  // namespace engine
