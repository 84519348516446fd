#include "platform/web/web_window.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/event_system.h"
#include "platform/log.h"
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
    w->renderer_ =
        SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!w->renderer_)
        w->renderer_ =
            SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!w->renderer_) return Error{std::string("cannot create a renderer: ") + SDL_GetError()};
    w->scene_ = std::make_unique<SceneRenderer>(w->renderer_);
    if (!w->MakeTarget())
        return Error{std::string("cannot create the screen's picture: ") + SDL_GetError()};
    w->lastFrame_ = w->Now();
    current_ = w.get();
    return w;
}

WebWindow::~WebWindow() {
    if (current_ == this) current_ = nullptr;
    scene_.reset();
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool WebWindow::MakeTarget() {
    if (target_) SDL_DestroyTexture(target_);
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                screen_.x, screen_.y);
    if (!target_) return false;
    // The screen is opaque and shown at its own size: copied without blending or filtering.
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
    redrawAll_ = true;
    return true;
}

Int2 WebWindow::CanvasPixels() const {
    return page::CanvasPixels();
}

void WebWindow::Resize(Int2 screenPixels) {
    screen_ = screenPixels;
    SDL_SetWindowSize(window_, screen_.x, screen_.y);
    // Textures and text of the old scene are of no use to the next one.
    scene_ = std::make_unique<SceneRenderer>(renderer_);
    if (!MakeTarget())
        Log::Write(std::string("cannot make the screen's picture: ") + SDL_GetError());
}

// The page's keyboard stays as it is between scenes: a scene that takes over the field being
// typed into keeps it up, and the next frame of one that does not puts it away.
void WebWindow::Attach(Engine* engine) {
    engine_ = engine;
    typed_.clear();
    shown_ = DrawList();
    redrawAll_ = true;
}

double WebWindow::Now() const {
    return emscripten_get_now() / 1000.0;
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

std::optional<std::array<float, 4>> WebWindow::FocusedField() const {
    if (!engine_ || !engine_->events().wantsTextInput()) return std::nullopt;
    Widget* field = engine_->events().focused();
    if (!field) return std::nullopt;
    Rect r = field->screenRect();
    float k = engine_->root().pixelsPerUnit();
    float w = static_cast<float>(screen_.x), h = static_cast<float>(screen_.y);
    return std::array<float, 4>{r.min.x * k / w, 1 - r.max.y * k / h, r.max.x * k / w,
                                1 - r.min.y * k / h};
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

double WebWindow::SecondsUntilDue() const {
    if (!engine_) return Engine::kNever;
    // The browser paces the turns at the display's rate; a frame is due or it is not.
    if (redrawAll_ || wanted_ || !pending_.empty() || !typed_.empty() || settle_) return 0;
    double timed = std::min(engine_->NextFrameDue(), shown_.nextTimedChange());
    if (timed == Engine::kNever) return Engine::kNever;
    return std::max(0.0, timed - engine_->time() - (Now() - lastFrame_));
}

// Within a frame the engine takes typed text before keys, so text typed after a key waits for
// the next frame, as does everything after it.
void WebWindow::TakeTyped() {
    size_t take = 0;
    bool sawKey = false;
    for (; take < typed_.size(); ++take) {
        bool key = typed_[take].kind == RawEvent::Kind::KeyDown;
        if (!key && sawKey) break;
        sawKey = sawKey || key;
    }
    pending_.insert(pending_.end(), typed_.begin(), typed_.begin() + static_cast<ptrdiff_t>(take));
    typed_.erase(typed_.begin(), typed_.begin() + static_cast<ptrdiff_t>(take));
}

void WebWindow::Step(bool touchMode) {
    PollEvents(touchMode, pending_);
    if (!engine_) {
        pending_.clear();
        return;
    }
    if (SecondsUntilDue() > 0) return;

    double now = Now();
    double elapsed = now - lastFrame_;
    // A stall (a tab in the background while playing) must not fast-forward the tasks; a rest
    // while nothing was due is time that really passed.
    float dt = static_cast<float>(idleGap_ ? elapsed : std::clamp(elapsed, 0.0, 0.1));
    if (framesRun_ == 0) dt = 1.0f / static_cast<float>(std::max(1, engine_->targetFrameRate()));
    lastFrame_ = now;
    wanted_ = false;
    TakeTyped();
    std::vector<RawEvent> events;
    events.swap(pending_);
    engine_->RunFrame(dt, events);
    ++framesRun_;

    bool wantText = engine_->events().wantsTextInput();
    if (wantText != keyboard_) {
        keyboard_ = wantText;
        page::ShowKeyboard(wantText);
    }

    // What changed: the composed canvas where its textures changed, and every widget drawn
    // differently from the picture shown.
    SDL_SetRenderTarget(renderer_, target_);
    PixelBox damage = scene_->Prepare(engine_->root());
    DrawList list = DrawList::Collect(engine_->root(), engine_->time());
    std::optional<PixelBox> changed = DrawList::Damage(shown_, list);
    // Without its own picture (no memory for it) the screen is drawn whole every time.
    bool all = redrawAll_ || !changed || !target_;
    if (!all) damage = DrawList::GrowForWholeOnly(list, damage.Union(*changed));
    shown_ = std::move(list);
    // Something that reads this frame's changes may show them only in the next one.
    settle_ = all || !damage.empty();
    if (settle_) Present(all ? nullptr : &damage);
    SDL_SetRenderTarget(renderer_, nullptr);
    idleGap_ = engine_->NextFrameDue() > engine_->time() && !settle_;
}

void WebWindow::Present(const PixelBox* damage) {
    redrawAll_ = false;
    scene_->Draw(engine_->root(), engine_->time(), damage);
    lastDrawn_ = damage ? *damage : PixelBox{0, 0, screen_.x, screen_.y};
    // The canvas may lose its picture between frames: the whole screen's picture is shown.
    if (target_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer_);
    ++framesPresented_;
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

// The focused field for the page, as "left top right bottom" in fractions of the canvas, or
// empty while no field takes typed text.
EMSCRIPTEN_KEEPALIVE const char* brackwen_web_focused_field() {
    static char text[96];
    text[0] = '\0';
    bw::WebWindow* w = bw::WebWindow::current();
    if (!w) return text;
    if (auto f = w->FocusedField())
        std::snprintf(text, sizeof text, "%.5f %.5f %.5f %.5f", (*f)[0], (*f)[1], (*f)[2], (*f)[3]);
    return text;
}

// For tests: frames run, frames shown, and the pixels the last shown frame drew.
EMSCRIPTEN_KEEPALIVE const char* brackwen_web_frame_stats() {
    static char text[128];
    text[0] = '\0';
    if (bw::WebWindow* w = bw::WebWindow::current()) {
        const bw::PixelBox& b = w->lastDrawn();
        std::snprintf(text, sizeof text, "%llu %llu %d %d %d %d",
                      static_cast<unsigned long long>(w->framesRun()),
                      static_cast<unsigned long long>(w->framesPresented()), b.x0, b.y0, b.x1,
                      b.y1);
    }
    return text;
}

}  // extern "C"
