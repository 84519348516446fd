#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/result.h"
#include "platform/services.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace bw {

class SceneRenderer;

// Runs the engine without a window: a fixed frame time, input queued by the caller (a script or
// a test), and screenshots drawn by SDL's software renderer, the same drawing as the window's.
class HeadlessBackend {
public:
    HeadlessBackend(Engine& engine, float framesPerSecond);
    ~HeadlessBackend();

    // Input that takes effect at the next frame.
    void Queue(RawEvent event);
    void FingerDown(int id, Float2 pos);
    void FingerMove(int id, Float2 pos);
    void FingerUp(int id, Float2 pos);
    void MouseDown(Float2 pos, int button = 0);
    void MouseMove(Float2 pos);
    void MouseUp(Float2 pos, int button = 0);
    void Wheel(Float2 pos, float notches);
    void Type(const std::string& utf8);
    void PressKey(Key key);

    void RunFrames(int count);
    // Advances whole frames until at least `seconds` of frame time have passed.
    void RunSeconds(double seconds);
    float frameTime() const { return frameTime_; }

    // The screen as it would be drawn now, as RGBA rows from the top.
    std::vector<uint8_t> RenderRgba();
    // The screen as a PNG file, top row first.
    Status Screenshot(const std::string& path);

private:
    Engine& engine_;
    float frameTime_;
    std::vector<RawEvent> queued_;
    Float2 lastFinger_[16];
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
};

}  // namespace bw
