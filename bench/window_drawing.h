#pragma once

#include <SDL.h>

#include <memory>

#include "platform/engine.h"
#include "platform/render/damage_region.h"
#include "platform/render/renderer.h"

namespace bw {

// The window's drawing of each frame: what changed, drawn, in a surface of the screen's size
// and of an X11 window's format (XRGB8888).
class WindowDrawing {
public:
    explicit WindowDrawing(Int2 size) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_RGB888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        scene_ = std::make_unique<SceneRenderer>(renderer_);
    }
    ~WindowDrawing() {
        scene_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    void Frame(Engine& engine) {
        DamageRegion damage;
        if (!scene_->Changes(engine.root(), engine.time(), damage))
            scene_->DrawChanges(engine.root(), engine.time(), nullptr);
        else if (!damage.empty())
            scene_->DrawChanges(engine.root(), engine.time(), &damage);
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
};

}  // namespace bw
