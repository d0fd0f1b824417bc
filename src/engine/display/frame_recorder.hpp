// One frame's drawing, kept as a list instead of drawn, so a frame that would draw exactly what
// the last drawn one did is neither rasterised nor presented. The display tree is walked into the
// recorder every frame; the list says everything the output would show (textures, corners,
// colours, uv, blend, clip), so a moved, faded, turned or swapped object, an animation's step, a
// particle and a new texture all make it differ. A texture's pixels are not in the list: an
// upload through the recorder (a canvas's changed region) or a change of its opacity marks the
// frame changed by itself. (Uploads made straight to the target, outside the walk, are not seen:
// the engine's kinds upload while they draw.)
//
// Everything but drawing goes straight to the target; textures made through the recorder
// belong to the target.
#pragma once

#include <optional>
#include <vector>

#include "engine/display/render_backend.hpp"

namespace engine {

class FrameRecorder final : public RenderBackend {
  public:
    explicit FrameRecorder(RenderBackend& target) : m_target(target) {}

    // Starts recording a frame; the last frame drawn is kept to compare with.
    void start();
    // Whether the frame recorded differs from the last one drawn (always, before the first).
    bool changed() const;
    // Draws the frame recorded onto the target (beginFrame to endFrame); it becomes the last one.
    void drawOnto(Color clear);
    // The next frame counts as changed whatever it holds (the output was resized, say).
    void forget() { m_drawnValid = false; }

    std::optional<Bitmap> decodeImage(const std::filesystem::path& file) override {
        return m_target.decodeImage(file);
    }
    std::optional<Size> imageSize(const std::filesystem::path& file) override {
        return m_target.imageSize(file);
    }
    Texture createTexture(const Bitmap& pixels) override { return m_target.createTexture(pixels); }
    Texture createStreamingTexture(int width, int height, PixelLayout layout) override {
        return m_target.createStreamingTexture(width, height, layout);
    }
    PixelLayout outputLayout() const override { return m_target.outputLayout(); }
    void updateTexture(const Texture& texture, IntRect rect, const void* pixels, int pitch) override;
    Texture renderText(const std::string& text, const TextStyle& style, double pixelScale) override {
        return m_target.renderText(text, style, pixelScale);
    }
    Size measureText(const std::string& text, const TextStyle& style) override {
        return m_target.measureText(text, style);
    }
    void setTextureOpaque(const Texture& texture, bool opaque) override;
    size_t liveTextureCount() const override { return m_target.liveTextureCount(); }

    void beginFrame(Color) override {}
    void setClip(std::optional<IntRect> rect) override;
    void drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount, BlendMode blend) override;
    void drawQuad(TextureId texture, const Vertex corners[4], BlendMode blend) override;
    void endFrame() override {}

    int outputWidth() const override { return m_target.outputWidth(); }
    int outputHeight() const override { return m_target.outputHeight(); }
    void resizeOutput(int width, int height) override { m_target.resizeOutput(width, height); }
    bool savePng(const std::filesystem::path& file) override { return m_target.savePng(file); }

  protected:
    void releaseTexture(TextureId) override {}  // it owns none

  private:
    enum class Kind { Clip, NoClip, Triangles, Quad };
    struct Command {
        Kind kind;
        TextureId texture = 0;
        BlendMode blend = BlendMode::Normal;
        IntRect clip;
        int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        bool operator==(const Command& o) const;
    };
    struct Frame {
        std::vector<Command> commands;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        bool operator==(const Frame& o) const;
    };

    RenderBackend& m_target;
    Frame m_recording, m_drawn;
    bool m_drawnValid = false;
    bool m_pixelsChanged = false;
};

}  // namespace engine
