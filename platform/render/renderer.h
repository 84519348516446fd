#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/canvas_compositor.h"
#include "platform/render/draw_list.h"
#include "platform/result.h"
#include "platform/types.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace bw {

class PixelTexture;
class ScreenRoot;
class Widget;
struct Rect;

// Draws the widget tree through an SDL renderer: the window's, or a software renderer on a
// surface for screenshots, so both show the same pixels. Keeps GPU copies of pixel textures,
// tiled pictures and rendered text, and drops those not drawn for a while, and at once the least
// recently drawn of them beyond kUnusedBytes: pictures that are not on screen (a strip's
// thumbnails scrolled away, the texts of a counter) must not cost a copy each.
class SceneRenderer {
public:
    static constexpr size_t kUnusedBytes = size_t{4} << 20;

    explicit SceneRenderer(SDL_Renderer* renderer);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws into the renderer's current target, which is the screen's size: the whole screen,
    // or only the pixels of `damage`, leaving the rest as the last draw left it.
    void Draw(ScreenRoot& root, double timeSeconds, const PixelBox* damage = nullptr);
    // Only the pixels of each box, one after another; the rest stays as the last draw left it.
    void Draw(ScreenRoot& root, double timeSeconds, const std::vector<PixelBox>& boxes);

    // Brings the composed pictures (widgets with composeChildren) up to date and returns the
    // screen pixels that changed in them since the last call. Draw calls it too.
    PixelBox Prepare(ScreenRoot& root);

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

    void BeginDraw(ScreenRoot& root, double timeSeconds);
    void DrawBox(ScreenRoot& root, const PixelBox& box);
    void EndDraw();
    void DrawWidget(Widget& w, float alpha);
    void PrepareWalk(Widget& w, float alpha, const PixelRect* clip, PixelBox& damage);
    void PrepareComposite(Widget& w, float alpha, PixelBox clip, PixelBox& damage);
    bool CollectOps(Widget& w, float alpha, std::vector<ComposeOp>& ops) const;
    bool BaseUnder(const Widget& w, PixelBox clip, std::vector<ComposeFill>& base) const;
    PixelBox ClipBox(const PixelRect& r) const;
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
    void CopyStretched(SDL_Texture* t, int tw, int th, const PixelRect& dst, bool flip);
    void PushClip(const PixelRect& r);
    void PopClip();
    void Evict();
    void TrimUnused();

    SDL_Renderer* renderer_;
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
    bool fontWarned_ = false;
    int composedInLastDraw_ = 0;
};

}  // namespace bw
