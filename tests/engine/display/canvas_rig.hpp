// A display tree over a software renderer that records what is uploaded to textures, with
// storage in a fresh folder where tests write small pictures of their own. For the canvas
// and fill-effect tests.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/display/display_tree.hpp"
#include "engine/platform/sdl/sdl_render_backend.hpp"
#include "engine/storage/storage.hpp"
#include "support/engine_fixture.hpp"

namespace canvas_testing {

using Rgba = std::array<uint8_t, 4>;

// Hands everything to a software renderer and keeps the rectangles uploaded to textures.
class RecordingBackend : public engine::RenderBackend {
  public:
    RecordingBackend(int width, int height, const engine::Log& log)
        : m_inner(engine::SdlRenderBackend::createSoftware(width, height, log)) {}
    bool ok() const { return m_inner != nullptr; }
    std::vector<engine::IntRect> uploads;
    int texturesMade = 0;  // from bitmaps

    std::optional<engine::Bitmap> decodeImage(const std::filesystem::path& file) override {
        return m_inner->decodeImage(file);
    }
    std::optional<engine::Size> imageSize(const std::filesystem::path& file) override {
        return m_inner->imageSize(file);
    }
    engine::Texture createTexture(const engine::Bitmap& pixels) override {
        ++texturesMade;
        return m_inner->createTexture(pixels);
    }
    engine::Texture createStreamingTexture(int width, int height, engine::PixelLayout layout) override {
        return m_inner->createStreamingTexture(width, height, layout);
    }
    engine::PixelLayout outputLayout() const override { return m_inner->outputLayout(); }
    void updateTexture(const engine::Texture& texture, engine::IntRect rect, const void* pixels,
                       int pitch) override {
        uploads.push_back(rect);
        m_inner->updateTexture(texture, rect, pixels, pitch);
    }
    engine::Texture renderText(const std::string& text, const engine::TextStyle& style,
                               double pixelScale) override {
        return m_inner->renderText(text, style, pixelScale);
    }
    engine::Size measureText(const std::string& text, const engine::TextStyle& style) override {
        return m_inner->measureText(text, style);
    }
    void setTextureOpaque(const engine::Texture& texture, bool opaque) override {
        m_inner->setTextureOpaque(texture, opaque);
    }
    size_t liveTextureCount() const override { return m_inner->liveTextureCount(); }
    void beginFrame(engine::Color clear) override { m_inner->beginFrame(clear); }
    void setClip(std::optional<engine::IntRect> rect) override { m_inner->setClip(rect); }
    void drawTriangles(engine::TextureId texture, const engine::Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount, engine::BlendMode blend) override {
        m_inner->drawTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
    }
    void drawQuad(engine::TextureId texture, const engine::Vertex corners[4],
                  engine::BlendMode blend) override {
        m_inner->drawQuad(texture, corners, blend);
    }
    void endFrame() override { m_inner->endFrame(); }
    int outputWidth() const override { return m_inner->outputWidth(); }
    int outputHeight() const override { return m_inner->outputHeight(); }
    void resizeOutput(int width, int height) override { m_inner->resizeOutput(width, height); }
    bool savePng(const std::filesystem::path& file) override { return m_inner->savePng(file); }

  protected:
    // Every texture was made by the inner renderer, which releases it itself.
    void releaseTexture(engine::TextureId) override {}

  private:
    std::unique_ptr<engine::SdlRenderBackend> m_inner;
};

class CanvasRig {
  public:
    // A tree at `scale` output pixels per content unit over an output of the given size.
    explicit CanvasRig(double scale = 1, int outputWidth = 200, int outputHeight = 120);
    ~CanvasRig();

    engine::DisplayTree& tree() { return *m_tree; }
    RecordingBackend& backend() { return m_backend; }
    const std::vector<std::string>& warnings() const { return m_warnings; }

    // Writes a PNG of width x height into the temporary folder, coloured by `at`; its name
    // for ImageDef with BaseDir::Temporary.
    std::string writePicture(const std::string& name, int width, int height,
                             const std::function<Rgba(int, int)>& at);
    // An image of a picture written by writePicture, at its natural size.
    engine::ImageObject* image(const std::string& name, engine::Group* parent = nullptr);
    // Draws the stage as a frame and reads the output back.
    std::vector<Rgba> drawFrame();
    Rgba outputAt(const std::vector<Rgba>& frame, int x, int y) const {
        return frame[static_cast<size_t>(y) * static_cast<size_t>(m_backend.outputWidth()) +
                     static_cast<size_t>(x)];
    }

  private:
    testing_support::TempDir m_dir;
    engine::Log m_log;
    std::vector<std::string> m_warnings;
    std::unique_ptr<engine::Storage> m_storage;
    RecordingBackend m_backend;
    std::unique_ptr<engine::DisplayTree> m_tree;
    double m_scale;
    int m_frames = 0;
};

// A picture whose every pixel differs from its neighbours: red follows x, green y.
inline Rgba gradient(int x, int y) {
    return {static_cast<uint8_t>(x * 7 % 256), static_cast<uint8_t>(y * 11 % 256),
            static_cast<uint8_t>((x + y) * 3 % 256), 255};
}

}  // namespace canvas_testing
