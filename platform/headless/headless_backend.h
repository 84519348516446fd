#pragma once

#include <array>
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

    // The engine's screen shown at `offset` (pixels from the top left) on a larger one of
    // `whole` pixels, the rest of it in `fill` (RGBA): from then on the pointer positions given
    // above are on the whole screen, and screenshots show the whole screen.
    void ShowOn(Int2 whole, Int2 offset, std::array<uint8_t, 4> fill);
    Int2 offset() const { return offset_; }

private:
    Engine& engine_;
    float frameTime_;
    std::vector<RawEvent> queued_;
    Float2 lastFinger_[16];
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    Int2 whole_{0, 0};
    Int2 offset_{0, 0};
    std::array<uint8_t, 4> fill_{0, 0, 0, 255};
    Float2 OnEngine(Float2 pos) const {
        return {pos.x - static_cast<float>(offset_.x), pos.y - static_cast<float>(offset_.y)};
    }
};

}  // namespace bw
