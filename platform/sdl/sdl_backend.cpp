#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/event_system.h"
#include "platform/log.h"
#include "platform/render/damage_region.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_pointer_events.h"
#include "platform/sdl/renderer_choice.h"

namespace bw {
namespace {

// Frame counts for benchmarks: with BRACKWEN_FRAME_STATS set, SIGUSR1 and the end of the run
// write them to stderr.
const auto gLoaded = std::chrono::steady_clock::now();
std::atomic<bool> gStatsWanted{false};
bool StatsEnabled() {
    static const bool enabled = std::getenv("BRACKWEN_FRAME_STATS") != nullptr;
    return enabled;
}
extern "C" void WantStats(int) {
    gStatsWanted = true;
}

}  // namespace

Result<std::unique_ptr<SdlWindow>> SdlWindow::Open(Int2 screen, const std::string& title,
                                                   Int2 window) {
    if (window.x <= 0 || window.y <= 0) window = screen;
    // Fingers and mouse stay apart; touch mode asks the mouse to act as a finger below.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return Error{std::string("cannot start the video system: ") + SDL_GetError()};

    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->screen_ = screen;
    SDL_DisplayMode mode;
    int desktopW = 1280, desktopH = 800;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        desktopW = mode.w;
        desktopH = mode.h;
        if (mode.refresh_rate > 0) w->refreshRate_ = static_cast<float>(mode.refresh_rate);
    }
    float fit = std::min({0.9f * desktopW / window.x, 0.9f * desktopH / window.y, 1.0f});
    int winW = std::max(200, static_cast<int>(window.x * fit));
    int winH = std::max(200, static_cast<int>(window.y * fit));
    RendererChoice choice = ChooseRenderer();
    bool software = choice.software;
    // A window made without the flag the renderer needs is destroyed and opened again by
    // SDL_CreateRenderer; ask for OpenGL up front unless the software renderer is chosen.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!software) flags |= SDL_WINDOW_OPENGL;
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  winW, winH, flags);
    if (!w->window_ && !software) {
        software = true;
        w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      winW, winH, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    }
    if (!w->window_) return Error{std::string("cannot open a window: ") + SDL_GetError()};
    // The software renderer draws into the window's own surface; without this SDL would put a
    // GPU renderer (and, without a GPU, all of Mesa) behind that surface.
    if (software) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (!software)
        w->renderer_ = SDL_CreateRenderer(
            w->window_, -1,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (!w->renderer_)
        w->renderer_ =
            SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!w->renderer_) return Error{std::string("cannot create a renderer: ") + SDL_GetError()};
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(w->renderer_, &info);
    // What SDL made, whatever was asked: only the software renderer shows through the window's
    // surface, where single rectangles can be shown.
    w->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    Log::Write(std::string("Renderer: ") + (info.name ? info.name : "?") + " (" + choice.reason +
               ")");
    w->scene_ = std::make_unique<SceneRenderer>(w->renderer_);
    w->Layout();
    if (!w->direct_ && !w->target_)
        return Error{std::string("cannot create the screen texture: ") + SDL_GetError()};
    if (StatsEnabled()) std::signal(SIGUSR1, WantStats);
    return w;
}

SdlWindow::~SdlWindow() {
    scene_.reset();
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::Layout() {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Work in window coordinates (those of mouse events); the output may be denser on HiDPI.
    float s = std::min(static_cast<float>(ww) / screen_.x, static_cast<float>(wh) / screen_.y);
    scale_ = s > 0 ? s : 1;
    offsetX_ = (static_cast<float>(ww) - screen_.x * scale_) * 0.5f;
    offsetY_ = (static_cast<float>(wh) - screen_.y * scale_) * 0.5f;
    // The software renderer keeps the window's pixels between frames; when the window shows
    // the screen at its own size, draw there and keep no second copy of the screen.
    direct_ = software_ && ow == ww && oh == wh && ww == screen_.x && wh == screen_.y;
    if (!direct_ && !target_) {
        target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                    screen_.x, screen_.y);
        // The screen is opaque: copying it to the window needs no blending.
        if (target_) SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    }
    // Shown at its own size, the screen needs no filtering.
    whole_ = ow == ww && oh == wh && scale_ == 1.0f && offsetX_ == 0 && offsetY_ == 0;
    if (target_)
        SDL_SetTextureScaleMode(target_, whole_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    redrawAll_ = true;
}

Float2 SdlWindow::FromWindow(float wx, float wy) const {
    float x = (wx - offsetX_) / scale_;
    float y = static_cast<float>(screen_.y) - (wy - offsetY_) / scale_;
    return {x, y};
}

bool SdlWindow::PollEvents(Engine& engine, bool touchMode, std::vector<RawEvent>& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Layout();
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN)
                    redrawAll_ = true;
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) engine.SetPaused(true);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) engine.SetPaused(false);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                engine.SetPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                engine.SetPaused(false);
                break;
            case SDL_TEXTINPUT: {
                RawEvent r = RawEvent::Make(RawEvent::Kind::Text);
                r.text = e.text.text;
                out.push_back(r);
                break;
            }
            case SDL_KEYDOWN: {
                RawEvent r = RawEvent::Make(RawEvent::Kind::KeyDown);
                switch (e.key.keysym.sym) {
                    case SDLK_BACKSPACE:
                        r.key = Key::Backspace;
                        break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        r.key = Key::Return;
                        break;
                    case SDLK_ESCAPE:
                    case SDLK_AC_BACK:  // Android's back key
                        r.key = Key::Escape;
                        break;
                    case SDLK_LEFT:
                        r.key = Key::Left;
                        break;
                    case SDLK_RIGHT:
                        r.key = Key::Right;
                        break;
                    case SDLK_HOME:
                        r.key = Key::Home;
                        break;
                    case SDLK_END:
                        r.key = Key::End;
                        break;
                    case SDLK_DELETE:
                        r.key = Key::Delete;
                        break;
                    default:
                        continue;
                }
                out.push_back(r);
                break;
            }
            default: {
                int ww = 0, wh = 0;
                SDL_GetWindowSize(window_, &ww, &wh);
                AppendPointerEvent(
                    e, touchMode, {static_cast<float>(ww), static_cast<float>(wh)},
                    [this](float x, float y) { return FromWindow(x, y); }, out);
                break;
            }
        }
    }
    return true;
}

