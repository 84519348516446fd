#include "platform/render/renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/pixel_texture.h"
#include "platform/widgets.h"

namespace bw {
namespace {

constexpr uint64_t kEvictAfterFrames = 180;

Uint8 ToU8(float v) {
    return PixelTexture::ToByte(v);
}

SDL_FRect ToSdl(float x, float y, float w, float h) {
    return SDL_FRect{x, y, w, h};
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    if (!TTF_WasInit()) TTF_Init();
}

SceneRenderer::~SceneRenderer() {
    for (auto& [id, c] : textures_)
        SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : tiles_)
        SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : texts_)
        SDL_DestroyTexture(c.texture);
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

SceneRenderer::PixelRect SceneRenderer::ToPixels(const Rect& r) const {
    float k = pixelsPerUnit_;
    return {r.min.x * k, static_cast<float>(screenH_) - r.max.y * k, r.width() * k, r.height() * k};
}

void SceneRenderer::FillRect(const PixelRect& r, Rgba c, float alpha) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, ToU8(c.r), ToU8(c.g), ToU8(c.b), ToU8(c.a * alpha));
    SDL_FRect f = ToSdl(r.x, r.y, r.w, r.h);
    SDL_RenderFillRectF(renderer_, &f);
}

void SceneRenderer::PushClip(const PixelRect& r) {
    PixelRect c = r;
    if (!clips_.empty()) {
        const PixelRect& p = clips_.back();
        float x0 = std::max(c.x, p.x), y0 = std::max(c.y, p.y);
        float x1 = std::min(c.x + c.w, p.x + p.w), y1 = std::min(c.y + c.h, p.y + p.h);
        c = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(c);
    SDL_Rect ir{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
                static_cast<int>(std::ceil(c.x + c.w) - std::floor(c.x)),
                static_cast<int>(std::ceil(c.y + c.h) - std::floor(c.y))};
    SDL_RenderSetClipRect(renderer_, &ir);
}

void SceneRenderer::PopClip() {
    clips_.pop_back();
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const PixelRect& c = clips_.back();
    SDL_Rect ir{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
                static_cast<int>(std::ceil(c.x + c.w) - std::floor(c.x)),
                static_cast<int>(std::ceil(c.y + c.h) - std::floor(c.y))};
    SDL_RenderSetClipRect(renderer_, &ir);
}

SDL_Texture* SceneRenderer::Upload(const PixelTexture& tex) {
    if (tex.width() <= 0 || tex.height() <= 0) return nullptr;
    Cached& c = textures_[tex.id()];
    c.lastUsed = frame_;
    if (c.texture && c.version == tex.appliedVersion() && c.width == tex.width() &&
        c.height == tex.height())
        return c.texture;
    if (!c.texture || c.width != tex.width() || c.height != tex.height()) {
        if (c.texture) SDL_DestroyTexture(c.texture);
        c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                      tex.width(), tex.height());
        if (!c.texture) return nullptr;
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeNearest);
        c.width = tex.width();
        c.height = tex.height();
    }
    SDL_UpdateTexture(c.texture, nullptr, tex.appliedBytes().data(), tex.width() * 4);
    c.version = tex.appliedVersion();
    return c.texture;
}

SDL_Texture* SceneRenderer::Tiled(const Widget& w, const PixelTexture& tex, float tileUnitsX,
                                  float tileUnitsY, int& outW, int& outH) {
    // Built once per picture and size, at the widget's unscaled size on screen; zoom then
    // magnifies it like any other texture.
    Float2 size = w.size();
    int pw = std::clamp(static_cast<int>(std::lround(size.x * pixelsPerUnit_)), 1, 4096);
    int ph = std::clamp(static_cast<int>(std::lround(size.y * pixelsPerUnit_)), 1, 4096);
    int tx = static_cast<int>(std::lround(tileUnitsX * 1000));
    int ty = static_cast<int>(std::lround(tileUnitsY * 1000));
    auto key = std::make_tuple(tex.id(), tex.appliedVersion(), pw, ph, tx, ty);
    outW = pw;
    outH = ph;
    Cached& c = tiles_[key];
    c.lastUsed = frame_;
    if (c.texture) return c.texture;

    std::vector<uint8_t> px(static_cast<size_t>(pw) * ph * 4);
    const auto& src = tex.appliedBytes();
    float tilePxX = tileUnitsX * pixelsPerUnit_, tilePxY = tileUnitsY * pixelsPerUnit_;
    for (int j = 0; j < ph; ++j) {
        // Row j from the top; tiles start at the bottom-left corner.
        float fromBottom = static_cast<float>(ph - 1 - j) + 0.5f;
        float fy = std::fmod(fromBottom, tilePxY) / tilePxY;
        int ty0 = std::clamp(static_cast<int>(fy * tex.height()), 0, tex.height() - 1);
        for (int i = 0; i < pw; ++i) {
            float fx = std::fmod(static_cast<float>(i) + 0.5f, tilePxX) / tilePxX;
            int tx0 = std::clamp(static_cast<int>(fx * tex.width()), 0, tex.width() - 1);
            const uint8_t* s = &src[(static_cast<size_t>(ty0) * tex.width() + tx0) * 4];
            std::copy_n(s, 4, &px[(static_cast<size_t>(j) * pw + i) * 4]);
        }
    }
    c.texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, pw, ph);
    if (!c.texture) return nullptr;
    SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeNearest);
    SDL_UpdateTexture(c.texture, nullptr, px.data(), pw * 4);
    c.width = pw;
    c.height = ph;
    return c.texture;
}

