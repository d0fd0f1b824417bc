// What the display tree needs from a renderer: textures from image files and texts, streaming
// textures for canvases, and textured triangles. The SDL backend implements it for a window
// and, headless, for a software surface. Every call fails softly: a texture that cannot be
// made comes back empty and draws as nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/geometry.hpp"

namespace engine {

using TextureId = uint32_t;  // 0 is "no texture"

struct TextureInfo {
    TextureId id = 0;
    int width = 0, height = 0;  // pixels
};

struct TextStyle {
    std::string font;  // a font name (file stem under the fonts folders) or a path
    double size = 14;  // content units
    std::string align = "left";
    double wrapWidth = 0;  // content units; 0 keeps one line per line break
};

enum class BlendMode { Normal, Add, Multiply, Screen, Erase };

struct Vertex {
    float x = 0, y = 0;  // output pixels
    Color color;
    float u = 0, v = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // Cached by path; the texture lives until the backend goes.
    virtual std::optional<TextureInfo> loadImage(const std::filesystem::path& file) = 0;
    // Pixel size of an image file without making a texture of it; nullopt when unknown.
    virtual std::optional<Size> imageSize(const std::filesystem::path& file) {
        (void)file;
        return std::nullopt;
    }
    // White text at pixelScale output pixels per content unit; the caller releases it.
    virtual std::optional<TextureInfo> renderText(const std::string& text, const TextStyle& style,
                                                  double pixelScale) = 0;
    // Size of the text in content units.
    virtual Size measureText(const std::string& text, const TextStyle& style) = 0;
    virtual std::optional<TextureInfo> createTexture(int width, int height) = 0;
    // RGBA8 pixels, rows of pitch bytes, into the rectangle at (x, y).
    virtual void updateTexture(TextureId id, int x, int y, int width, int height, const void* pixels,
                               int pitch) = 0;
    virtual void releaseTexture(TextureId id) = 0;

    virtual void beginFrame(Color clear) = 0;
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
    virtual bool savePng(const std::filesystem::path& file) = 0;
};

}  // namespace engine