double SdlWindow::Now() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

double SdlWindow::SecondsUntilDue(const Engine& engine) const {
    // Frames come at most at the target rate while tasks or components count frames, so that
    // every delay counted in frames keeps its length; otherwise input runs a frame at once and
    // reaches the screen without waiting out the rest of a frame.
    double interval = 1.0 / std::max(1, engine.targetFrameRate());
    double sinceLast = Now() - lastFrame_;
    double earliest = std::max(0.0, interval - sinceLast);
    if (!pending_.empty() || redrawAll_)
        return engine.NextScheduledFrame() <= engine.time() ? earliest : 0.0;
    // The frame after a presenting one only makes sure nothing follows from it; two frame
    // times later, so that during a drag the next move comes first and serves for it.
    if (settle_) return std::max(0.0, 2 * interval - sinceLast);
    double due = engine.NextFrameDue();
    double timed = std::min(due, scene_->nextTimedChange());
    if (timed == Engine::kNever) return Engine::kNever;
    return std::max(earliest, timed - engine.time() - sinceLast);
}

bool SdlWindow::Step(Engine& engine, bool touchMode) {
    if (!PollEvents(engine, touchMode, pending_)) return false;
    if (SecondsUntilDue(engine) > 0) return true;

    double now = Now();
    double elapsed = now - lastFrame_;
    // A stall (a dragged window, a debugger) must not fast-forward the tasks; a pause while
    // nothing was due is time that really passed.
    float dt = static_cast<float>(idleGap_ ? elapsed : std::clamp(elapsed, 0.0, 0.1));
    if (framesRun_ == 0) dt = 1.0f / static_cast<float>(std::max(1, engine.targetFrameRate()));
    lastFrame_ = now;
    std::vector<RawEvent> events;
    events.swap(pending_);
    engine.RunFrame(dt, events);
    ++framesRun_;

    bool wantText = engine.events().wantsTextInput();
    if (wantText != textInput_) {
        textInput_ = wantText;
        if (wantText)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }

    // What changed: the composed canvas where its textures changed, and every widget drawn
    // differently from the picture shown.
    if (!direct_) SDL_SetRenderTarget(renderer_, target_);
    DamageRegion damage;
    bool all = !scene_->Changes(engine.root(), engine.time(), damage) || redrawAll_;
    // Something that reads this frame's changes may show them only in the next one.
    settle_ = all || !damage.empty();
    if (settle_) Present(engine, all ? nullptr : &damage);
    if (!direct_) SDL_SetRenderTarget(renderer_, nullptr);
    idleGap_ = engine.NextFrameDue() > engine.time() && !settle_;
    return true;
}

