/*
 * Makes the renderer before handing the platform out, so renderer() has an object to return after
 * create() succeeds.
 */
#include "engine/platform/headless/headless_platform.hpp"

namespace engine {

std::unique_ptr<HeadlessPlatform> HeadlessPlatform::create(int width, int height, const Log& log) {
    auto p = std::make_unique<HeadlessPlatform>();
    p->m_renderer = SdlRenderBackend::createSoftware(width, height, log);
    if (!p->m_renderer) return nullptr;
    return p;
}

}  // namespace engine
