/*
 * Draws a tree of widgets through SDL's 2D renderer and keeps what is costly to make: uploaded
 * textures, tiled pictures, rendered text, fonts and composed subtrees. A draw goes through
 * BeginDraw, then DrawBox or DrawWhole, then EndDraw, and needs Prepare first, because that sets
 * the screen size and scale behind the pixel conversions. Changes prepares, compares the new draw
 * list with the one it kept before and reports damage; DrawChanges then draws those boxes without
 * preparing again. Cache entries carry the number of the draw that last used them, and EndDraw
 * frees old ones by age and by total size.
 */
#include "platform/render/renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/log.h"
#include "platform/pixel_texture.h"
#include "platform/render/flipped_pieces.h"
#include "platform/widgets.h"

namespace bw {
namespace {

// Age is counted in draws, not in time. The sweep runs every 60th draw, so an entry that
// TrimUnused leaves alone goes between 181 and 240 draws after its last use.
constexpr uint64_t kEvictAfterFrames = 180;

Uint8 ToU8(float v) {
    return PixelTexture::ToByte(v);
}

SDL_FRect ToSdl(float x, float y, float w, float h) {
    return SDL_FRect{x, y, w, h};
}

}  // namespace

// The SDL renderer is borrowed and must outlive this object, since destroying it first would free
// the textures that the destructor still releases.
SceneRenderer::SceneRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    if (!TTF_WasInit()) TTF_Init();
    SDL_RendererInfo info{};
    // Only SDL's software renderer gets FlippedPieces. On others flipped_ stays null, and
    // CopyFlipped lets SDL do the mirroring during the copy.
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        flipped_ = std::make_unique<FlippedPieces>(renderer_);
}

// Draws a texture whose rows are stored bottom first the right way up. A null src means the whole
// texture: SDL accepts the null itself, while the FlippedPieces path needs the full rectangle
// spelled out.
void SceneRenderer::CopyFlipped(SDL_Texture* t, const PixelTexture& tex, const SDL_Rect* src,
                                const SDL_FRect& dst) {
    if (!flipped_) {
        SDL_RenderCopyExF(renderer_, t, src, &dst, 0, nullptr, SDL_FLIP_VERTICAL);
        return;
    }
    flipped_->Copy(t, tex, src ? *src : SDL_Rect{0, 0, tex.width(), tex.height()}, dst);
}

SceneRenderer::~SceneRenderer() {
    for (auto& [id, c] : textures_)
        SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : tiles_)
        SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : texts_)
        SDL_DestroyTexture(c.texture);
    // A font entry can be null, because Font also remembers the sizes that failed to open.
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    for (auto& [k, c] : composites_)
        if (c.texture) SDL_DestroyTexture(c.texture);
}

// Turns units with y pointing up into pixels with y pointing down, so the top edge comes from
// max.y. With a screen 1080 high and 2 pixels per unit, a rectangle from (10, 20) to (110, 70)
// becomes x 20, y 940, 200 by 100.
SceneRenderer::PixelRect SceneRenderer::ToPixels(const Rect& r) const {
    float k = pixelsPerUnit_;
    return {r.min.x * k, static_cast<float>(screenH_) - r.max.y * k, r.width() * k, r.height() * k};
}

void SceneRenderer::FillRect(const PixelRect& r, Rgba c, float alpha) {
    Uint8 a = ToU8(c.a * alpha);
    // An opaque fill blends to its own colour: skip the blending.
    SDL_SetRenderDrawBlendMode(renderer_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, ToU8(c.r), ToU8(c.g), ToU8(c.b), a);
    SDL_FRect f = ToSdl(r.x, r.y, r.w, r.h);
    SDL_RenderFillRectF(renderer_, &f);
}

