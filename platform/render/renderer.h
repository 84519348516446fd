#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/canvas_compositor.h"
#include "platform/render/damage_region.h"
#include "platform/render/draw_list.h"
#include "platform/result.h"
#include "platform/types.h"
#include "platform/widget.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_FRect;
typedef struct _TTF_Font TTF_Font;

namespace bw {

class FlippedPieces;
class PixelTexture;
class ScreenRoot;

// Draws the widget tree through an SDL renderer: the window's, or a software renderer on a
// surface for screenshots, so both show the same pixels. Keeps GPU copies of pixel textures,
// tiled pictures and rendered text, and drops those not drawn for a while, and (every few
// draws) the least recently drawn of them beyond kUnusedBytes: pictures that are not on screen
// (a strip's thumbnails scrolled away, the texts of a counter) must not cost a copy each.
class SceneRenderer {
public:
    static constexpr size_t kUnusedBytes = size_t{4} << 20;
    static constexpr uint64_t kTrimEveryDraws = 8;

    explicit SceneRenderer(SDL_Renderer* renderer);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws into the renderer's current target, which is the screen's size: the whole screen,
    // or only the pixels of `damage`, leaving the rest as the last draw left it.
    void Draw(ScreenRoot& root, double timeSeconds, const PixelBox* damage = nullptr);
    // Only the pixels of each box, one after another; the rest stays as the last draw left it.
    void Draw(ScreenRoot& root, double timeSeconds, const std::vector<PixelBox>& boxes);
    // Draws right after Changes, with nothing changed between them: what Changes found (the
    // whole screen without `damage`), without bringing the composed pictures up to date again.
    void DrawChanges(ScreenRoot& root, double timeSeconds, const DamageRegion* damage);

    // Brings the composed pictures (widgets with composeChildren) up to date and returns the
    // screen pixels that changed in them since the last call, as whole rows of their textures
    // (Changes goes by the changed texels themselves). Draw calls it too.
    PixelBox Prepare(ScreenRoot& root);

    // What a window must draw again to show the tree at `timeSeconds`, against what it showed
    // at the last call: the composed pictures where their textures changed and every widget
    // drawn differently, as a few rectangles (empty when nothing changed). False when the whole
    // screen must be drawn: the first call, or a screen of another size.
    bool Changes(ScreenRoot& root, double timeSeconds, DamageRegion& damage);
    // When the screen changes by itself (a caret's blink) after the last Changes, or infinity.
    double nextTimedChange() const { return shown_.nextTimedChange(); }

    Rgba clearColor{0.08f, 0.08f, 0.1f, 1};

    // How many subtrees the last Draw showed as composed pictures.
    int composedInLastDraw() const { return composedInLastDraw_; }
    // Bytes of the cached copies of pixel textures, tiled pictures and texts, and of those
    // among them the last Draw did not use.
    size_t cachedBytes() const;
    size_t unusedCachedBytes() const;

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        uint64_t lastUsed = 0;
        int width = 0, height = 0;
    };
    struct PixelRect {
        float x, y, w, h;  // SDL space: from the top-left corner
    };
    // A composed subtree: its picture, and what it was last composed from.
    struct Composite {
        SDL_Texture* texture = nullptr;
        PixelBox clip;
        bool exact = false;     // false: its children are drawn one by one
        uint64_t layout = 0;    // everything but the textures' contents
        uint64_t contents = 0;  // the textures' versions, when drawn widget by widget
        std::vector<std::pair<const PixelTexture*, uint64_t>> seen;  // texture, version composed
        std::vector<ComposeOp> ops;
        std::vector<ComposeFill> base;
        uint64_t lastUsed = 0;
    };

    void BeginDraw(ScreenRoot& root, double timeSeconds, bool prepare = true);
    void DrawWhole(ScreenRoot& root);
    // With `culling`, the draw list of the tree as it stands: subtrees it shows to miss the box
    // are passed by.
    void DrawBox(ScreenRoot& root, const PixelBox& box, const DrawList* culling = nullptr);
    void EndDraw();
    void DrawWidget(Widget& w, float alpha, const Widget::Placement& place);
    // A texture drawn upside down (pixel textures keep their bottom row first).
    void CopyFlipped(SDL_Texture* t, const PixelTexture& tex, const SDL_Rect* src,
                     const SDL_FRect& dst);
    void PrepareWalk(Widget& w, float alpha, const PixelRect* clip, PixelBox& damage,
                     const Widget::Placement& place);
    void PrepareComposite(Widget& w, float alpha, PixelBox clip, PixelBox& damage);
    bool CollectOps(Widget& w, float alpha, std::vector<ComposeOp>& ops) const;
    bool BaseUnder(const Widget& w, PixelBox clip, std::vector<ComposeFill>& base) const;
    PixelBox ClipBox(const PixelRect& r) const;
    // A clip in screen layout units, for culled children; the whole screen without one.
    Rect UnitsOf(const PixelRect* clip) const;
    PixelRect ToPixels(const Rect& unitsRect) const;
    SDL_Texture* Upload(const PixelTexture& tex);
    SDL_Texture* Tiled(const Widget& w, const PixelTexture& tex, float tileUnitsX, float tileUnitsY,
                       int& outW, int& outH);
    Cached* Text(const std::string& text, int pixelSize, bool bold);
    TTF_Font* Font(int pixelSize, bool bold);
    void DrawText(const std::string& text, const PixelRect& area, float fontUnits, float scale,
                  bool bold, int align, Rgba color, float alpha, bool clipToArea);
    void FillRect(const PixelRect& r, Rgba color, float alpha);
    // Copies a whole texture stretched over `dst`; one much larger than the screen (a canvas
    // zoomed far in) only over the texels that reach the clip, so that SDL's temporary surfaces
    // stay within a few screens whatever the zoom.
    // `flipped` is the texture's source when it is drawn upside down, as pixel textures are.
    void CopyStretched(SDL_Texture* t, const PixelTexture* flipped, int tw, int th,
                       const PixelRect& dst);
    void PushClip(const PixelRect& r);
    void PopClip();
    void Evict();
    void TrimUnused();

    SDL_Renderer* renderer_;
    std::unique_ptr<FlippedPieces> flipped_;  // with SDL's software renderer
    int screenW_ = 0, screenH_ = 0;
    float pixelsPerUnit_ = 1;
    double time_ = 0;
    uint64_t frame_ = 0;
    std::map<uint64_t, Cached> textures_;
    std::map<std::tuple<uint64_t, uint64_t, int, int, int, int>, Cached> tiles_;
    std::map<std::tuple<std::string, int, bool>, Cached> texts_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::vector<PixelRect> clips_;
    std::map<const Widget*, Composite> composites_;
    DrawList shown_;        // what the last Changes found on the screen
    PixelBox exactDamage_;  // what the last Prepare recomposed, texel by texel
    bool shownAny_ = false;
    // While a box is drawn with a draw list: the list, the next entry to look at and the box.
    const DrawList* cullList_ = nullptr;
    size_t cullFrom_ = 0;
    PixelBox cullBox_;
    bool fontWarned_ = false;
    int composedInLastDraw_ = 0;
};

}  // namespace bw
