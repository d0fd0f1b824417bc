/*
 * Keeps the books of a renderer without drawing: a texture is an id in a table of live ones plus a
 * size. Bitmaps, image headers, streams and rendered text all get their textures from make(),
 * which refuses empty sizes. renderText sizes its texture with measureText, so measured and
 * rendered text agree. Drawing and ending a frame only move counters that tests can read.
 */
#include "engine/platform/null/null_render_backend.hpp"

#include <algorithm>
#include <cmath>

#include "engine/storage/image_header.hpp"

namespace engine {

namespace {

constexpr const char* kChannel = "render";

// Characters, not bytes: a UTF-8 continuation byte starts no character.
size_t characters(std::string_view line) {
    // "é" is the two bytes C3 A9: A9 masked with C0 gives 80 and is skipped, so the count is 1.
    return static_cast<size_t>(std::count_if(
        line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

// An output is at least 1 by 1, here and in resizeOutput: a width of 0 or -5 becomes 1.
NullRenderBackend::NullRenderBackend(int width, int height, const Log& log)
    : m_log(log), m_width(std::max(1, width)), m_height(std::max(1, height)) {}

std::optional<Bitmap> NullRenderBackend::decodeImage(const std::filesystem::path& file) {
    std::string why;
    std::optional<ImageHeader> header = readImageHeader(file, &why);
    if (!header) {
        m_log.warning(kChannel, "cannot decode " + file.string() + (why.empty() ? "" : ": " + why));
        return std::nullopt;
    }
    return Bitmap(static_cast<int>(header->width), static_cast<int>(header->height));
}

// The texture is marked as having alpha whatever the file holds. A header that claims a zero size
// gives an empty texture without a log line, as make() refuses it.
Texture NullRenderBackend::loadTexture(const std::filesystem::path& file) {
    std::string why;
    std::optional<ImageHeader> header = readImageHeader(file, &why);
    if (!header) {
        m_log.warning(kChannel, "cannot decode " + file.string() + (why.empty() ? "" : ": " + why));
        return {};
    }
    return make(static_cast<int>(header->width), static_cast<int>(header->height), true);
}

// Asks for no reason and logs nothing, so a caller can probe a file quietly.
std::optional<Size> NullRenderBackend::imageSize(const std::filesystem::path& file) {
    std::optional<ImageHeader> header = readImageHeader(file, nullptr);
    if (!header) return std::nullopt;
    return Size{static_cast<double>(header->width), static_cast<double>(header->height)};
}

Texture NullRenderBackend::make(int width, int height, bool hasAlpha) {
    if (width <= 0 || height <= 0) return {};
    // Ids only count up, so a released id is not given to the next texture.
    TextureId id = m_nextId++;
    m_live.emplace(id, hasAlpha);
    return makeTexture(id, width, height, hasAlpha);
}

Texture NullRenderBackend::createTexture(const Bitmap& pixels) {
    return make(pixels.width(), pixels.height(), pixels.hasAlpha());
}

Texture NullRenderBackend::createStreamingTexture(int width, int height, PixelLayout layout) {
    (void)layout;
    return make(width, height, true);
}

void NullRenderBackend::updateTexture(const Texture& texture, IntRect rect, const void* pixels, int pitch) {
    (void)texture;
    (void)rect;
    (void)pixels;
    (void)pitch;
}

// With size 20 a character is 10 wide: "hello\nhi" measures 50 by 40. At wrapWidth 30 "hello"
// takes ceil(50 / 30) = 2 lines and "hi" one, which gives 30 by 60.
Size NullRenderBackend::measureText(const std::string& text, const TextStyle& style) {
    const double charWidth = style.size / 2;
    double width = 0;
    int lines = 0;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        double w = charWidth * static_cast<double>(characters(line));
        if (style.wrapWidth > 0 && w > style.wrapWidth) {
            lines += static_cast<int>(std::ceil(w / style.wrapWidth));
            w = style.wrapWidth;
        } else {
            ++lines;
        }
        width = std::max(width, w);
        // Tested after the line is counted, so empty text is still one line high and a trailing
        // newline adds a line.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {width, style.size * lines};
}

// Scaled after measuring, so pixelScale never changes where lines wrap. Empty text has width 0 and
// gives an empty texture.
Texture NullRenderBackend::renderText(const std::string& text, const TextStyle& style, double pixelScale) {
    Size s = measureText(text, style);
    return make(static_cast<int>(std::ceil(s.width * pixelScale)),
                static_cast<int>(std::ceil(s.height * pixelScale)), true);
}

void NullRenderBackend::drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount,
                                      const int* indices, int indexCount, BlendMode blend) {
    (void)texture;
    (void)vertices;
    (void)vertexCount;
    (void)indices;
    (void)blend;
    m_triangles += indexCount / 3;
}

void NullRenderBackend::resizeOutput(int width, int height) {
    m_width = std::max(1, width);
    m_height = std::max(1, height);
}

bool NullRenderBackend::savePng(const std::filesystem::path& file) {
    m_log.warning(kChannel, "no picture to write to " + file.string() + ": the null renderer draws nothing");
    return false;
}

}  // namespace engine
