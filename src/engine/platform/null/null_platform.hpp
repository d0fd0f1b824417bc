// A platform with no window and no SDL: no events of its own (tests and scripts inject them into
// the engine) and the null renderer, which draws nothing. For the engine's tests that never look
// at a pixel; the headless twin (HeadlessPlatform) draws real pixels for those that do.
#pragma once

#include "engine/platform.hpp"
#include "engine/platform/null/null_render_backend.hpp"

namespace engine {

class NullPlatform final : public Platform {
  public:
    NullPlatform(int width, int height, const Log& log) : m_renderer(width, height, log) {}

    void pollEvents(std::vector<PlatformEvent>& out) override { (void)out; }
    RenderBackend& renderer() override { return m_renderer; }
    NullRenderBackend& nullRenderer() { return m_renderer; }
    bool isHeadless() const override { return true; }

  private:
    NullRenderBackend m_renderer;
};

}  // namespace engine
