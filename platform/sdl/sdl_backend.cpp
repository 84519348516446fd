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
#include "platform/render/renderer.h"
#include "platform/render/sdl_pointer_events.h"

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

Result<std::unique_ptr<SdlWindow>> SdlWindow::Open(Int2 screen, const std::string& title) {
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
    float fit = std::min({0.9f * desktopW / screen.x, 0.9f * desktopH / screen.y, 1.0f});
    int winW = std::max(200, static_cast<int>(screen.x * fit));
    int winH = std::max(200, static_cast<int>(screen.y * fit));
    // A window made without the flag the renderer needs is destroyed and opened again by
    // SDL_CreateRenderer; ask for OpenGL up front unless the software renderer is chosen.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    bool software = driver && SDL_strcasecmp(driver, "software") == 0;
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
    w->software_ = software;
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
    // Frames come at most at the target rate, however many events arrive.
    double interval = 1.0 / std::max(1, engine.targetFrameRate());
    double sinceLast = Now() - lastFrame_;
    double earliest = std::max(0.0, interval - sinceLast);
    if (redrawAll_ || !pending_.empty() || settle_) return earliest;
    double due = engine.NextFrameDue();
    double timed = std::min(due, shown_.nextTimedChange());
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
    PixelBox damage = scene_->Prepare(engine.root());
    DrawList list = DrawList::Collect(engine.root(), engine.time());
    std::optional<PixelBox> changed = DrawList::Damage(shown_, list);
    bool all = redrawAll_ || !changed;
    if (!all) damage = DrawList::GrowForWholeOnly(list, damage.Union(*changed));
    shown_ = std::move(list);
    // Something that reads this frame's changes may show them only in the next one.
    settle_ = all || !damage.empty();
    if (settle_) Present(engine, all ? nullptr : &damage);
    if (!direct_) SDL_SetRenderTarget(renderer_, nullptr);
    idleGap_ = engine.NextFrameDue() > engine.time() && !settle_;
    return true;
}

void SdlWindow::Present(Engine& engine, const PixelBox* damage) {
    redrawAll_ = false;
    scene_->Draw(engine.root(), engine.time(), damage);
    if (!direct_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        // The screen covers the whole window when shown at its own size: nothing to clear.
        if (!whole_) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
        }
        int ow = 0, oh = 0, ww = 1, wh = 1;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        SDL_GetWindowSize(window_, &ww, &wh);
        float density = static_cast<float>(ow) / static_cast<float>(ww);
        SDL_FRect dst{offsetX_ * density, offsetY_ * density, screen_.x * scale_ * density,
                      screen_.y * scale_ * density};
        SDL_RenderCopyF(renderer_, target_, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
    if (framesPresented_++ == 0)
        firstPresent_ =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - gLoaded).count();
}

void SdlWindow::WriteStats() const {
    std::fprintf(stderr, "frame-stats first-present-ms %.1f run %llu presented %llu\n",
                 firstPresent_ * 1000.0, static_cast<unsigned long long>(framesRun_),
                 static_cast<unsigned long long>(framesPresented_));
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
