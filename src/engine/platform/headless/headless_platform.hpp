// The headless twin of the desktop platform: no window, no audio device. It draws with SDL's
// software renderer onto a surface, so screenshots have real pixels; events come only from
// what the runner or a test injects into the engine.
#pragma once

#include <memory>

#include "engine/core/log.hpp"
#include "engine/platform.hpp"
#include "engine/platform/sdl/sdl_render_backend.hpp"

namespace engine {

class HeadlessPlatform final : public Platform {
  public:
    // Null when the software renderer cannot be made.
    [[nodiscard]] static std::unique_ptr<HeadlessPlatform> create(int width, int height, const Log& log);

    void pollEvents(std::vector<PlatformEvent>& out) override { (void)out; }
    RenderBackend& renderer() override { return *m_renderer; }
    SdlRenderBackend& sdlRenderer() { return *m_renderer; }
    bool isHeadless() const override { return true; }

  private:
    std::unique_ptr<SdlRenderBackend> m_renderer;
};

}  // namespace engine
