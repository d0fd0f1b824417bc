// Which of SDL's renderers draws a window. An accelerated one when the machine has a graphics
// processor; SDL's own software renderer when the accelerated one is itself a software
// rasteriser (Mesa's llvmpipe, softpipe or swrast, as under a virtual X server or a machine
// without a driver), which spends several times the processor on the same picture.
// SCRATCH_RENDERER=software or =accelerated forces either (any other value: one warning, and
// the choice is made as without it).
#pragma once

#include <string>

#include "engine/core/log.hpp"

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

enum class WindowRendererChoice { Automatic, Software, Accelerated };

// The choice SCRATCH_RENDERER asks for (null: none); a value it does not know is logged once.
WindowRendererChoice windowRendererChoice(const char* setting, const Log& log);
// Whether an OpenGL renderer string names a rasteriser that draws on the processor.
bool isSoftwareRasteriser(const std::string& glRenderer);

// Null (SDL says why) when no renderer can be made.
SDL_Renderer* createWindowRenderer(SDL_Window* window, const Log& log);

}  // namespace engine
