#pragma once

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/result.h"

struct SDL_Window;
struct SDL_Renderer;

namespace bw {

class SceneRenderer;

// The page's canvas as the device's screen, through SDL's emscripten port: the screen is the
// canvas in device pixels, drawn at its own size; touches, the mouse and the wheel come from
// SDL's canvas events, typed text from the page's hidden text input.
class WebWindow {
public:
    // Takes the canvas at the size the page gives it now.
    static Result<std::unique_ptr<WebWindow>> Open();
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    Int2 screen() const { return screen_; }
    // The size the page gives the canvas now; it differs from screen() after a rotation or a
    // resize, until Resize.
    Int2 CanvasPixels() const;
    // Takes a new screen size; the scene drawn so far is forgotten.
    void Resize(Int2 screenPixels);

    // The engine whose frames run here, or null between scenes.
    void Attach(Engine* engine);
    // One frame: the input since the last one, the engine's frame, drawing and presenting.
    // `touchMode` takes fingers (and the mouse as a finger) instead of the mouse.
    void Frame(bool touchMode);

    // Whether the screen point (fractions of the canvas from its top-left) is on a text field.
    bool TextFieldAt(float x, float y) const;
    void SetPaused(bool paused);
    // Typed text and editing keys from the page.
    void Queue(RawEvent event) { typed_.push_back(std::move(event)); }

    static WebWindow* current() { return current_; }

private:
    WebWindow() = default;
    void PollEvents(bool touchMode, std::vector<RawEvent>& out);
    Float2 FromCanvas(float x, float y) const;

    static WebWindow* current_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    Engine* engine_ = nullptr;
    Int2 screen_;
    std::vector<RawEvent> typed_;
    std::vector<RawEvent> events_;
    double lastFrameMs_ = 0;
    bool keyboard_ = false;
    bool ready_ = false;
};

}  // namespace bw
