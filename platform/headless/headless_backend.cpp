/*
 * Drives the engine from queued events and draws it into an SDL surface in memory. The input calls
 * only append to the queue; RunFrames hands it over and advances time by a fixed step, so a press
 * has no effect until a frame has run. RenderRgba draws the current state without advancing it,
 * and Screenshot builds on that by framing the picture, flipping it and encoding it. The offset
 * set by ShowOn is shared by pointer input and screenshots.
 */
#include "platform/headless/headless_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/picture_codec.h"
#include "platform/render/renderer.h"

namespace bw {

// A rate that is zero or negative falls back to 60, which also avoids a division by zero.
HeadlessBackend::HeadlessBackend(Engine& engine, float framesPerSecond)
    : engine_(engine), frameTime_(1.0f / (framesPerSecond > 0 ? framesPerSecond : 60.0f)) {}

// Taken down in reverse order of creation: the scene uses the renderer, and the renderer draws
// into the surface.
HeadlessBackend::~HeadlessBackend() {
    scene_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void HeadlessBackend::Queue(RawEvent event) {
    queued_.push_back(std::move(event));
}

// The position is shifted when the event is queued, not when it is delivered, so ShowOn must come
// first to affect it. With an offset of (10, 20), (15, 25) is queued as (5, 5).
void HeadlessBackend::FingerDown(int id, Float2 pos) {
    Queue(RawEvent::Make(RawEvent::Kind::FingerDown, id, OnEngine(pos)));
}
void HeadlessBackend::FingerMove(int id, Float2 pos) {
    Queue(RawEvent::Make(RawEvent::Kind::FingerMove, id, OnEngine(pos)));
}
void HeadlessBackend::FingerUp(int id, Float2 pos) {
    Queue(RawEvent::Make(RawEvent::Kind::FingerUp, id, OnEngine(pos)));
}
void HeadlessBackend::MouseDown(Float2 pos, int button) {
    Queue(RawEvent::Make(RawEvent::Kind::MouseDown, button, OnEngine(pos)));
}
void HeadlessBackend::MouseMove(Float2 pos) {
    Queue(RawEvent::Make(RawEvent::Kind::MouseMove, 0, OnEngine(pos)));
}
void HeadlessBackend::MouseUp(Float2 pos, int button) {
    Queue(RawEvent::Make(RawEvent::Kind::MouseUp, button, OnEngine(pos)));
}
// The move goes first because Input takes the pointer's place from mouse events and reads just the
// notches from a wheel event.
void HeadlessBackend::Wheel(Float2 pos, float notches) {
    Queue(RawEvent::Make(RawEvent::Kind::MouseMove, 0, OnEngine(pos)));
    RawEvent e = RawEvent::Make(RawEvent::Kind::Wheel, 0, OnEngine(pos));
    e.wheel = notches;
    Queue(e);
}
void HeadlessBackend::Type(const std::string& utf8) {
    RawEvent e = RawEvent::Make(RawEvent::Kind::Text);
    e.text = utf8;
    Queue(e);
}
void HeadlessBackend::PressKey(Key key) {
    RawEvent e = RawEvent::Make(RawEvent::Kind::KeyDown);
    e.key = key;
    Queue(e);
}

// Swapping empties the queue, so the first frame gets all the waiting events and the following
// ones get none. With a count of zero the events stay queued.
void HeadlessBackend::RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        std::vector<RawEvent> events;
        events.swap(queued_);
        engine_.RunFrame(frameTime_, events);
    }
}

void HeadlessBackend::RunSeconds(double seconds) {
    double target = engine_.time() + seconds;
    // The same slack as the task waits, so 0.1 s at 60 fps is six frames.
    while (engine_.time() + 1e-9 < target)
        RunFrames(1);
}

std::vector<uint8_t> HeadlessBackend::RenderRgba() {
    Int2 size = engine_.screenPixels();
    // Surface, renderer and scene are made at the first drawing and kept for later ones.
    if (!surface_) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_RGBA32);
        if (!surface_) return {};
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) return {};
        scene_ = std::make_unique<SceneRenderer>(renderer_);
    }
    scene_->Draw(engine_.root(), engine_.time());
    // Finishes the pending drawing, so that the surface holds the picture before its pixels are
    // read.
    SDL_RenderPresent(renderer_);
    std::vector<uint8_t> rgba(static_cast<size_t>(size.x) * size.y * 4);
    SDL_LockSurface(surface_);
    for (int y = 0; y < size.y; ++y) {
        // Copied row by row because the surface's pitch may be larger than the four bytes per
        // pixel that the result uses.
        const uint8_t* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
        std::copy_n(row, static_cast<size_t>(size.x) * 4,
                    &rgba[static_cast<size_t>(y) * size.x * 4]);
    }
    SDL_UnlockSurface(surface_);
    return rgba;
}

void HeadlessBackend::ShowOn(Int2 whole, Int2 offset, std::array<uint8_t, 4> fill) {
    whole_ = whole;
    offset_ = offset;
    fill_ = fill;
}

Status HeadlessBackend::Screenshot(const std::string& path) {
    Int2 size = engine_.screenPixels();
    std::vector<uint8_t> top = RenderRgba();
    if (top.empty()) return Error{std::string("cannot draw the screen: ") + SDL_GetError()};
    // Framing happens only if the engine's screen fits at its offset and the whole differs in
    // size. The initial whole of (0, 0) fails this, so without ShowOn the bare screen is written.
    if (whole_.x >= size.x + offset_.x && whole_.y >= size.y + offset_.y &&
        (whole_.x != size.x || whole_.y != size.y)) {
        // The engine's screen in its place on the whole one.
        std::vector<uint8_t> all(static_cast<size_t>(whole_.x) * whole_.y * 4);
        for (size_t i = 0; i < all.size(); i += 4)
            std::copy(fill_.begin(), fill_.end(), &all[i]);
        // A 100 × 50 screen at (10, 20) on a 200-pixel-wide whole puts its first row at byte (20 *
        // 200 + 10) * 4 = 16040.
        for (int y = 0; y < size.y; ++y)
            std::copy_n(&top[static_cast<size_t>(y) * size.x * 4], static_cast<size_t>(size.x) * 4,
                        &all[(static_cast<size_t>(y + offset_.y) * whole_.x + offset_.x) * 4]);
        top.swap(all);
        size = whole_;
    }
    // The encoder takes rows from the bottom up, as textures store them.
    std::vector<uint8_t> bottomUp(top.size());
    size_t row = static_cast<size_t>(size.x) * 4;
    // Row y lands at size.y - 1 - y: of three rows, row 0 goes to 2 and row 1 stays.
    for (int y = 0; y < size.y; ++y)
        std::copy_n(&top[static_cast<size_t>(y) * row], row,
                    &bottomUp[static_cast<size_t>(size.y - 1 - y) * row]);
    auto png = EncodePngRgba(bottomUp.data(), size.x, size.y);
    if (!png) return png.error();
    if (!Services::Get().files) return Error{"no file system to write " + path};
    return Services::Get().files->WriteFile(path, *png);
}

}  // namespace bw
