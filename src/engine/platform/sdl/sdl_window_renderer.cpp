/*
 * Makes the SDL renderer a window is drawn with, from a setting in the environment and, when that
 * leaves the choice open, from the name the OpenGL driver gives itself. That name can be read only
 * through a live context, so the accelerated renderer is made first and, if it proves to draw on
 * the processor, destroyed and replaced by the software one. The software renderer is also the
 * fallback when no accelerated one can be made.
 */
#include "engine/platform/sdl/sdl_window_renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace engine {

namespace {

// What glGetString(GL_RENDERER) says, for SDL's OpenGL renderers; empty for the others. The
// renderer's context is current right after it is made.
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // Only six characters are compared, so opengl, opengles and opengles2 all pass. Another
    // backend gives an empty name, for which isSoftwareRasteriser is false, so that renderer is
    // kept.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return {};
    if (!SDL_GL_GetCurrentContext()) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

SDL_Renderer* softwareRenderer(SDL_Window* window) {
    // Straight to the X server's shared memory: SDL would otherwise show a software window
    // through an accelerated texture, the very rasteriser this renderer avoids.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

WindowRendererChoice windowRendererChoice(const char* setting, const Log& log) {
    if (!setting || !*setting) return WindowRendererChoice::Automatic;
    std::string s = setting;
    if (s == "software") return WindowRendererChoice::Software;
    if (s == "accelerated") return WindowRendererChoice::Accelerated;
    log.warning("render",
                "SCRATCH_RENDERER=" + s + " is neither software nor accelerated: choosing as without it");
    return WindowRendererChoice::Automatic;
}

bool isSoftwareRasteriser(const std::string& glRenderer) {
    std::string name = glRenderer;
    // The lambda takes unsigned char because std::tolower is undefined for most negative values,
    // which a plain char can hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // Mesa's classic swrast calls itself "Software Rasterizer".
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(cpu) != std::string::npos) return true;
    return false;
}

SDL_Renderer* createWindowRenderer(SDL_Window* window, const Log& log) {
    const WindowRendererChoice choice = windowRendererChoice(SDL_getenv("SCRATCH_RENDERER"), log);
    if (choice == WindowRendererChoice::Software) {
        log.info("render", "drawing with SDL's software renderer, as SCRATCH_RENDERER asks");
        return softwareRenderer(window);
    }
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // This holds for a forced Accelerated too, so null comes back only when the software renderer
    // fails as well.
    if (!r) return softwareRenderer(window);
    const std::string gl = glRendererName(r);
    if (choice == WindowRendererChoice::Automatic && isSoftwareRasteriser(gl)) {
        log.info("render", "the graphics driver " + gl +
                               " draws on the processor: drawing with SDL's software renderer instead");
        // SDL allows one renderer per window, so this one must go before the software one is made.
        SDL_DestroyRenderer(r);
        return softwareRenderer(window);
    }
    return r;
}

}  // namespace engine