// Narrows drawing to r within the clip already in force. The stack keeps the exact float
// intersection, while SDL gets it rounded outward: a clip from 10.4 to 15.6 becomes pixels 10 to
// 16, so partly covered edge pixels are still drawn.
void SceneRenderer::PushClip(const PixelRect& r) {
    PixelRect c = r;
    if (!clips_.empty()) {
        const PixelRect& p = clips_.back();
        float x0 = std::max(c.x, p.x), y0 = std::max(c.y, p.y);
        float x1 = std::min(c.x + c.w, p.x + p.w), y1 = std::min(c.y + c.h, p.y + p.h);
        // Clips that do not overlap give a size of zero here rather than a negative one.
        c = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(c);
    SDL_Rect ir{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
                static_cast<int>(std::ceil(c.x + c.w) - std::floor(c.x)),
                static_cast<int>(std::ceil(c.y + c.h) - std::floor(c.y))};
    SDL_RenderSetClipRect(renderer_, &ir);
}

// Needs a matching PushClip, as the stack must not be empty. Each stored clip is already cut by
// those below it, so putting the new top back is enough.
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

// Returns the SDL texture for tex, which stays owned by the cache, or null when tex is empty or
// creation fails. A failed entry keeps a null texture, so the next call tries again.
SDL_Texture* SceneRenderer::Upload(const PixelTexture& tex) {
    if (tex.width() <= 0 || tex.height() <= 0) return nullptr;
    Cached& c = textures_[tex.id()];
    c.lastUsed = frame_;
    if (c.texture && c.version == tex.appliedVersion() && c.width == tex.width() &&
        c.height == tex.height())
        return c.texture;
    // An SDL texture cannot change size, so a new size needs a new texture. When only the version
    // differs, the existing one is filled again.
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
    // The rows are packed without gaps at four bytes a texel, so a texture 64 wide has a pitch of
    // 256. They go up in stored order, bottom row first, and are flipped when drawn.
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
    // Tile sizes enter the key as whole thousandths of a unit, so tiny float differences do not
    // build a second picture: 1.2344 and 1.2341 both become 1234.
    int tx = static_cast<int>(std::lround(tileUnitsX * 1000));
    int ty = static_cast<int>(std::lround(tileUnitsY * 1000));
    // The version is part of the key, so changed texels build a new picture, and the one made from
    // the old version is left to age out.
    auto key = std::make_tuple(tex.id(), tex.appliedVersion(), pw, ph, tx, ty);
    // The sizes are set before anything can fail or return early, so the caller has them on a
    // cache hit too.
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
        // With a picture 100 high, tiles of 40 pixels and a texture of 10 rows, the bottom row j =
        // 99 lies at 0.5 and takes texel row 0. The top row j = 0 lies at 99.5, which is 19.5 into
        // its tile, and takes row 4. The result is therefore stored top row first and must be
        // drawn without a flip.
        float fy = std::fmod(fromBottom, tilePxY) / tilePxY;
        // The clamp keeps the index in range should rounding bring the fraction up to a full tile.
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

// Opens each size and weight once and keeps it until the destructor. A failure is stored as null,
// so the file is not tried again for that size, and fontWarned_ limits the log to one message
// across all sizes.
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

// Gives the cached texture of a text, or null when the font or the rendering fails. The pointer
// refers into texts_, so it must not be held past Evict or TrimUnused, which may erase the entry.
SceneRenderer::Cached* SceneRenderer::Text(const std::string& text, int pixelSize, bool bold) {
    auto key = std::make_tuple(text, pixelSize, bold);
    Cached& c = texts_[key];
    c.lastUsed = frame_;
    if (c.texture) return &c;
    TTF_Font* font = Font(pixelSize, bold);
    if (!font) return nullptr;
    // The glyphs are rendered white because DrawText tints them with the colour modulation. One
    // texture thus serves every colour, and colour is not part of the key.
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    c.texture = SDL_CreateTextureFromSurface(renderer_, s);
    // The size has to be read before the surface is freed.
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
    // The pixel size never falls below 4. A font of 18 units at 1.5 pixels per unit and scale 2
    // gives 54. The scale goes into the font size, so zoomed text is rendered afresh instead of
    // being stretched.
    int px = std::max(4, static_cast<int>(std::lround(fontUnits * pixelsPerUnit_ * scale)));
    Cached* t = Text(text, px, bold);
    if (!t) return;
    float x = area.x;
    // Centring also works for text wider than its area: 140 pixels in an area of 100 start 20 to
    // the left and overrun both sides equally. Values other than 1 and 2 align left.
    if (align == 1) x = area.x + (area.w - static_cast<float>(t->width)) * 0.5f;
    if (align == 2) x = area.x + area.w - static_cast<float>(t->width);
    float y = area.y + (area.h - static_cast<float>(t->height)) * 0.5f;
    if (clipToArea) PushClip(area);
    SDL_SetTextureColorMod(t->texture, ToU8(color.r), ToU8(color.g), ToU8(color.b));
    SDL_SetTextureAlphaMod(t->texture, ToU8(color.a * alpha));
    // A whole-pixel position and the texture's own size copy the glyphs one to one, so they are
    // not blurred by resampling.
    SDL_FRect dst = ToSdl(std::round(x), std::round(y), static_cast<float>(t->width),
                          static_cast<float>(t->height));
    SDL_RenderCopyF(renderer_, t->texture, nullptr, &dst);
    if (clipToArea) PopClip();
}

// Passing false for prepare is right only if Prepare has already run for this tree, as Changes
// does before DrawChanges. Otherwise the screen size, scale and composed textures would be those
// of an earlier state.
void SceneRenderer::BeginDraw(ScreenRoot& root, double timeSeconds, bool prepare) {
    // Prepare runs before the number advances, so composites are stamped one draw behind the other
    // caches. That matters little, as they are freed by age alone.
    if (prepare) Prepare(root);
    ++frame_;
    if (flipped_) flipped_->SetFrame(frame_);
    composedInLastDraw_ = 0;
    time_ = timeSeconds;
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

// Repaints one box of the screen from the clear colour up, leaving the rest of the target as it
// was. The list in culling, if given, lets DrawWidget pass by subtrees that do not reach the box.
void SceneRenderer::DrawBox(ScreenRoot& root, const PixelBox& box, const DrawList* culling) {
    PixelBox d = box.Intersect({0, 0, screenW_, screenH_});
    if (d.empty()) return;
    cullList_ = culling;
    // Each box walks the tree from its start, so the search in the list must start over as well.
    cullFrom_ = 0;
    cullBox_ = d;
    // Without blending, the fill replaces the old pixels, so nothing of the earlier picture shows
    // through translucent widgets.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, ToU8(clearColor.r), ToU8(clearColor.g), ToU8(clearColor.b),
                           255);
    // The clear ignores the clip: fill the damaged part instead, and draw inside it only.
    PixelRect r{static_cast<float>(d.x0), static_cast<float>(d.y0), static_cast<float>(d.x1 - d.x0),
                static_cast<float>(d.y1 - d.y0)};
    SDL_Rect ir{d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0};
    SDL_RenderFillRect(renderer_, &ir);
    PushClip(r);
    // The root itself is not drawn; it only places its children, which start with full alpha.
    // BaseUnder relies on the same rule.
    const Widget::Placement top = root.placement();
    for (const auto& child : root.children())
        DrawWidget(*child, 1.0f, child->PlaceIn(&top));
    cullList_ = nullptr;
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SceneRenderer::EndDraw() {
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (frame_ % 60 == 0) Evict();
    // Every few draws: a sweep walks every cache, and what it keeps is bounded all the same.
    if (frame_ % kTrimEveryDraws == 0) TrimUnused();
}

// Clears and draws everything. No clip is pushed, so DrawWidget finds clips_ empty and leaves out
// its outside test until it enters a widget that clips.
void SceneRenderer::DrawWhole(ScreenRoot& root) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, ToU8(clearColor.r), ToU8(clearColor.g), ToU8(clearColor.b),
                           255);
    SDL_RenderClear(renderer_);
    const Widget::Placement top = root.placement();
    for (const auto& child : root.children())
        DrawWidget(*child, 1.0f, child->PlaceIn(&top));
}

// A null damage draws the whole screen. Otherwise only that box is repainted, so the target must
// still hold the previous picture.
void SceneRenderer::Draw(ScreenRoot& root, double timeSeconds, const PixelBox* damage) {
    BeginDraw(root, timeSeconds);
    if (damage)
        DrawBox(root, *damage);
    else
        DrawWhole(root);
    EndDraw();
}

// Expects Changes to have run on the same tree just before, since both the prepared state and the
// culling list shown_ come from there. A null damage draws everything, while a region without
// boxes draws nothing yet still counts as a draw.
void SceneRenderer::DrawChanges(ScreenRoot& root, double timeSeconds, const DamageRegion* damage) {
    BeginDraw(root, timeSeconds, false);
    if (!damage)
        DrawWhole(root);
    else
        for (const PixelBox& box : damage->boxes())
            DrawBox(root, box, shownAny_ ? &shown_ : nullptr);
    EndDraw();
}

void SceneRenderer::Draw(ScreenRoot& root, double timeSeconds, const std::vector<PixelBox>& boxes) {
    BeginDraw(root, timeSeconds);
    // Boxes may overlap: each one starts by refilling its area, so translucent widgets are not
    // blended twice there.
    for (const PixelBox& box : boxes)
        DrawBox(root, box);
    EndDraw();
}

// Rounds outward exactly as PushClip does, so a composed texture covers the same pixels as the
// clip it is drawn under, then cuts the box to the screen.
PixelBox SceneRenderer::ClipBox(const PixelRect& c) const {
    PixelBox b{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
               static_cast<int>(std::ceil(c.x + c.w)), static_cast<int>(std::ceil(c.y + c.h))};
    return b.Intersect({0, 0, screenW_, screenH_});
}

// Takes the screen size and scale from the root, then refreshes the composed textures. It returns
// the box of what changed in them by whole rows, while exactDamage_ gathers the narrower box that
// Changes uses.
PixelBox SceneRenderer::Prepare(ScreenRoot& root) {
    screenW_ = root.screenPixels().x;
    screenH_ = root.screenPixels().y;
    pixelsPerUnit_ = root.pixelsPerUnit();
    exactDamage_ = {};
    PixelBox damage;
    const Widget::Placement top = root.placement();
    for (const auto& child : root.children())
        PrepareWalk(*child, 1.0f, nullptr, damage, child->PlaceIn(&top));
    return damage;
}

// Returns false when there is no earlier list or the two cannot be compared. The damage is then
// empty, which does not mean that nothing changed: the caller has to draw everything.
bool SceneRenderer::Changes(ScreenRoot& root, double timeSeconds, DamageRegion& damage) {
    damage = {};
    Prepare(root);
    const PixelBox composed = exactDamage_;
    DrawList list = DrawList::Collect(root, timeSeconds);
    DamageRegion changed;
    bool known = shownAny_ && DrawList::ForEachChange(
                                  shown_, list, [&changed](const PixelBox& b) { changed.Add(b); });
    if (known) {
        // The box of the composed textures is added apart from the boxes that the list comparison
        // reports.
        changed.Add(composed);
        for (const PixelBox& b : changed.boxes())
            damage.Add(DrawList::GrowForWholeOnly(list, b));
        // The clip comes last because the boxes may have been changed by the growing step before
        // it.
        damage.Clip({0, 0, screenW_, screenH_});
    }
    // The new list replaces the old even when the comparison failed, so the next call has
    // something to compare with. It must happen after the list's last use above.
    shown_ = std::move(list);
    shownAny_ = true;
    return known;
}

// Walks down to the widgets that compose their children and brings their textures up to date. If
// its visibility, alpha or clip rules drift from those of DrawWidget, a composed texture will no
// longer match what would be drawn.
void SceneRenderer::PrepareWalk(Widget& w, float parentAlpha, const PixelRect* clip,
                                PixelBox& damage, const Widget::Placement& place) {
    // The same visibility, alpha and clips as DrawWidget.
    if (!w.active() || w.destroyed()) return;
    float alpha = parentAlpha * w.groupAlpha;
    if (auto* b = AsButton(w); b && !b->interactable) alpha *= b->disabledAlpha;
    if (auto* f = AsTextField(w); f && !f->interactable) alpha *= 0.5f;
    if (alpha <= 0.0f || w.children().empty()) return;
    PixelRect inner{};
    // Points either to the caller's clip or to inner below, which lives in this call and so stays
    // valid through the recursion.
    const PixelRect* childClip = clip;
    if (w.clipChildren) {
        PixelRect c = ToPixels(place.screen);
        if (clip) {
            float x0 = std::max(c.x, clip->x), y0 = std::max(c.y, clip->y);
            float x1 = std::min(c.x + c.w, clip->x + clip->w);
            float y1 = std::min(c.y + c.h, clip->y + clip->h);
            c = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        }
        inner = c;
        childClip = &inner;
        // Composing applies only together with clipping, since the clip sets the size of the
        // texture. The walk ends here, so the widgets inside are not prepared on their own.
        if (w.composeChildren) {
            PrepareComposite(w, alpha, ClipBox(inner), damage);
            return;
        }
    }
    if (w.childCulling == Widget::ChildCulling::None) {
        // Only a widget with children can compose them: a leaf needs no placement.
        for (const auto& child : w.children())
            if (!child->children().empty() && child->active() && !child->destroyed())
                PrepareWalk(*child, alpha, childClip, damage, child->PlaceIn(&place));
        return;
    }
    w.ForEachChildIn(UnitsOf(childClip), place, [&](Widget& child, const Widget::Placement& p) {
        PrepareWalk(child, alpha, childClip, damage, p);
    });
}

// The inverse of ToPixels, with the whole screen standing in for a null clip. With a screen 1080
// high and 2 pixels per unit, the clip x 20, y 940, 200 by 100 gives (10, 20) to (110, 70).
Rect SceneRenderer::UnitsOf(const PixelRect* clip) const {
    PixelRect c =
        clip ? *clip : PixelRect{0, 0, static_cast<float>(screenW_), static_cast<float>(screenH_)};
    float k = pixelsPerUnit_;
    float h = static_cast<float>(screenH_);
    return {{c.x / k, (h - (c.y + c.h)) / k}, {(c.x + c.w) / k, (h - c.y) / k}};
}

// Lists the subtree's pictures in paint order, a parent before its children. False means that
// something in it cannot be composed; ops is then only partly filled and must not be used.
bool SceneRenderer::CollectOps(Widget& w, float parentAlpha, std::vector<ComposeOp>& ops) const {
    for (const auto& childPtr : w.children()) {
        Widget& n = *childPtr;
        if (!n.active() || n.destroyed()) continue;
        if (AsButton(n) || AsTextField(n)) return false;
        float alpha = parentAlpha * n.groupAlpha;
        // An invisible widget hides its whole subtree, so its children are not looked at and
        // cannot make the composition fail.
        if (alpha <= 0.0f) continue;
        if (n.clipChildren) return false;
        PixelRect r = ToPixels(n.screenRect());
        ComposeOp op;
        // Positions and sizes are cut to whole pixels here, so the compositor works on whole
        // pixels only.
        op.x = static_cast<int>(r.x);
        op.y = static_cast<int>(r.y);
        op.w = static_cast<int>(r.w);
        op.h = static_cast<int>(r.h);
        op.mod[0] = ToU8(n.color.r);
        op.mod[1] = ToU8(n.color.g);
        op.mod[2] = ToU8(n.color.b);
        op.mod[3] = ToU8(n.color.a * alpha);
        switch (n.kind()) {
            case WidgetKind::PictureView: {
                auto& pv = static_cast<PictureView&>(n);
                if (!pv.sprite || !pv.sprite->texture) {
                    if (n.color.a > 0) return false;  // a plain fill
                    break;
                }
                if (pv.mode != PictureView::Mode::Tiled) return false;
                const PixelTexture& tex = *pv.sprite->texture;
                float ppu = pv.sprite->pixelsPerUnit;
                // A texture 64 wide at 32 pixels per unit, with 100 units per reference unit,
                // makes tiles of 200 units; at 1.5 pixels per unit that is 300 pixels. DrawWidget
                // uses the same formula, and the two must stay equal.
                float tileX = static_cast<float>(tex.width()) / ppu * pv.unitsPerReferenceUnit;
                float tileY = static_cast<float>(tex.height()) / ppu * pv.unitsPerReferenceUnit;
                Float2 size = n.size();
                op.kind = ComposeOp::Kind::Tiled;
                op.texture = &tex;
                // The same size and limits as in Tiled, so the composed pattern matches the
                // picture that the ordinary path would stretch.
                op.patternW =
                    std::clamp(static_cast<int>(std::lround(size.x * pixelsPerUnit_)), 1, 4096);
                op.patternH =
                    std::clamp(static_cast<int>(std::lround(size.y * pixelsPerUnit_)), 1, 4096);
                op.tilePixelsX = tileX * pixelsPerUnit_;
                op.tilePixelsY = tileY * pixelsPerUnit_;
                ops.push_back(op);
                break;
            }
            case WidgetKind::TextureView: {
                auto& tv = static_cast<TextureView&>(n);
                // A view without a texture adds nothing itself, but its children are still
                // collected below.
                if (!tv.texture) break;
                op.kind = ComposeOp::Kind::FlippedTexture;
                op.texture = tv.texture.get();
                ops.push_back(op);
                break;
            }
            case WidgetKind::Panel:
                break;
            default:
                return false;
        }
        if (!CollectOps(n, alpha, ops)) return false;
    }
    return true;
}

namespace {

// What a subtree drawn before a composed one leaves under its clip: nothing, opaque fills, or
// something the compositor cannot take as its base.
enum class Under { Nothing, Fill, Other };

}  // namespace

// Works out what lies under the target inside clip: the clear colour, then the opaque fills over
// it in paint order. It returns false as soon as something else may reach the clip, because the
// compositor can start only from plain colours.
bool SceneRenderer::BaseUnder(const Widget& target, PixelBox clip,
                              std::vector<ComposeFill>& base) const {
    base.clear();
    base.push_back({clip, {ToU8(clearColor.r), ToU8(clearColor.g), ToU8(clearColor.b), 255}});
    std::vector<const Widget*> chain;
    for (const Widget* w = &target; w; w = w->parent())
        chain.push_back(w);
    std::reverse(chain.begin(), chain.end());

    std::function<bool(const Widget&, float)> drawsInto = [&](const Widget& n,
                                                              float parentAlpha) -> bool {
        if (!n.active() || n.destroyed()) return true;
        float alpha = parentAlpha * n.groupAlpha;
        if (alpha <= 0.0f) return true;
        PixelRect r = ToPixels(n.screenRect());
        // The box is widened by a pixel on each side, so a widget that only just touches the clip
        // through rounding still counts.
        PixelBox box{static_cast<int>(std::floor(r.x)) - 1, static_cast<int>(std::floor(r.y)) - 1,
                     static_cast<int>(std::ceil(r.x + r.w)) + 1,
                     static_cast<int>(std::ceil(r.y + r.h)) + 1};
        // Text can run beyond its label's rectangle, so a label is taken to span the full screen
        // width and 200 pixels above and below.
        if (n.kind() == WidgetKind::Label) box = {0, box.y0 - 200, screenW_, box.y1 + 200};
        bool touches = !box.Intersect(clip).empty();
        if (n.kind() == WidgetKind::PictureView) {
            auto& pv = static_cast<const PictureView&>(n);
            if (!pv.sprite && n.color.a > 0 && touches) {
                // An opaque fill covers its whole pixels, as SDL truncates its rectangle.
                if (ToU8(n.color.a * alpha) != 255) return false;
                int x = static_cast<int>(r.x), y = static_cast<int>(r.y);
                // A fill thinner than a pixel still counts as one: a width of 0.4 is cut to 0 and
                // raised to 1.
                int fw = std::max(static_cast<int>(r.w), 1),
                    fh = std::max(static_cast<int>(r.h), 1);
                PixelBox fill = PixelBox{x, y, x + fw, y + fh}.Intersect(clip);
                if (!fill.empty())
                    base.push_back(
                        {fill, {ToU8(n.color.r), ToU8(n.color.g), ToU8(n.color.b), 255}});
            } else if (pv.sprite && touches) {
                return false;
            }
        } else if (n.kind() != WidgetKind::Panel && touches) {
            return false;
        }
        for (const auto& c : n.children())
            if (!drawsInto(*c, alpha)) return false;
        return true;
    };

    float alpha = 1.0f;
    // Goes from the topmost ancestor down to the target's parent and checks at each level what was
    // drawn before the branch that leads to the target.
    for (size_t level = 0; level + 1 < chain.size(); ++level) {
        const Widget* parent = chain[level];
        const Widget* next = chain[level + 1];
        // The top of the chain is exempt, since drawing starts with the root's children and
        // applies neither its picture nor its alpha.
        if (level > 0) {
            // The ancestor's own picture lies under everything of it.
            if (parent->kind() != WidgetKind::Panel) return false;
            alpha *= parent->groupAlpha;
        }
        for (const auto& sibling : parent->children()) {
            // Later siblings are painted over the target, so they do not belong to its base.
            if (sibling.get() == next) break;
            if (!drawsInto(*sibling, alpha)) return false;
        }
    }
    return true;
}

// Keeps one composed texture per widget and redoes only what changed since the last call. When
// composing is not possible, c.exact stays false, DrawWidget draws the children one by one, and
// only damage is reported.
void SceneRenderer::PrepareComposite(Widget& w, float alpha, PixelBox clip, PixelBox& damage) {
    Composite& c = composites_[&w];
    c.lastUsed = frame_;
    std::vector<ComposeOp> ops;
    std::vector<ComposeFill> base;
    // The checks run in this order because each needs the one before: an empty clip has nothing to
    // compose, and Supports needs the complete list of ops.
    bool exact = !clip.empty() && CollectOps(w, alpha, ops) && CanvasCompositor::Supports(ops) &&
                 BaseUnder(w, clip, base);

    // Everything that decides the picture except the textures' contents.
    uint64_t layout = 1469598103934665603ull;
    // Folds bytes into the hash one at a time, so their order counts: the same fills or pictures
    // in another paint order give a different layout.
    auto mix = [&layout](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            layout ^= b[i];
            layout *= 1099511628211ull;
        }
    };
    mix(&exact, sizeof exact);
    mix(&clip, sizeof clip);
    if (exact) {
        for (const ComposeFill& f : base) {
            mix(&f.box, sizeof f.box);
            mix(f.rgba, 4);
        }
        for (const ComposeOp& op : ops) {
            mix(&op.kind, sizeof op.kind);
            uint64_t id = op.texture->id();
            Int2 size = op.texture->size();
            mix(&id, sizeof id);
            mix(&size, sizeof size);
            // Reads four values from x onward, then two from patternW and two from tilePixelsX.
            // The members x, y, w, h and each pair must therefore stay side by side in ComposeOp,
            // with one type per group.
            mix(&op.x, sizeof op.x * 4);
            mix(&op.patternW, sizeof op.patternW * 2);
            mix(&op.tilePixelsX, sizeof op.tilePixelsX * 2);
            mix(op.mod, 4);
        }
    }

    bool full = layout != c.layout || !c.texture || c.exact != exact;
    // What changed: the texels' own columns, and (what Prepare reports) their whole rows.
    PixelBox changed, rows;
    // Without a full rebuild the layout is the same as last time, so c.seen has one entry for each
    // op at the same index. It must be read before it is refilled below.
    if (!full && exact) {
        for (size_t i = 0; i < ops.size(); ++i) {
            uint64_t seen = c.seen[i].second;
            if (ops[i].texture->appliedVersion() == seen) continue;
            PixelTexture::Area area = ops[i].texture->AreaChangedSince(seen);
            if (area.empty()) continue;
            // Texels are mapped to the screen twice: AreaOnScreen gives the part to compose again,
            // RowsOnScreen the rows to report.
            changed = changed.Union(CanvasCompositor::AreaOnScreen(ops[i], area));
            rows = rows.Union(CanvasCompositor::RowsOnScreen(ops[i], area.y0, area.y1));
        }
        changed = changed.Intersect(clip);
        rows = rows.Intersect(clip);
    }
    c.layout = layout;
    c.exact = exact;
    c.clip = clip;
    c.seen.clear();
    for (const ComposeOp& op : ops)
        c.seen.emplace_back(op.texture, op.texture->appliedVersion());
    if (!exact) {
        // Drawn widget by widget: any change of its textures changes all of it.
        uint64_t contents = 0;
        w.ForEach([&contents](Widget& n) {
            const PixelTexture* t = nullptr;
            if (n.kind() == WidgetKind::TextureView) t = static_cast<TextureView&>(n).texture.get();
            if (auto* pv = dynamic_cast<PictureView*>(&n); pv && pv->sprite)
                t = pv->sprite->texture.get();
            if (t) contents = contents * 1099511628211ull + t->id() * 31 + t->appliedVersion();
        });
        if (full || contents != c.contents) {
            damage = damage.Union(clip);
            exactDamage_ = exactDamage_.Union(clip);
        }
        c.contents = contents;
        return;
    }
    c.base = std::move(base);
    c.ops = std::move(ops);
    int cw = clip.x1 - clip.x0, ch = clip.y1 - clip.y0;
    if (full) {
        if (c.texture) {
            int tw = 0, th = 0;
            SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th);
            // A texture of the right size is kept even in a full rebuild, as all its pixels are
            // written again anyway.
            if (tw != cw || th != ch) {
                SDL_DestroyTexture(c.texture);
                c.texture = nullptr;
            }
        }
        if (!c.texture) {
            c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                          SDL_TEXTUREACCESS_STREAMING, cw, ch);
            if (!c.texture) {
                // Clearing exact makes DrawWidget fall back to the separate widgets for this draw.
                // The next call sees that the flag differs and tries a full rebuild again.
                c.exact = false;
                damage = damage.Union(clip);
                exactDamage_ = exactDamage_.Union(clip);
                return;
            }
            // The composed pixels already contain the background, so they replace what is on the
            // target instead of blending with it.
            SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeNearest);
        }
        changed = rows = clip;
    }
    if (changed.empty()) return;
    // The texture's corner is the clip's corner, so the box is shifted by it. With a clip starting
    // at (100, 50), a change from (120, 60) to (140, 70) locks x 20, y 10, 20 by 10.
    SDL_Rect rect{changed.x0 - clip.x0, changed.y0 - clip.y0, changed.x1 - changed.x0,
                  changed.y1 - changed.y0};
    void* pixels = nullptr;
    int pitch = 0;
    // A lock is for writing only and does not promise the old texels, so Compose has to fill the
    // whole locked part. Rows must be stepped by the returned pitch, which may be more than four
    // bytes a pixel.
    if (SDL_LockTexture(c.texture, &rect, &pixels, &pitch) != 0) {
        c.exact = false;
        damage = damage.Union(clip);
        exactDamage_ = exactDamage_.Union(clip);
        return;
    }
    CanvasCompositor::Compose(c.ops, c.base, clip, screenW_, screenH_, changed,
                              static_cast<uint8_t*>(pixels), static_cast<size_t>(pitch));
    SDL_UnlockTexture(c.texture);
    damage = damage.Union(rows);
    exactDamage_ = exactDamage_.Union(changed);
}

