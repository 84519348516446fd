/*
 * Picks the renderer by going from the cheapest evidence to the dearest, and the first check that
 * settles it returns with its reason. The environment and the device files come first; only when
 * they leave the question open is a real OpenGL context created. The same list of rasteriser names
 * judges both GALLIUM_DRIVER and the name the driver reports.
 */
#include "platform/sdl/renderer_choice.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace bw {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // Taken as unsigned char because std::tolower is undefined for negative values.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A GPU the X server or a compositor could hand OpenGL to: a DRM node or NVIDIA's own devices.
bool HasGpuDevice() {
#ifdef __linux__
    std::error_code ec;
    // With `ec`, a missing directory gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidia0", ec);
#else
    // Elsewhere there are no such device files to look for, so the probe decides.
    return true;
#endif
}

// Mesa's own switches that put its OpenGL on the CPU.
bool MesaToldToUseCpu(std::string& why) {
    const char* always = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    // Empty, "0" and "false" in any case leave the switch off.
    if (always && *always && std::string_view(always) != "0" && Lower(always) != "false") {
        why = "LIBGL_ALWAYS_SOFTWARE is set";
        return true;
    }
    const char* gallium = std::getenv("GALLIUM_DRIVER");
    if (gallium && IsCpuRasteriser(gallium)) {
        why = std::string("GALLIUM_DRIVER=") + gallium;
        return true;
    }
    return false;
}

// The driver's name for its OpenGL, from a context on a hidden window; empty when there is none.
std::string ProbeGlRenderer() {
    SDL_Window* probe = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                         SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return {};
    std::string name;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned int);
        // Looked up at run time, while the new context is current, so the program need not link
        // OpenGL.
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        constexpr unsigned int kGlRenderer = 0x1F01;
        if (getString)
            if (const unsigned char* s = getString(kGlRenderer))
                name = reinterpret_cast<const char*>(s);
        // The name is copied by now; the driver's string need not outlive the context.
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return name;
}

}  // namespace

bool IsCpuRasteriser(std::string_view glRenderer) {
    std::string r = Lower(glRenderer);
    // Matches anywhere in the text, since drivers add details: "llvmpipe (LLVM, 256 bits)" still
    // counts.
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (r.find(cpu) != std::string::npos) return true;
    return false;
}

RendererChoice ChooseRenderer() {
    // An empty value counts as unset; any name other than "software" means no software renderer,
    // without a probe.
    if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver && *driver) {
        return {SDL_strcasecmp(driver, "software") == 0,
                std::string("SDL_RENDER_DRIVER=") + driver};
    }
    std::string why;
    if (MesaToldToUseCpu(why)) return {true, why + ": OpenGL would run on the CPU"};
    if (!HasGpuDevice()) return {true, "no GPU device: OpenGL would run on the CPU"};
    std::string gl = ProbeGlRenderer();
    if (gl.empty()) return {true, "no OpenGL context"};
    if (IsCpuRasteriser(gl)) return {true, "OpenGL is " + gl + ", a CPU rasteriser"};
    return {false, "OpenGL is " + gl};
}

}  // namespace bw
