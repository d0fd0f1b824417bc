#include "engine/platform/sdl/sdl_window_view.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

ScreenFit ScreenFit::of(int screenWidth, int screenHeight, int outputWidth, int outputHeight) {
    const double sw = std::max(1, screenWidth), sh = std::max(1, screenHeight);
    const int ow = std::max(1, outputWidth), oh = std::max(1, outputHeight);
    const double scale = std::min(ow / sw, oh / sh);
    ScreenFit f;
    // The side that fills the window fills it exactly; the other is rounded and centred.
    f.width = std::clamp(static_cast<int>(std::lround(sw * scale)), 1, ow);
    f.height = std::clamp(static_cast<int>(std::lround(sh * scale)), 1, oh);
    f.x = (ow - f.width) / 2;
    f.y = (oh - f.height) / 2;
    return f;
}

SdlWindowView::~SdlWindowView() {
    if (m_screen) SDL_DestroyTexture(m_screen);
}

bool SdlWindowView::setScreenSize(int width, int height) {
    SDL_Texture* screen =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!screen) return false;
    // Scaled to the window smoothly: a screen shown at an odd size keeps its edges.
    SDL_SetTextureScaleMode(screen, SDL_ScaleModeLinear);
    // Until the first frame is drawn into it, the new screen shows black.
    SDL_SetRenderTarget(m_renderer, screen);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_SetRenderTarget(m_renderer, nullptr);
    if (m_screen) SDL_DestroyTexture(m_screen);
    m_screen = screen;
    m_width = width;
    m_height = height;
    return true;
}

void SdlWindowView::beginDraw() {
    // Set anew every frame: SDL's software renderer forgets its target when the window changes
    // size, and a target already set is not set again.
    SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_SetRenderTarget(m_renderer, m_screen);
}

bool SdlWindowView::readScreen(void* pixels, int pitch) {
    return SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
}

void SdlWindowView::present() {
    SDL_SetRenderTarget(m_renderer, nullptr);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(m_renderer, &ow, &oh);
    const ScreenFit fit = ScreenFit::of(m_width, m_height, ow, oh);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    if (m_screen) {
        SDL_SetTextureBlendMode(m_screen, SDL_BLENDMODE_NONE);
        const SDL_Rect to{fit.x, fit.y, fit.width, fit.height};
        SDL_RenderCopy(m_renderer, m_screen, nullptr, &to);
    }
    SDL_RenderPresent(m_renderer);
}

}  // namespace engine
