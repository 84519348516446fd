#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine.h"
#include "platform/render/draw_list.h"
#include "platform/result.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace bw {

class SceneRenderer;

// The page's canvas as the device's screen, through SDL's emscripten port: the screen is the
// canvas in device pixels, drawn at its own size; touches, the mouse and the wheel come from
// SDL's canvas events, typed text from the page's hidden text input. The page runs a turn of
// the loop (Step) when input comes or a frame is due, and none at rest; a turn runs a frame
// only when one is due, and draws only what changed into the screen's picture, which it then
// shows.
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
    // One turn of the loop: takes the input since the last, and runs, draws and shows a frame
    // if one is due. `touchMode` takes fingers (and the mouse as a finger) instead of the mouse.
    void Step(bool touchMode);
    // Makes the next turn run a frame: something changed between frames (a storage answer,
    // picked files, the scene itself).
    void WantFrame() { wanted_ = true; }
    // Seconds from now until Step has a frame to run without new input; Engine::kNever when
    // only input can bring one.
    double SecondsUntilDue() const;

    // Whether the screen point (fractions of the canvas from its top-left) is on a text field.
    bool TextFieldAt(float x, float y) const;
    // The focused text field's rectangle in fractions of the canvas from its top-left corner
    // (left, top, right, bottom), while a field takes typed text.
    std::optional<std::array<float, 4>> FocusedField() const;
    void SetPaused(bool paused);
    // Typed text and editing keys from the page.
    void Queue(RawEvent event) { typed_.push_back(std::move(event)); }

    // Frames run and frames shown since the window opened, and the screen pixels the last shown
    // frame drew (the whole screen when it drew everything).
    uint64_t framesRun() const { return framesRun_; }
    uint64_t framesPresented() const { return framesPresented_; }
    const PixelBox& lastDrawn() const { return lastDrawn_; }

    static WebWindow* current() { return current_; }

private:
    WebWindow() = default;
    void PollEvents(bool touchMode, std::vector<RawEvent>& out);
    Float2 FromCanvas(float x, float y) const;
    double Now() const;
    void TakeTyped();
    bool MakeTarget();
    void Present(const PixelBox* damage);

    static WebWindow* current_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    // The screen's picture: kept between frames, so a frame draws only what changed in it.
    SDL_Texture* target_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    Engine* engine_ = nullptr;
    Int2 screen_;
    std::vector<RawEvent> typed_;
    std::vector<RawEvent> pending_;
    DrawList shown_;         // what the shown picture shows
    bool redrawAll_ = true;  // the picture is new (opened, resized, another scene)
    bool settle_ = false;    // the last frame changed the picture: run one more
    bool wanted_ = false;    // a frame was asked for between frames
    bool idleGap_ = true;    // nothing was due at once after the last frame
    double lastFrame_ = 0;   // Now() when the last frame ran
    uint64_t framesRun_ = 0, framesPresented_ = 0;
    PixelBox lastDrawn_;
    bool keyboard_ = false;
    bool ready_ = false;
};

}  // namespace bw