TTF_Font* SceneRenderer::Font(int pixelSize, bool bold) {
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(bold ? BRACKWEN_BOLD_FONT_PATH : BRACKWEN_FONT_PATH, pixelSize);
    if (!f && !fontWarned_) {
        Log::Write(std::string("Cannot open the interface font: ") + TTF_GetError());
        fontWarned_ = true;
    }
    fonts_[key] = f;
    return f;
}

SceneRenderer::Cached* SceneRenderer::Text(const std::string& text, int pixelSize, bool bold) {
    auto key = std::make_tuple(text, pixelSize, bold);
    Cached& c = texts_[key];
    c.lastUsed = frame_;
    if (c.texture) return &c;
    TTF_Font* font = Font(pixelSize, bold);
    if (!font) return nullptr;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    c.texture = SDL_CreateTextureFromSurface(renderer_, s);
    c.width = s->w;
    c.height = s->h;
    SDL_FreeSurface(s);
    if (!c.texture) return nullptr;
    SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
    return &c;
}

void SceneRenderer::DrawText(const std::string& text, const PixelRect& area, float fontUnits,
                             float scale, bool bold, int align, Rgba color, float alpha,
                             bool clipToArea) {
    if (text.empty()) return;
    int px = std::max(4, static_cast<int>(std::lround(fontUnits * pixelsPerUnit_ * scale)));
    Cached* t = Text(text, px, bold);
    if (!t) return;
    float x = area.x;
    if (align == 1) x = area.x + (area.w - static_cast<float>(t->width)) * 0.5f;
    if (align == 2) x = area.x + area.w - static_cast<float>(t->width);
    float y = area.y + (area.h - static_cast<float>(t->height)) * 0.5f;
    if (clipToArea) PushClip(area);
    SDL_SetTextureColorMod(t->texture, ToU8(color.r), ToU8(color.g), ToU8(color.b));
    SDL_SetTextureAlphaMod(t->texture, ToU8(color.a * alpha));
    SDL_FRect dst = ToSdl(std::round(x), std::round(y), static_cast<float>(t->width),
                          static_cast<float>(t->height));
    SDL_RenderCopyF(renderer_, t->texture, nullptr, &dst);
    if (clipToArea) PopClip();
}

void SceneRenderer::Draw(ScreenRoot& root, double timeSeconds) {
    ++frame_;
    time_ = timeSeconds;
    screenW_ = root.screenPixels().x;
    screenH_ = root.screenPixels().y;
    pixelsPerUnit_ = root.pixelsPerUnit();
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, ToU8(clearColor.r), ToU8(clearColor.g), ToU8(clearColor.b),
                           255);
    SDL_RenderClear(renderer_);
    for (const auto& child : root.children())
        DrawWidget(*child, 1.0f);
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (frame_ % 60 == 0) Evict();
}

