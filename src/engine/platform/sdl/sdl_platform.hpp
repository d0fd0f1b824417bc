// The desktop platform: an SDL window showing the letterboxed content area. Mouse and touch
// become touches (SDL's mouse events made from touches are ignored), Escape is the key
// "back", minimising and restoring the window suspend and resume the app, closing it exits.
#pragma once

#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/platform.hpp"
#include "engine/platform/sdl/sdl_render_backend.hpp"

namespace engine {

class SdlPlatform final : public Platform {
public:
    // Null when no window can be opened.
    static std::unique_ptr<SdlPlatform> create(const std::string& title, int width, int height, const Log& log);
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
    const Log& m_log;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<SdlRenderBackend> m_renderer;
    bool m_mouseDown = false;
    bool m_minimised = false;
    double m_pixelRatioX = 1, m_pixelRatioY = 1;
};

}  // namespace engine