// Draws a texture over r, cutting very large magnifications down to the texels in view. A null
// flipped means that the rows are already top first, as Tiled makes them.
void SceneRenderer::CopyStretched(SDL_Texture* t, const PixelTexture* flipped, int tw, int th,
                                  const PixelRect& r) {
    // Up to four screens each way SDL stretches it as it always has.
    const bool huge =
        r.w > 4.0f * static_cast<float>(screenW_) || r.h > 4.0f * static_cast<float>(screenH_);
    if (!huge || tw <= 0 || th <= 0) {
        SDL_FRect dst = ToSdl(r.x, r.y, r.w, r.h);
        if (flipped)
            CopyFlipped(t, *flipped, nullptr, dst);
        else
            SDL_RenderCopyF(renderer_, t, nullptr, &dst);
        return;
    }
    PixelRect c{0, 0, static_cast<float>(screenW_), static_cast<float>(screenH_)};
    if (!clips_.empty()) c = clips_.back();
    // The texels under the clip, whole, and where they lie: columns from the left, rows from
    // the top as they are shown.
    const double kx = static_cast<double>(r.w) / tw, ky = static_cast<double>(r.h) / th;
    // A texture 256 wide drawn 25600 wide from x = -10000 has texels of 100 pixels. On a screen
    // 1920 wide the columns run from 100 to 120, which are drawn from x = 0 over 2000 pixels.
    int u0 = std::clamp(static_cast<int>(std::floor((c.x - r.x) / kx)), 0, tw);
    int u1 = std::clamp(static_cast<int>(std::ceil((c.x + c.w - r.x) / kx)), 0, tw);
    int v0 = std::clamp(static_cast<int>(std::floor((c.y - r.y) / ky)), 0, th);
    int v1 = std::clamp(static_cast<int>(std::ceil((c.y + c.h - r.y) / ky)), 0, th);
    if (u1 <= u0 || v1 <= v0) return;
    // A flipped texture shows its last rows at the top.
    SDL_Rect src{u0, flipped ? th - v1 : v0, u1 - u0, v1 - v0};
    // The target is worked out from whole texels, so the magnification stays the same as for the
    // full picture. It may stick out of the view by part of a texel, which the clip or the screen
    // edge cuts off.
    SDL_FRect dst = ToSdl(static_cast<float>(r.x + u0 * kx), static_cast<float>(r.y + v0 * ky),
                          static_cast<float>((u1 - u0) * kx), static_cast<float>((v1 - v0) * ky));
    if (flipped)
        CopyFlipped(t, *flipped, &src, dst);
    else
        SDL_RenderCopyF(renderer_, t, &src, &dst);
}

