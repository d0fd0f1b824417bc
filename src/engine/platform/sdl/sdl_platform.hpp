// The desktop platform: an SDL window showing the letterboxed content area. Mouse and touch
// become touches (SDL's mouse events made from touches are ignored), Escape is the key
// "back", minimising and restoring the window suspend and resume the app, closing it exits.
// The engine works in the renderer's output pixels: a resize reports the renderer's new output
// size, and mouse (window points) and finger (0..1 over the window) positions are turned into
// those pixels, which differ from points on a high-density display.
#pragma once

#include <memory>
#include <string>

#include "engine/core/geometry.hpp"
#include "engine/core/log.hpp"
#include "engine/platform.hpp"
#include "engine/platform/sdl/sdl_render_backend.hpp"

namespace engine {

// The window's size in points and its renderer's output in pixels, read once per batch of
// events (SDL has applied every size change in the batch by then).
struct WindowPixelMap {
    int windowWidth = 1, windowHeight = 1;
    int pixelWidth = 1, pixelHeight = 1;

    // A mouse position in window points.
    Point fromWindow(double x, double y) const;
    // A finger position, normalised over the window.
    Point fromNormalised(double x, double y) const;
};

class SdlPlatform final : public Platform {
  public:
    // Null when no window can be opened.
    [[nodiscard]] static std::unique_ptr<SdlPlatform> create(const std::string& title, int width, int height,
                                                             const Log& log);
    ~SdlPlatform() override;

    void pollEvents(std::vector<PlatformEvent>& out) override;
    RenderBackend& renderer() override { return *m_renderer; }
    SdlRenderBackend& sdlRenderer() { return *m_renderer; }
    bool isHeadless() const override { return false; }

    // Sleeps until the next frame is due, so the loop runs at the frame rate.
    static void waitUntil(double nowMs, double dueMs);
    // The key name the game sees for an SDL key code (exposed for tests).
    static std::string keyName(int sdlKeycode);

  private:
    SdlPlatform(const Log& log) : m_log(log) {}
    WindowPixelMap pixelMap() const;
    // A mouse press or release, logged so a run can tell where a click landed.
    void pushMouse(std::vector<PlatformEvent>& out, TouchPhase phase, Point at);

    const Log& m_log;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<SdlRenderBackend> m_renderer;
    bool m_mouseDown = false;
    bool m_minimised = false;
};

}  // namespace engine
