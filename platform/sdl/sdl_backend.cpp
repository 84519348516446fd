#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/event_system.h"
#include "platform/log.h"
#include "platform/render/renderer.h"

namespace bw {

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
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  winW, winH, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) return Error{std::string("cannot open a window: ") + SDL_GetError()};
    w->renderer_ = SDL_CreateRenderer(
        w->window_, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (!w->renderer_)
        w->renderer_ =
            SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!w->renderer_) return Error{std::string("cannot create a renderer: ") + SDL_GetError()};
    w->target_ = SDL_CreateTexture(w->renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                   screen.x, screen.y);
    if (!w->target_)
        return Error{std::string("cannot create the screen texture: ") + SDL_GetError()};
    SDL_SetTextureScaleMode(w->target_, SDL_ScaleModeLinear);
    w->scene_ = std::make_unique<SceneRenderer>(w->renderer_);
    w->Layout();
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
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) engine.SetPaused(true);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) engine.SetPaused(false);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                engine.SetPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                engine.SetPaused(false);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (touchMode || e.button.which == SDL_TOUCH_MOUSEID) break;
                int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                             : e.button.button == SDL_BUTTON_RIGHT  ? 1
                             : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                    : -1;
                if (button < 0) break;
                RawEvent r = RawEvent::Make(
                    e.type == SDL_MOUSEBUTTONDOWN ? RawEvent::Kind::MouseDown
                                                  : RawEvent::Kind::MouseUp,
                    button,
                    FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                out.push_back(r);
                break;
            }
            case SDL_MOUSEMOTION:
                if (touchMode || e.motion.which == SDL_TOUCH_MOUSEID) break;
                out.push_back(RawEvent::Make(
                    RawEvent::Kind::MouseMove, 0,
                    FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))));
                break;
            case SDL_MOUSEWHEEL: {
                if (touchMode) break;
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                RawEvent r =
                    RawEvent::Make(RawEvent::Kind::Wheel, 0,
                                   FromWindow(static_cast<float>(mx), static_cast<float>(my)));
                r.wheel = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) r.wheel = -r.wheel;
                out.push_back(r);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (!touchMode) break;
                int ww = 0, wh = 0;
                SDL_GetWindowSize(window_, &ww, &wh);
                Float2 p = FromWindow(e.tfinger.x * ww, e.tfinger.y * wh);
                auto kind = e.type == SDL_FINGERDOWN ? RawEvent::Kind::FingerDown
                            : e.type == SDL_FINGERUP ? RawEvent::Kind::FingerUp
                                                     : RawEvent::Kind::FingerMove;
                // Finger ids are 64-bit and device-wide; fold them into our 32-bit ids.
                auto id = static_cast<int32_t>(e.tfinger.fingerId ^ (e.tfinger.touchId << 8));
                out.push_back(RawEvent::Make(kind, id, p));
                break;
            }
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
            default:
                break;
        }
    }
    return true;
}

void SdlWindow::Run(Engine& engine, bool touchMode) {
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t last = SDL_GetPerformanceCounter();
    std::vector<RawEvent> events;
    for (;;) {
        events.clear();
        if (!PollEvents(engine, touchMode, events)) break;

        uint64_t now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(freq));
        last = now;
        // A stall (a dragged window, a debugger) must not fast-forward the tasks.
        dt = std::clamp(dt, 0.0f, 0.1f);
        engine.RunFrame(dt, events);

        bool wantText = engine.events().wantsTextInput();
        if (wantText != textInput_) {
            textInput_ = wantText;
            if (wantText)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        }

        SDL_SetRenderTarget(renderer_, target_);
        scene_->Draw(engine.root(), engine.time());
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        int ow = 0, oh = 0, ww = 1, wh = 1;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        SDL_GetWindowSize(window_, &ww, &wh);
        float density = static_cast<float>(ow) / static_cast<float>(ww);
        SDL_FRect dst{offsetX_ * density, offsetY_ * density, screen_.x * scale_ * density,
                      screen_.y * scale_ * density};
        SDL_RenderCopyF(renderer_, target_, nullptr, &dst);
        SDL_RenderPresent(renderer_);

        // Pace to the engine's target rate when the display does not (no vsync, or hidden).
        int fps = std::max(1, engine.targetFrameRate());
        double frameSeconds = 1.0 / fps;
        double spent =
            static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
        if (spent < frameSeconds) SDL_Delay(static_cast<uint32_t>((frameSeconds - spent) * 1000.0));
    }
}

}  // namespace bw
