#include "platform/web/web_window.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/event_system.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_pointer_events.h"
#include "platform/web/page.h"
#include "platform/widgets.h"

namespace bw {

WebWindow* WebWindow::current_ = nullptr;

Result<std::unique_ptr<WebWindow>> WebWindow::Open() {
    // Fingers and mouse stay apart; touch mode asks the mouse to act as a finger.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    // Keys go to the page's hidden text input, never to SDL, which would swallow the browser's.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return Error{std::string("cannot start the video system: ") + SDL_GetError()};

    std::unique_ptr<WebWindow> w(new WebWindow());
    w->screen_ = page::CanvasPixels();
    // Not SDL_WINDOW_ALLOW_HIGHDPI: the window's size is already in device pixels, and the page's
    // style sheet keeps the canvas at the viewport's size in CSS pixels.
    w->window_ = SDL_CreateWindow("Brackwen", 0, 0, w->screen_.x, w->screen_.y, 0);
    if (!w->window_) return Error{std::string("cannot take the canvas: ") + SDL_GetError()};
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) return Error{std::string("cannot create a renderer: ") + SDL_GetError()};
    w->scene_ = std::make_unique<SceneRenderer>(w->renderer_);
    current_ = w.get();
    return w;
}

WebWindow::~WebWindow() {
    if (current_ == this) current_ = nullptr;
    scene_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Int2 WebWindow::CanvasPixels() const {
    return page::CanvasPixels();
}

void WebWindow::Resize(Int2 screenPixels) {
    screen_ = screenPixels;
    SDL_SetWindowSize(window_, screen_.x, screen_.y);
    // Textures and text of the old scene are of no use to the next one.
    scene_ = std::make_unique<SceneRenderer>(renderer_);
}

void WebWindow::Attach(Engine* engine) {
    engine_ = engine;
    typed_.clear();
    if (keyboard_) {
        keyboard_ = false;
        page::ShowKeyboard(false);
    }
}

Float2 WebWindow::FromCanvas(float x, float y) const {
    return {x, static_cast<float>(screen_.y) - y};
}

bool WebWindow::TextFieldAt(float x, float y) const {
    if (!engine_) return false;
    Float2 at = FromCanvas(x * static_cast<float>(screen_.x), y * static_cast<float>(screen_.y));
    std::vector<Widget*> hits = engine_->events().RaycastAll(at);
    if (hits.empty()) return false;
    auto* field = dynamic_cast<TextField*>(hits.front());
    return field && field->interactable;
}

void WebWindow::SetPaused(bool paused) {
    if (engine_) engine_->SetPaused(paused);
}

void WebWindow::PollEvents(bool touchMode, std::vector<RawEvent>& out) {
    Float2 area{static_cast<float>(screen_.x), static_cast<float>(screen_.y)};
    auto toScreen = [this](float x, float y) { return FromCanvas(x, y); };
    SDL_Event e;
    while (SDL_PollEvent(&e))
        AppendPointerEvent(e, touchMode, area, toScreen, out);
}

void WebWindow::Frame(bool touchMode) {
    double now = emscripten_get_now();
    float dt = lastFrameMs_ > 0 ? static_cast<float>((now - lastFrameMs_) / 1000.0) : 1.0f / 60;
    lastFrameMs_ = now;
    // A tab in the background gets no frames; its return must not fast-forward the tasks.
    dt = std::clamp(dt, 0.0f, 0.1f);

    events_.clear();
    PollEvents(touchMode, events_);
    if (!engine_) return;
    // Within a frame the engine takes typed text before keys, so text typed after a key waits
    // for the next frame, as does everything after it.
    size_t take = 0;
    bool sawKey = false;
    for (; take < typed_.size(); ++take) {
        bool key = typed_[take].kind == RawEvent::Kind::KeyDown;
        if (!key && sawKey) break;
        sawKey = sawKey || key;
    }
    events_.insert(events_.end(), typed_.begin(), typed_.begin() + static_cast<ptrdiff_t>(take));
    typed_.erase(typed_.begin(), typed_.begin() + static_cast<ptrdiff_t>(take));
    engine_->RunFrame(dt, events_);

    bool wantText = engine_->events().wantsTextInput();
    if (wantText != keyboard_) {
        keyboard_ = wantText;
        page::ShowKeyboard(wantText);
    }

    SDL_SetRenderTarget(renderer_, nullptr);
    scene_->Draw(engine_->root(), engine_->time());
    SDL_RenderPresent(renderer_);
    if (!ready_) {
        ready_ = true;
        page::MarkReady();
    }
}

}  // namespace bw

// Called by the page (platform/web/brackwen_web.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void brackwen_web_type(const char* utf8) {
    if (!bw::WebWindow::current() || !utf8) return;
    bw::RawEvent e = bw::RawEvent::Make(bw::RawEvent::Kind::Text);
    e.text = utf8;
    bw::WebWindow::current()->Queue(std::move(e));
}

EMSCRIPTEN_KEEPALIVE void brackwen_web_key(int key) {
    static constexpr bw::Key kKeys[] = {bw::Key::Backspace, bw::Key::Return, bw::Key::Escape,
                                        bw::Key::Left,      bw::Key::Right,  bw::Key::Home,
                                        bw::Key::End,       bw::Key::Delete};
    if (!bw::WebWindow::current() || key < 0 || key >= static_cast<int>(std::size(kKeys))) return;
    bw::RawEvent e = bw::RawEvent::Make(bw::RawEvent::Kind::KeyDown);
    e.key = kKeys[key];
    bw::WebWindow::current()->Queue(std::move(e));
}

EMSCRIPTEN_KEEPALIVE int brackwen_web_text_field_at(float x, float y) {
    return bw::WebWindow::current() && bw::WebWindow::current()->TextFieldAt(x, y) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void brackwen_web_pause(int paused) {
    if (bw::WebWindow::current()) bw::WebWindow::current()->SetPaused(paused != 0);
}

}  // extern "C"
