#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/result.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace bw {

class SceneRenderer;

// A real window: the simulated device screen drawn at its own size into a texture, shown scaled to
// fit the desktop; real mouse, touch and keyboard events mapped back onto the simulated screen.
class SdlWindow {
public:
    // Opens the window for a simulated screen of the given size.
    static Result<std::unique_ptr<SdlWindow>> Open(Int2 screenPixels, const std::string& title);
    ~SdlWindow();

    // The display's refresh rate, or 60 when it does not say.
    float refreshRate() const { return refreshRate_; }

    // Runs frames until the window is closed. `touchMode` takes fingers (and the mouse as a
    // finger) instead of the mouse.
    void Run(Engine& engine, bool touchMode);

private:
    SdlWindow() = default;
    bool PollEvents(Engine& engine, bool touchMode, std::vector<RawEvent>& out);
    Float2 FromWindow(float wx, float wy) const;
    void Layout();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* target_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    Int2 screen_;
    float refreshRate_ = 60;
    // Where the simulated screen sits in the window, in window pixels.
    float offsetX_ = 0, offsetY_ = 0, scale_ = 1;
    bool textInput_ = false;
};

}  // namespace bw
