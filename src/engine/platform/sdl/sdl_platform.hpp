// The desktop platform: an SDL window showing the posed device's screen, fitted and centred
// with bars at whatever size the user gives the window (see sdl_window_view.hpp); resizing the
// window changes nothing the game sees. Mouse and touch become touches (SDL's mouse events made
// from touches are ignored), Escape is the key "back", minimising and restoring the window
// suspend and resume the app, closing it exits. The engine works in the device screen's pixels:
// mouse (window points) and finger (0..1 over the window) positions are turned into window
// pixels, which differ from points on a high-density display, and then through the fit into
// screen pixels.
#pragma once

#include <memory>
#include <string>

#include "engine/core/geometry.hpp"
#include "engine/core/log.hpp"
#include "engine/platform.hpp"
#include "engine/platform/sdl/sdl_render_backend.hpp"

namespace engine {

// The window's size in points, its renderer's output in pixels and the device screen it shows,
// read once per batch of events (SDL has applied every size change in the batch by then).
struct WindowPixelMap {
    int windowWidth = 1, windowHeight = 1;
    int pixelWidth = 1, pixelHeight = 1;
    int screenWidth = 1, screenHeight = 1;

    // A mouse position in window points, as a screen pixel.
    Point fromWindow(double x, double y) const;
    // A finger position, normalised over the window, as a screen pixel.
    Point fromNormalised(double x, double y) const;
    // A position in window pixels, as a screen pixel (outside the screen over its bars).
    Point fromPixels(double x, double y) const;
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
    SDL_Window* sdlWindow() { return m_window; }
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
