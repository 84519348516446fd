#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/render/draw_list.h"
#include "platform/result.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace bw {

class DamageRegion;
class SceneRenderer;

// A real window: the simulated device screen drawn at its own size into a texture, shown scaled to
// fit the desktop; real mouse, touch and keyboard events mapped back onto the simulated screen.
class SdlWindow {
public:
    // Opens the window for a simulated screen of the given size, as large as a screen of
    // `windowPixels` would be (the simulated one shown in its middle); the same size unless given.
    static Result<std::unique_ptr<SdlWindow>> Open(Int2 screenPixels, const std::string& title,
                                                   Int2 windowPixels = {0, 0});
    ~SdlWindow();

    // The display's refresh rate, or 60 when it does not say.
    float refreshRate() const { return refreshRate_; }
    // The colour of the window beside the screen (RGBA bytes); black unless set.
    void SetSideFill(std::array<uint8_t, 4> fill) {
        sideFill_ = fill;
        redrawAll_ = true;
    }

    // Runs frames until the window is closed, sleeping while nothing is due. `touchMode` takes
    // fingers (and the mouse as a finger) instead of the mouse.
    void Run(Engine& engine, bool touchMode);

    // One turn of the frame loop, without blocking: takes the waiting events, runs a frame if
    // one is due, and draws and presents it only if it shows something new. False once the
    // window is closed. A loop driven from outside (a browser's) calls this and nothing else.
    bool Step(Engine& engine, bool touchMode);
    // Seconds from now until Step has a frame to run without new input; infinity when only
    // input can bring one.
    double SecondsUntilDue(const Engine& engine) const;

    // Input from outside SDL's event queue (a browser's handlers, a test), taken at the next
    // Step with the events SDL has.
    void Queue(RawEvent event) { pending_.push_back(std::move(event)); }

    // Frames run and frames presented since the window opened, and the screen pixels those
    // presents showed (a whole present counts the whole screen).
    uint64_t framesRun() const { return framesRun_; }
    uint64_t framesPresented() const { return framesPresented_; }
    uint64_t presentedPixels() const { return presentedArea_; }
    // Whether SDL's software renderer draws the window.
    bool software() const { return software_; }
    // The window's output in pixels, and the part of it the last present handed to the display
    // (all of it for a whole present).
    Int2 outputSize() const;
    PixelBox lastShown() const { return lastShown_; }
    // What the window shows where the screen sits, as RGBA rows from the top, when the screen
    // is shown at its own size; empty otherwise. For tests of what reaches the display.
    std::vector<uint8_t> ReadShownScreen() const;

private:
    SdlWindow() = default;
    bool PollEvents(Engine& engine, bool touchMode, std::vector<RawEvent>& out);
    Float2 FromWindow(float wx, float wy) const;
    void Layout();
    double Now() const;
    // Draws what changed (everything without `damage`) and shows it: with the software
    // renderer only the changed rectangles go to the display.
    void Present(Engine& engine, const DamageRegion* damage);
    void WriteStats() const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* target_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    Int2 screen_;
    float refreshRate_ = 60;
    // Where the simulated screen sits in the window, in window pixels.
    float offsetX_ = 0, offsetY_ = 0, scale_ = 1;
    bool textInput_ = false;
    bool software_ = false;  // SDL's software renderer
    bool direct_ = false;    // drawing straight into the window, without a screen texture
    std::array<uint8_t, 4> sideFill_{0, 0, 0, 255};
    bool whole_ = false;  // the screen fills the window at its own size

    std::vector<RawEvent> pending_;
    bool redrawAll_ = true;  // the window lost its picture (opened, resized, exposed)
    bool settle_ = false;    // the last frame changed the picture: run one more
    bool idleGap_ = true;    // nothing was due at once after the last frame
    double lastFrame_ = 0;   // Now() when the last frame ran
    uint64_t framesRun_ = 0, framesPresented_ = 0;
    uint64_t presentedArea_ = 0;
    PixelBox lastShown_;
    double firstPresent_ = 0;  // seconds from the program's start to the first present
};

}  // namespace bw
