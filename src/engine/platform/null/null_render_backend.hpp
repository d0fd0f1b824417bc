// A renderer that draws nothing, for tests that never look at a pixel and so need no SDL. It
// accepts every call: textures are made with the size asked for and counted until released,
// frames begin and end, the output keeps the size it is given. Image files are read only as far
// as their header: a PNG or JPEG gives a transparent bitmap of the size it claims, anything else
// does not decode (one line on channel "render"); a texture loaded from a file holds no pixels at all. Text
// has no font: a line measures half the style's size per character and one size high, and a wrap width breaks
// a longer line into as many lines as it needs. savePng writes nothing and answers false, as there is no
// picture.
#pragma once

#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/display/render_backend.hpp"

namespace engine {

class NullRenderBackend final : public RenderBackend {
  public:
    NullRenderBackend(int width, int height, const Log& log);
    ~NullRenderBackend() override = default;

    [[nodiscard]] std::optional<Bitmap> decodeImage(const std::filesystem::path& file) override;
    [[nodiscard]] std::optional<Size> imageSize(const std::filesystem::path& file) override;
    Texture createTexture(const Bitmap& pixels) override;
    // A texture of the size the header claims, with no pixels made for it.
    Texture loadTexture(const std::filesystem::path& file) override;
    Texture createStreamingTexture(int width, int height, PixelLayout layout) override;
    void updateTexture(const Texture& texture, IntRect rect, const void* pixels, int pitch) override;
    Texture renderText(const std::string& text, const TextStyle& style, double pixelScale) override;
    Size measureText(const std::string& text, const TextStyle& style) override;
    size_t liveTextureCount() const override { return m_live.size(); }

    void beginFrame(Color clear) override { (void)clear; }
    void setClip(std::optional<IntRect> rect) override { (void)rect; }
    void drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount, BlendMode blend) override;
    void endFrame() override { ++m_frames; }

    int outputWidth() const override { return m_width; }
    int outputHeight() const override { return m_height; }
    void resizeOutput(int width, int height) override;
    [[nodiscard]] bool savePng(const std::filesystem::path& file) override;

    // Frames ended and triangles asked for, so a test can see that drawing happened at all.
    int frameCount() const { return m_frames; }
    long trianglesAsked() const { return m_triangles; }

  protected:
    void releaseTexture(TextureId id) override { m_live.erase(id); }

  private:
    Texture make(int width, int height, bool hasAlpha);

    const Log& m_log;
    int m_width, m_height;
    TextureId m_nextId = 1;
    std::unordered_map<TextureId, bool> m_live;
    int m_frames = 0;
    long m_triangles = 0;
};

}  // namespace engine