// Paints a widget's own picture first, then a text field's contents, then its children, so that
// children lie on top. Alpha multiplies down the tree: 0.5 inside 0.5 gives 0.25.
void SceneRenderer::DrawWidget(Widget& w, float parentAlpha, const Widget::Placement& place) {
    if (!w.active() || w.destroyed()) return;
    float alpha = parentAlpha * w.groupAlpha;
    if (auto* b = AsButton(w); b && !b->interactable) alpha *= b->disabledAlpha;
    if (auto* f = AsTextField(w); f && !f->interactable) alpha *= 0.5f;
    if (alpha <= 0.0f) return;

    if (cullList_) {
        // The widgets drawn here are, in order, among those the list holds; one it does not
        // hold means the tree is not the list's, and nothing more is passed by.
        size_t at = cullList_->Find(&w, cullFrom_);
        if (at == cullList_->entries().size()) {
            cullList_ = nullptr;
        } else {
            const DrawList::Entry& e = cullList_->entries()[at];
            cullFrom_ = at + 1;
            // When nothing in the subtree reaches the box, the search position jumps past all its
            // entries, because none of those widgets will be visited. Otherwise it moves on by
            // one.
            if (e.subtreeReach.Intersect(cullBox_).empty()) {
                cullFrom_ = e.subtreeEnd;
                return;
            }
        }
    }

    const Rect units = place.screen;
    PixelRect r = ToPixels(units);
    float scale = place.world.scale.y;

    // Nothing of a picture wholly outside the clip would reach the target; its children may.
    bool outside = false;
    // Labels are left out because their text may run beyond the rectangle. The margin of one pixel
    // in the test allows for rounding at the edges.
    if (!clips_.empty() && w.kind() != WidgetKind::Label) {
        const PixelRect& c = clips_.back();
        outside = r.x > c.x + c.w + 1 || r.y > c.y + c.h + 1 || r.x + r.w < c.x - 1 ||
                  r.y + r.h < c.y - 1;
    }

    // A picture outside the clip is treated as a Panel, which draws nothing itself, while the
    // children are still handled below.
    switch (outside ? WidgetKind::Panel : w.kind()) {
        case WidgetKind::PictureView:
        case WidgetKind::Button:
        case WidgetKind::TextField:
        case WidgetKind::ScrollView: {
            // All four kinds are drawn as a PictureView, so their classes must derive from it.
            auto& pv = static_cast<PictureView&>(w);
            Rgba tint = w.color;
            if (auto* b = AsButton(w); b && b->pressed)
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
                // Replaces tw and th with the size of the built pattern, because the texture
                // returned is no longer the size of tex.
                t = Tiled(w, tex, tileX, tileY, tw, th);
            } else {
                t = Upload(tex);
            }
            if (!t) break;
            // The cached texture is shared by every widget that shows the same picture, and SDL
            // keeps these modulations on it. They must be set before each use, or the tint of the
            // last user would carry over.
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
                // A picture from 10.3 to 110.3 with corners of 8 gets the edges 10, 18, 102 and
                // 110. Neighbouring pieces share an edge, and only the middle one takes up a
                // change in width.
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
                        // Pieces vanish when the corners use up the whole width or height, or when
                        // the texture has no texels left for them.
                        if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) continue;
                        CopyFlipped(t, tex, &src, dst);
                    }
            } else {
                const bool tiled = pv.mode == PictureView::Mode::Tiled;
                CopyStretched(t, tiled ? nullptr : &tex, tw, th, r);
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
            CopyStretched(t, tv.texture.get(), tv.texture->width(), tv.texture->height(), r);
            break;
        }
        case WidgetKind::Label: {
            auto& l = static_cast<Label&>(w);
            // The text is not clipped to the label's rectangle, which is why the outside test and
            // BaseUnder treat labels apart.
            DrawText(l.text, r, l.fontSize, scale, l.bold, static_cast<int>(l.align), w.color,
                     alpha, false);
            break;
        }
        case WidgetKind::Panel:
            break;
    }

    if (auto* f = AsTextField(w); f && !outside) {
        float pad = 14 * pixelsPerUnit_ * scale;
        PixelRect inner{r.x + pad, r.y, std::max(0.0f, r.w - 2 * pad), r.h};
        bool empty = f->text().empty();
        const std::string& shown = empty ? f->placeholder : f->text();
        // Must stay the same formula as in DrawText, so that the width measured here belongs to
        // the texture drawn there and both calls share one cache entry.
        int px = std::max(4, static_cast<int>(std::lround(f->fontSize * pixelsPerUnit_ * scale)));
        float textW = 0;
        if (!shown.empty())
            if (Cached* t = Text(shown, px, false)) textW = static_cast<float>(t->width);
        // Long text scrolls so that its end, where the caret sits, stays in view.
        PixelRect area = inner;
        // With an inner area starting at 14 and 200 wide, text of 260 starts at -46 and ends at
        // 214, the right edge. The inner clip hides the part that sticks out on the left.
        if (textW > inner.w) area.x = inner.x + inner.w - textW, area.w = textW;
        PushClip(inner);
        DrawText(shown, area, f->fontSize, scale, false, 0,
                 empty ? f->placeholderColor : f->textColor, alpha, false);
        // The caret shows for the first 0.6 of each second, so a blinking caret needs a redraw
        // even when no widget changes.
        if (f->focused() && std::fmod(time_, 1.0) < 0.6) {
            // In an empty field the caret stands at the start, not behind the placeholder.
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
    auto composite = w.composeChildren ? composites_.find(&w) : composites_.end();
    // The composed texture is used only if Prepare could build it exactly; otherwise the children
    // are drawn below. It goes to the very box it was composed for, pixel for pixel.
    if (composite != composites_.end() && composite->second.exact && composite->second.texture) {
        const Composite& c = composite->second;
        SDL_Rect dst{c.clip.x0, c.clip.y0, c.clip.x1 - c.clip.x0, c.clip.y1 - c.clip.y0};
        SDL_RenderCopy(renderer_, c.texture, nullptr, &dst);
        ++composedInLastDraw_;
    } else {
        // The children are asked for by the clip in force, converted to units, or by the whole
        // screen when there is none.
        w.ForEachChildIn(
            UnitsOf(clips_.empty() ? nullptr : &clips_.back()), place,
            [&](Widget& child, const Widget::Placement& p) { DrawWidget(child, alpha, p); });
    }
    if (w.clipChildren) PopClip();
}

namespace {

// Adds up four bytes a texel for the entries whose last use was not the given draw. Negative sizes
// count as zero, since the cast to size_t would turn them into huge numbers.
template <typename Cache>
size_t CacheBytes(const Cache& cache, uint64_t notUsedIn) {
    size_t total = 0;
    for (const auto& [key, c] : cache)
        if (c.lastUsed != notUsedIn)
            total += static_cast<size_t>(std::max(c.width, 0)) *
                     static_cast<size_t>(std::max(c.height, 0)) * 4;
    return total;
}

}  // namespace

// Composed textures are not part of this sum.
size_t SceneRenderer::cachedBytes() const {
    // No draw has number 0 past the first: every entry counts.
    const uint64_t none = ~uint64_t{0};
    return CacheBytes(textures_, none) + CacheBytes(tiles_, none) + CacheBytes(texts_, none) +
           (flipped_ ? flipped_->bytes() : 0);
}

size_t SceneRenderer::unusedCachedBytes() const {
    return CacheBytes(textures_, frame_) + CacheBytes(tiles_, frame_) + CacheBytes(texts_, frame_) +
           (flipped_ ? flipped_->bytesNotUsedSince(frame_) : 0);
}

// Brings the memory of entries not used in this draw down to kUnusedBytes, the longest unused
// first. Entries used in this draw are not touched, however large they are together.
void SceneRenderer::TrimUnused() {
    auto bytes = [](const Cached& c) {
        return static_cast<size_t>(std::max(c.width, 0)) *
               static_cast<size_t>(std::max(c.height, 0)) * 4;
    };
    size_t unused =
        CacheBytes(textures_, frame_) + CacheBytes(tiles_, frame_) + CacheBytes(texts_, frame_);
    size_t pieces = flipped_ ? flipped_->bytesNotUsedSince(frame_) : 0;
    if (unused + pieces <= kUnusedBytes) return;
    // Flipped pieces go first: each is made again from its texture at the cost of one copy.
    if (flipped_) {
        // The pieces may keep what the other caches leave of the limit: with a limit of 100 and 70
        // unused elsewhere they keep 30, and at 100 or more they keep nothing.
        flipped_->Trim(frame_, unused >= kUnusedBytes ? 0 : kUnusedBytes - unused);
        pieces = flipped_->bytesNotUsedSince(frame_);
    }
    // Measured again after the trim, since the pieces still held reduce what the other caches may
    // keep.
    const size_t keep = kUnusedBytes - std::min(pieces, kUnusedBytes);
    if (unused <= keep) return;
    struct Victim {
        uint64_t lastUsed;
        size_t bytes;
        // Erases the entry through a stored iterator. All are gathered before the first is
        // dropped, so the caches must be containers whose erase leaves other iterators valid.
        std::function<void()> drop;
    };
    std::vector<Victim> victims;
    auto gather = [&](auto& cache) {
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->second.lastUsed != frame_)
                victims.push_back({it->second.lastUsed, bytes(it->second), [&cache, it] {
                                       SDL_DestroyTexture(it->second.texture);
                                       cache.erase(it);
                                   }});
    };
    gather(textures_);
    gather(tiles_);
    gather(texts_);
    std::sort(victims.begin(), victims.end(),
              [](const Victim& a, const Victim& b) { return a.lastUsed < b.lastUsed; });
    // Stops as soon as the rest fits, so the most recently used of the unused entries stay.
    for (const Victim& v : victims) {
        if (unused <= keep) break;
        v.drop();
        unused -= v.bytes;
    }
}

// Frees what has gone unused for more than kEvictAfterFrames draws, whatever its size. Fonts are
// not included and stay open.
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
    if (flipped_) flipped_->Evict(kEvictAfterFrames);
    // Composites have a loop of their own because their texture may be null, when the subtree
    // could not be composed. Entries of widgets that no longer compose, or no longer exist, are
    // removed here.
    for (auto it = composites_.begin(); it != composites_.end();) {
        if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = composites_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace bw
