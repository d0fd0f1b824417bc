/*
 * Appends clip and draw calls to flat command, vertex and index lists, then replays them on the
 * target in the same order. A frame runs from start through the draw calls to changed, and to
 * drawOnto when the frame is to be shown. Drawing swaps the recording with the last drawn frame,
 * so start must come before the next recording. Texture updates bypass the lists and reach the
 * target at once.
 */
#include "engine/display/frame_recorder.hpp"

#include <cstring>

namespace engine {

// Fields a kind does not use keep their defaults, so one comparison serves every kind.
bool FrameRecorder::Command::operator==(const Command& o) const {
    return kind == o.kind && texture == o.texture && blend == o.blend && clip.x == o.clip.x &&
           clip.y == o.clip.y && clip.width == o.clip.width && clip.height == o.clip.height &&
           firstVertex == o.firstVertex && vertexCount == o.vertexCount && firstIndex == o.firstIndex &&
           indexCount == o.indexCount;
}

bool FrameRecorder::Frame::operator==(const Frame& o) const {
    // Vertices compare as bits: a NaN corner drawn twice is the same frame twice.
    return commands == o.commands && indices == o.indices && vertices.size() == o.vertices.size() &&
           (vertices.empty() ||
            std::memcmp(vertices.data(), o.vertices.data(), vertices.size() * sizeof(Vertex)) == 0);
}

// Clearing drops what the swap in drawOnto left here. The pixel flag goes too, so a change not
// drawn by now no longer counts.
void FrameRecorder::start() {
    m_recording.commands.clear();
    m_recording.vertices.clear();
    m_recording.indices.clear();
    m_pixelsChanged = false;
}

bool FrameRecorder::changed() const {
    return !m_drawnValid || m_pixelsChanged || !(m_recording == m_drawn);
}

// Runs before the replay, so draws recorded earlier in the frame also show the new pixels.
void FrameRecorder::updateTexture(const Texture& texture, IntRect rect, const void* pixels, int pitch) {
    m_target.updateTexture(texture, rect, pixels, pitch);
    m_pixelsChanged = true;
}

void FrameRecorder::setTextureOpaque(const Texture& texture, bool opaque) {
    m_target.setTextureOpaque(texture, opaque);
    m_pixelsChanged = true;
}

void FrameRecorder::setClip(std::optional<IntRect> rect) {
    Command c{.kind = rect ? Kind::Clip : Kind::NoClip};
    if (rect) c.clip = *rect;
    m_recording.commands.push_back(c);
}

void FrameRecorder::drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount,
                                  const int* indices, int indexCount, BlendMode blend) {
    if (vertexCount <= 0 || indexCount <= 0 || !vertices || !indices) return;
    // Offsets are taken before the inserts and stay valid when the vectors grow, as pointers would
    // not. After a first call with 3 vertices and 3 indices, the second gets firstVertex 3 and
    // firstIndex 3.
    Command c{.kind = Kind::Triangles,
              .texture = texture,
              .blend = blend,
              .firstVertex = static_cast<int>(m_recording.vertices.size()),
              .vertexCount = vertexCount,
              .firstIndex = static_cast<int>(m_recording.indices.size()),
              .indexCount = indexCount};
    m_recording.vertices.insert(m_recording.vertices.end(), vertices, vertices + vertexCount);
    m_recording.indices.insert(m_recording.indices.end(), indices, indices + indexCount);
    m_recording.commands.push_back(c);
}

void FrameRecorder::drawQuad(TextureId texture, const Vertex corners[4], BlendMode blend) {
    Command c{.kind = Kind::Quad,
              .texture = texture,
              .blend = blend,
              .firstVertex = static_cast<int>(m_recording.vertices.size()),
              .vertexCount = 4};
    m_recording.vertices.insert(m_recording.vertices.end(), corners, corners + 4);
    m_recording.commands.push_back(c);
}

void FrameRecorder::drawOnto(Color clear) {
    m_target.beginFrame(clear);
    const Vertex* v = m_recording.vertices.data();
    const int* i = m_recording.indices.data();
    for (const Command& c : m_recording.commands) {
        switch (c.kind) {
            case Kind::Clip:
                m_target.setClip(c.clip);
                break;
            case Kind::NoClip:
                m_target.setClip(std::nullopt);
                break;
            case Kind::Triangles:
                // Indices were stored unchanged, counting from their own call's first vertex, so
                // the vertex pointer is moved instead.
                m_target.drawTriangles(c.texture, v + c.firstVertex, c.vertexCount, i + c.firstIndex,
                                       c.indexCount, c.blend);
                break;
            case Kind::Quad:
                m_target.drawQuad(c.texture, v + c.firstVertex, c.blend);
                break;
        }
    }
    m_target.endFrame();
    // Swapping copies no lists; the older frame's storage serves the next recording.
    std::swap(m_recording, m_drawn);
    m_drawnValid = true;
}

}  // namespace engine