void SdlWindow::Present(Engine& engine, const DamageRegion* damage) {
    redrawAll_ = false;
    scene_->DrawChanges(engine.root(), engine.time(), damage);
    // The window's own output from here on: with the screen texture as the target, the output
    // size would be the texture's.
    if (!direct_) SDL_SetRenderTarget(renderer_, nullptr);
    int ow = 0, oh = 0, ww = 1, wh = 1;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_GetWindowSize(window_, &ww, &wh);
    // Output pixels per window coordinate (more than 1 on HiDPI), and the screen's place and
    // scale in output pixels.
    float density = static_cast<float>(ow) / static_cast<float>(std::max(ww, 1));
    float x0 = offsetX_ * density, y0 = offsetY_ * density, k = scale_ * density;
    if (!direct_) {
        // At one output pixel a screen pixel, on whole pixels, a part copies exactly as the
        // whole would; a stretched copy is made whole, since SDL samples a part differently.
        bool exact = k == 1.0f && x0 == std::floor(x0) && y0 == std::floor(y0);
        if (damage && software_ && exact) {
            for (const PixelBox& b : damage->boxes()) {
                SDL_Rect src{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
                SDL_Rect dst{static_cast<int>(x0) + b.x0, static_cast<int>(y0) + b.y0, src.w,
                             src.h};
                SDL_RenderCopy(renderer_, target_, &src, &dst);
            }
        } else {
            // The screen covers the whole window when shown at its own size: nothing to clear.
            if (!whole_) {
                SDL_SetRenderDrawColor(renderer_, sideFill_[0], sideFill_[1], sideFill_[2],
                                       sideFill_[3]);
                SDL_RenderClear(renderer_);
            }
            SDL_FRect dst{x0, y0, screen_.x * k, screen_.y * k};
            SDL_RenderCopyF(renderer_, target_, nullptr, &dst);
        }
    }
    if (software_ && damage) {
        // The window's surface is ours between frames: hand the display only what changed.
        SDL_RenderFlush(renderer_);
        std::vector<SDL_Rect> rects;
        for (const PixelBox& b : damage->boxes()) {
            // One output pixel more on each side for a filtered stretch.
            int rx0 = std::max(0, static_cast<int>(std::floor(x0 + b.x0 * k)) - 1);
            int ry0 = std::max(0, static_cast<int>(std::floor(y0 + b.y0 * k)) - 1);
            int rx1 = std::min(ow, static_cast<int>(std::ceil(x0 + b.x1 * k)) + 1);
            int ry1 = std::min(oh, static_cast<int>(std::ceil(y0 + b.y1 * k)) + 1);
            if (rx1 > rx0 && ry1 > ry0) rects.push_back({rx0, ry0, rx1 - rx0, ry1 - ry0});
        }
        if (!rects.empty())
            SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
        presentedArea_ += static_cast<uint64_t>(damage->area());
        lastShown_ = {};
        for (const SDL_Rect& r : rects)
            lastShown_ = lastShown_.Union({r.x, r.y, r.x + r.w, r.y + r.h});
    } else {
        SDL_RenderPresent(renderer_);
        presentedArea_ += static_cast<uint64_t>(screen_.x) * static_cast<uint64_t>(screen_.y);
        lastShown_ = {0, 0, ow, oh};
    }
    if (framesPresented_++ == 0)
        firstPresent_ =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - gLoaded).count();
}

Int2 SdlWindow::outputSize() const {
    Int2 size;
    SDL_Texture* old = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_GetRendererOutputSize(renderer_, &size.x, &size.y);
    SDL_SetRenderTarget(renderer_, old);
    return size;
}

std::vector<uint8_t> SdlWindow::ReadShownScreen() const {
    int ow = 0, oh = 0, ww = 1, wh = 1;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_GetWindowSize(window_, &ww, &wh);
    if (scale_ != 1.0f || ow != ww || oh != wh) return {};
    std::vector<uint8_t> rgba(static_cast<size_t>(screen_.x) * screen_.y * 4);
    SDL_Texture* old = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_Rect r{static_cast<int>(offsetX_), static_cast<int>(offsetY_), screen_.x, screen_.y};
    int ok =
        SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, rgba.data(), screen_.x * 4);
    SDL_SetRenderTarget(renderer_, old);
    if (ok != 0) return {};
    return rgba;
}

void SdlWindow::WriteStats() const {
    std::fprintf(stderr,
                 "frame-stats first-present-ms %.1f run %llu presented %llu presented-pixels "
                 "%llu\n",
                 firstPresent_ * 1000.0, static_cast<unsigned long long>(framesRun_),
                 static_cast<unsigned long long>(framesPresented_),
                 static_cast<unsigned long long>(presentedArea_));
}

void SdlWindow::Run(Engine& engine, bool touchMode) {
    lastFrame_ = Now();
    while (Step(engine, touchMode)) {
        if (gStatsWanted.exchange(false)) WriteStats();
        double wait = SecondsUntilDue(engine);
        if (wait <= 0) continue;
        // A signal does not end SDL's wait; look for a stats request now and then.
        if (StatsEnabled()) wait = std::min(wait, 0.25);
        if (wait == Engine::kNever) {
            SDL_WaitEvent(nullptr);
        } else {
            // Whole milliseconds, rounded up so the wait never ends before its time.
            // One more keeps a float frame time from landing just short of a task's time.
            auto ms = static_cast<int>(std::ceil(wait * 1000.0)) + 1;
            SDL_WaitEventTimeout(nullptr, ms);
        }
    }
    if (StatsEnabled()) WriteStats();
}

}  // namespace bw
