#pragma once

#include <string>
#include <string_view>

namespace bw {

// Which of SDL's renderers the window takes on this machine, and why, for the log.
struct RendererChoice {
    bool software = false;
    std::string reason;
};

// SDL_RENDER_DRIVER decides when it is set. Otherwise OpenGL is taken only when it runs on a
// GPU: without a GPU device, or when Mesa is told to rasterise on the CPU, the software renderer
// is taken without loading OpenGL at all; with a device, a hidden probe window asks the driver
// its name, and a CPU rasteriser (llvmpipe, softpipe, swrast) gives way to the software
// renderer too. SDL's software renderer draws a 2D scene with a fraction of the CPU time and
// memory that drawing it through a CPU rasteriser's OpenGL costs.
RendererChoice ChooseRenderer();

// Whether an OpenGL renderer string (GL_RENDERER) names one of Mesa's CPU rasterisers.
bool IsCpuRasteriser(std::string_view glRenderer);

}  // namespace bw