void SceneRenderer::DrawWidget(Widget& w, float parentAlpha) {
    if (!w.active() || w.destroyed()) return;
    float alpha = parentAlpha * w.groupAlpha;
    if (auto* b = dynamic_cast<Button*>(&w); b && !b->interactable) alpha *= b->disabledAlpha;
    if (auto* f = dynamic_cast<TextField*>(&w); f && !f->interactable) alpha *= 0.5f;
    if (alpha <= 0.0f) return;

    Rect units = w.screenRect();
    PixelRect r = ToPixels(units);
    float scale = w.worldTransform().scale.y;

    switch (w.kind()) {
        case WidgetKind::PictureView:
        case WidgetKind::Button:
        case WidgetKind::TextField:
        case WidgetKind::ScrollView: {
            auto& pv = static_cast<PictureView&>(w);
            Rgba tint = w.color;
            if (auto* b = dynamic_cast<Button*>(&w); b && b->pressed)
                tint = {tint.r * b->pressedColor.r, tint.g * b->pressedColor.g,
                        tint.b * b->pressedColor.b, tint.a * b->pressedColor.a};
            if (!pv.sprite || !pv.sprite->texture) {
                if (tint.a > 0) FillRect(r, tint, alpha);
                break;
            }
            const PixelTexture& tex = *pv.sprite->texture;
            SDL_Texture* t = nullptr;
            int tw = tex.width(), th = tex.height();
            if (pv.mode == PictureView::Mode::Tiled) {
                float ppu = pv.sprite->pixelsPerUnit;
                float tileX = static_cast<float>(tex.width()) / ppu * pv.unitsPerReferenceUnit;
                float tileY = static_cast<float>(tex.height()) / ppu * pv.unitsPerReferenceUnit;
                t = Tiled(w, tex, tileX, tileY, tw, th);
            } else {
                t = Upload(tex);
            }
            if (!t) break;
            SDL_SetTextureColorMod(t, ToU8(tint.r), ToU8(tint.g), ToU8(tint.b));
            SDL_SetTextureAlphaMod(t, ToU8(tint.a * alpha));
            if (pv.mode == PictureView::Mode::Sliced && pv.sliceTexels > 0) {
                // Nine pieces: corners keep their size, edges and middle stretch.
                int s = std::min({pv.sliceTexels, tw / 2, th / 2});
                float b = std::min({pv.sliceUnits * pixelsPerUnit_ * scale, r.w / 2, r.h / 2});
                // Whole pixels at the seams, so the pieces meet without a gap.
                float x0 = std::round(r.x), x3 = std::round(r.x + r.w);
                float y0 = std::round(r.y), y3 = std::round(r.y + r.h);
                b = std::round(b);
                float xs[4] = {x0, x0 + b, x3 - b, x3};
                float ys[4] = {y0, y0 + b, y3 - b, y3};
                int us[4] = {0, s, tw - s, tw};
                int vs[4] = {0, s, th - s, th};
                for (int iy = 0; iy < 3; ++iy)
                    for (int ix = 0; ix < 3; ++ix) {
                        // The texture is stored bottom row first; flip rows into SDL space.
                        SDL_Rect src{us[ix], vs[2 - iy], us[ix + 1] - us[ix],
                                     vs[3 - iy] - vs[2 - iy]};
                        SDL_FRect dst =
                            ToSdl(xs[ix], ys[iy], xs[ix + 1] - xs[ix], ys[iy + 1] - ys[iy]);
                        if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) continue;
                        SDL_RenderCopyExF(renderer_, t, &src, &dst, 0, nullptr, SDL_FLIP_VERTICAL);
                    }
            } else {
                SDL_FRect dst = ToSdl(r.x, r.y, r.w, r.h);
                SDL_RendererFlip flip =
                    pv.mode == PictureView::Mode::Tiled ? SDL_FLIP_NONE : SDL_FLIP_VERTICAL;
                SDL_RenderCopyExF(renderer_, t, nullptr, &dst, 0, nullptr, flip);
            }
            break;
        }
        case WidgetKind::TextureView: {
            auto& tv = static_cast<TextureView&>(w);
            if (!tv.texture) break;
            SDL_Texture* t = Upload(*tv.texture);
            if (!t) break;
            SDL_SetTextureColorMod(t, ToU8(w.color.r), ToU8(w.color.g), ToU8(w.color.b));
            SDL_SetTextureAlphaMod(t, ToU8(w.color.a * alpha));
            SDL_FRect dst = ToSdl(r.x, r.y, r.w, r.h);
            SDL_RenderCopyExF(renderer_, t, nullptr, &dst, 0, nullptr, SDL_FLIP_VERTICAL);
            break;
        }
        case WidgetKind::Label: {
            auto& l = static_cast<Label&>(w);
            DrawText(l.text, r, l.fontSize, scale, l.bold, static_cast<int>(l.align), w.color,
                     alpha, false);
            break;
        }
        case WidgetKind::Panel:
            break;
    }

    if (auto* f = dynamic_cast<TextField*>(&w)) {
        float pad = 14 * pixelsPerUnit_ * scale;
        PixelRect inner{r.x + pad, r.y, std::max(0.0f, r.w - 2 * pad), r.h};
        bool empty = f->text().empty();
        const std::string& shown = empty ? f->placeholder : f->text();
        int px = std::max(4, static_cast<int>(std::lround(f->fontSize * pixelsPerUnit_ * scale)));
        float textW = 0;
        if (!shown.empty())
            if (Cached* t = Text(shown, px, false)) textW = static_cast<float>(t->width);
        // Long text scrolls so that its end, where the caret sits, stays in view.
        PixelRect area = inner;
        if (textW > inner.w) area.x = inner.x + inner.w - textW, area.w = textW;
        PushClip(inner);
        DrawText(shown, area, f->fontSize, scale, false, 0,
                 empty ? f->placeholderColor : f->textColor, alpha, false);
        if (f->focused() && std::fmod(time_, 1.0) < 0.6) {
            float caretX = (empty ? inner.x : area.x + textW) + 2;
            float h = static_cast<float>(px) * 1.15f;
            FillRect(
                {caretX, r.y + (r.h - h) * 0.5f, std::max(2.0f, 2.5f * pixelsPerUnit_ * scale), h},
                f->textColor, alpha);
        }
        PopClip();
    }

    if (w.children().empty()) return;
    if (w.clipChildren) PushClip(r);
    for (size_t i = 0; i < w.children().size(); ++i)
        DrawWidget(*w.children()[i], alpha);
    if (w.clipChildren) PopClip();
}

void SceneRenderer::Evict() {
    auto sweep = [this](auto& cache) {
        for (auto it = cache.begin(); it != cache.end();) {
            if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
                SDL_DestroyTexture(it->second.texture);
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    };
    sweep(textures_);
    sweep(tiles_);
    sweep(texts_);
}

}  // namespace bw
