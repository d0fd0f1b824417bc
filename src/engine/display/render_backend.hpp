// What the display tree needs from a renderer: images decoded into bitmaps, textures made from
// bitmaps and texts, streaming textures for canvases, clipping, and textured triangles. The SDL
// backend implements it for a window and, headless, for a software surface. Every call fails
// softly: a texture that cannot be made comes back empty and draws as nothing.
//
// Textures are owned by whoever asked for them (see texture.hpp); the backend must outlive
// them to have them released one by one, and frees whatever is left when it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/geometry.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/display/bitmap.hpp"
#include "engine/display/texture.hpp"

namespace engine {

struct TextStyle {
    std::string font;  // a font name (file stem under the fonts folders) or a path
    double size = 14;  // content units
    std::string align = "left";
    double wrapWidth = 0;  // content units; 0 keeps one line per line break
};

// Screen and Erase are not drawn by the renderer: a backend refuses them (with one log line per
// mode) rather than drawing them as Normal. Erase belongs to the canvas, on the CPU.
enum class BlendMode { Normal, Add, Multiply, Screen, Erase };

struct Vertex {
    float x = 0, y = 0;  // output pixels
    Color color;
    float u = 0, v = 0;
};

struct IntRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Decodes a whole image file and drops its pixels, to tell a picture from anything else that
// came in its place; answers the reason when it does not decode.
using ImageDecodeCheck = std::function<bool(const std::filesystem::path& file, std::string* why)>;

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;

    // The pixels of an image file, in RGBA order; nullopt (logged) when it does not decode.
    [[nodiscard]] virtual std::optional<Bitmap> decodeImage(const std::filesystem::path& file) = 0;
    // Pixel size of an image file without decoding all of it; nullopt when unknown.
    [[nodiscard]] virtual std::optional<Size> imageSize(const std::filesystem::path& file) {
        (void)file;
        return std::nullopt;
    }
    // A decode check for a thread made for it (it may drop what the decoder keeps per thread
    // when it returns), holding nothing of the backend, so it may outlive it. Empty when the
    // backend cannot decode off its own thread.
    [[nodiscard]] virtual ImageDecodeCheck decodeCheck() const { return {}; }
    // A texture of the bitmap's pixels; empty (logged) when it cannot be made.
    virtual Texture createTexture(const Bitmap& pixels) = 0;
    // A texture of an image file's pixels, decoded straight into it where the backend can;
    // empty (logged) when the file does not decode or the texture cannot be made.
    virtual Texture loadTexture(const std::filesystem::path& file) {
        std::optional<Bitmap> pixels = decodeImage(file);
        return pixels ? createTexture(*pixels) : Texture{};
    }
    // A texture for pixels that change (canvases), updated by updateTexture in `layout` order.
    virtual Texture createStreamingTexture(int width, int height, PixelLayout layout) = 0;
    // The order the output keeps its pixels in: a streaming texture in it uploads unconverted.
    virtual PixelLayout outputLayout() const { return PixelLayout::Rgba; }
    // Uploads the pixels of rect; pixels points at rect's top-left pixel, rows pitch bytes apart.
    // The part of rect outside the texture is left out, the rest lands where it belongs.
    virtual void updateTexture(const Texture& texture, IntRect rect, const void* pixels, int pitch) = 0;
    // White text at pixelScale output pixels per content unit.
    virtual Texture renderText(const std::string& text, const TextStyle& style, double pixelScale) = 0;
    // Size of the text in content units.
    virtual Size measureText(const std::string& text, const TextStyle& style) = 0;
    // A streaming texture's owner says whether its pixels are all opaque now; an opaque texture
    // drawn unturned at full opacity is copied without blending. (Made from a bitmap, a texture
    // knows it already.)
    virtual void setTextureOpaque(const Texture& texture, bool opaque) {
        (void)texture;
        (void)opaque;
    }
    // Textures made and not yet released.
    virtual size_t liveTextureCount() const = 0;

    virtual void beginFrame(Color clear) = 0;
    // Drawing is limited to rect (output pixels) until the next call; nullopt lifts the limit.
    virtual void setClip(std::optional<IntRect> rect) = 0;
    virtual void drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount, const int* indices,
                               int indexCount, BlendMode blend) = 0;
    // A quad of corners top-left, top-right, bottom-right, bottom-left, in one colour. Backends
    // may draw rotated rectangles faster than as triangles.
    virtual void drawQuad(TextureId texture, const Vertex corners[4], BlendMode blend) {
        static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
        drawTriangles(texture, corners, 4, kIndices, 6, blend);
    }
    virtual void endFrame() = 0;

    // Output size in pixels.
    virtual int outputWidth() const = 0;
    virtual int outputHeight() const = 0;
    virtual void resizeOutput(int width, int height) = 0;
    // Writes the last finished frame as a PNG.
    [[nodiscard]] virtual bool savePng(const std::filesystem::path& file) = 0;

  protected:
    friend class Texture;
    // Called by Texture only, while the backend lives.
    virtual void releaseTexture(TextureId id) = 0;
    Texture makeTexture(TextureId id, int width, int height, bool hasAlpha) {
        return Texture(*this, m_lifetime.token(), id, width, height, hasAlpha);
    }

  private:
    Lifetime m_lifetime;
};

}  // namespace engine
