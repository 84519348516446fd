#include "platform/render/canvas_compositor.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/pixel_texture.h"
#include "platform/render/damage_region.h"
#include "platform/render/renderer.h"
#include "platform/widgets.h"

namespace bw {
namespace {

// A software target like the screenshots' and the window's software renderer.
class Target {
public:
    explicit Target(Int2 size) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        scene_ = std::make_unique<SceneRenderer>(renderer_);
    }
    ~Target() {
        scene_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    SceneRenderer& scene() { return *scene_; }
    std::vector<uint8_t> Pixels() {
        SDL_RenderPresent(renderer_);
        const auto* p = static_cast<const uint8_t*>(surface_->pixels);
        return std::vector<uint8_t>(p, p + static_cast<size_t>(surface_->pitch) * surface_->h);
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
};

TexturePtr RandomTexture(Int2 size, uint32_t seed, bool translucent) {
    auto t = MakeTexture(size.x, size.y);
    std::mt19937 rng(seed);
    std::vector<Rgba> px(static_cast<size_t>(size.x) * size.y);
    for (Rgba& c : px) {
        int kind = static_cast<int>(rng() % 4);
        float a = kind == 0 ? 0.0f
                            : (kind == 1 && translucent ? static_cast<float>(rng() % 255) / 255.0f
                                                        : 1.0f);
        c = {static_cast<float>(rng() % 256) / 255.0f, static_cast<float>(rng() % 256) / 255.0f,
             static_cast<float>(rng() % 256) / 255.0f, a};
    }
    t->SetPixels(px);
    t->Apply();
    return t;
}

// The editor's canvas as the scene builds it: a band, and over it a clipped area holding the
// tiled checkerboard with the onion skin, a layer, the preview and the tiled grid under it.
struct Canvas {
    Widget* area = nullptr;
    PictureView* back = nullptr;
    TextureView* onion = nullptr;
    TextureView* layer = nullptr;
    TextureView* preview = nullptr;
    TexturePtr layerTex;
};

struct Case {
    std::string name;
    Int2 screen;
    Int2 frame;
    float zoom;
    Float2 pan;
    Rgba layerTint;
};

Canvas BuildCanvas(ScreenRoot& root, const Case& c, bool compose) {
    Canvas cv;
    auto* band = root.Add<PictureView>("band");
    band->SetAnchor({0, 0}, {0, 0});
    band->anchoredPosition = {0, 100};
    band->sizeDelta = {720, 720};
    band->color = {0.055f, 0.058f, 0.07f, 1};
    cv.area = root.Add<Widget>("area");
    cv.area->SetAnchor({0, 0}, {0.5f, 0.5f});
    cv.area->anchoredPosition = {360, 460};
    cv.area->sizeDelta = {720, 720};
    cv.area->clipChildren = true;
    cv.area->composeChildren = compose;

    int side = std::max(c.frame.x, c.frame.y);
    Float2 display{720.0f * static_cast<float>(c.frame.x) / static_cast<float>(side),
                   720.0f * static_cast<float>(c.frame.y) / static_cast<float>(side)};
    auto checker = MakeTexture(2, 2);
    checker->SetPixel(0, 0, {0.25f, 0.25f, 0.25f, 1});
    checker->SetPixel(1, 1, {0.25f, 0.25f, 0.25f, 1});
    checker->SetPixel(0, 1, {0.2f, 0.2f, 0.2f, 1});
    checker->SetPixel(1, 0, {0.2f, 0.2f, 0.2f, 1});
    checker->Apply();
    cv.back = cv.area->Add<PictureView>("back");
    cv.back->SetAnchor({0.5f, 0.5f});
    cv.back->sizeDelta = display;
    cv.back->sprite = MakeSprite(checker, static_cast<float>(side) * 0.125f);
    cv.back->mode = PictureView::Mode::Tiled;
    cv.back->unitsPerReferenceUnit = 45;
    cv.back->localScale = {c.zoom, c.zoom};
    cv.back->anchoredPosition = c.pan;

    auto view = [&](const std::string& name, TexturePtr t, Rgba tint) {
        auto* v = cv.back->Add<TextureView>(name);
        v->SetAnchor({0.5f, 0.5f});
        v->sizeDelta = display;
        v->texture = std::move(t);
        v->color = tint;
        return v;
    };
    cv.onion = view("onion", RandomTexture(c.frame, 1, true), {1, 1, 1, 0.35f});
    cv.layerTex = RandomTexture(c.frame, 2, true);
    cv.layer = view("layer", cv.layerTex, c.layerTint);
    cv.preview = view("preview", RandomTexture(c.frame, 3, false), {1, 1, 1, 1});

    int n = 32;
    auto grid = MakeTexture(n, n);
    for (int i = 0; i < n; ++i) {
        grid->SetPixel(0, i, kBlack);
        grid->SetPixel(n - 1, i, kBlack);
        grid->SetPixel(i, 0, kBlack);
        grid->SetPixel(i, n - 1, kBlack);
    }
    grid->Apply();
    auto* g = cv.back->Add<PictureView>("grid");
    g->SetAnchor({0.5f, 0.5f});
    g->sizeDelta = display;
    g->sprite = MakeSprite(grid, static_cast<float>(n) * 0.0625f * static_cast<float>(side));
    g->mode = PictureView::Mode::Tiled;
    g->unitsPerReferenceUnit = 45;
    g->color = {1, 1, 1, 0.6f};
    return cv;
}

class ComposedCanvas : public testing::TestWithParam<Case> {};

// The composed picture is, pixel for pixel, what drawing the canvas widget by widget through
// SDL's software renderer gives: at rest, zoomed into the clip, zoomed past the screen's edges,
// with odd frame sizes and tints.
TEST_P(ComposedCanvas, MatchesDrawingEachPicture) {
    const Case& c = GetParam();
    std::vector<uint8_t> pictures[2];
    for (int compose = 0; compose < 2; ++compose) {
        Engine engine({c.screen, 60, false});
        BuildCanvas(engine.root(), c, compose == 1);
        Target target(c.screen);
        target.scene().Draw(engine.root(), 0);
        EXPECT_EQ(target.scene().composedInLastDraw(), compose) << "the compositor took it";
        pictures[compose] = target.Pixels();
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    size_t differing = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i)
        differing += pictures[0][i] != pictures[1][i];
    EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComposedCanvas,
    testing::Values(
        Case{"PhoneAtRest", {1080, 2400}, {16, 16}, 1, {0, 0}, {1, 1, 1, 1}},
        Case{"TabletAtRest", {1536, 2048}, {16, 16}, 1, {0, 0}, {1, 1, 1, 1}},
        Case{"WideFrame", {1080, 2400}, {7, 3}, 1, {0, 0}, {1, 1, 1, 1}},
        Case{"ZoomedPastTheClip", {1080, 2400}, {16, 16}, 1.37f, {13, -7}, {1, 1, 1, 1}},
        Case{"ZoomedOut", {1080, 2400}, {16, 16}, 0.77f, {3.5f, -2}, {1, 1, 1, 1}},
        Case{"ZoomedPastTheScreen", {1536, 2048}, {256, 256}, 3.3f, {-41.5f, 17.25f}, {1, 1, 1, 1}},
        Case{"TintedLayer", {720, 1280}, {10, 16}, 2.1f, {5, 5}, {0.9f, 0.5f, 1, 0.8f}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// After an edit, composing only the rows that changed and drawing only the damaged part gives
// the picture a full draw gives, and the damage stays near the edited pixel.
TEST(ComposedCanvas, AnEditRedrawsOnlyItsRowsAndMatchesAFullDraw) {
    Case c{"Edit", {1080, 2400}, {16, 16}, 1, {0, 0}, {1, 1, 1, 1}};
    Engine engine({c.screen, 60, false});
    Canvas cv = BuildCanvas(engine.root(), c, true);
    Target partial(c.screen);
    partial.scene().Draw(engine.root(), 0);
    EXPECT_TRUE(partial.scene().Prepare(engine.root()).empty()) << "nothing changed yet";

    cv.layerTex->SetPixel(5, 9, {0.1f, 0.9f, 0.3f, 1});
    cv.layerTex->Apply();
    PixelBox damage = partial.scene().Prepare(engine.root());
    ASSERT_FALSE(damage.empty());
    EXPECT_EQ(damage.x0, 0);
    EXPECT_EQ(damage.x1, 1080);
    EXPECT_LT(damage.y1 - damage.y0, 1080 / 16 + 4) << "one frame row and its rounding";
    partial.scene().Draw(engine.root(), 0, &damage);

    Target full(c.screen);
    full.scene().Draw(engine.root(), 0);
    EXPECT_EQ(partial.Pixels(), full.Pixels());
}

// Zoomed far past what SDL stretches (the canvas 80 times the screen's width), the canvas is
// still composed, each pixel showing the texel under its centre, and drawn widget by widget it
// shows the same texels: nothing the size of the zoomed picture is made on the way.
TEST(ComposedCanvas, AFarZoomedCanvasShowsTheTexelUnderEachPixel) {
    const Int2 screen{1080, 2400};
    auto layerTex = MakeTexture(16, 16);
    {
        std::mt19937 rng(5);
        std::vector<Rgba> px(256);
        for (Rgba& c : px)
            c = {static_cast<float>(rng() % 256) / 255.0f, static_cast<float>(rng() % 256) / 255.0f,
                 static_cast<float>(rng() % 256) / 255.0f, 1};
        layerTex->SetPixels(px);
        layerTex->Apply();
    }
    std::vector<uint8_t> pictures[2];
    for (int compose = 0; compose < 2; ++compose) {
        Engine engine({screen, 60, false});
        auto* area = engine.root().Add<Widget>("area");
        area->SetAnchor({0, 0}, {0.5f, 0.5f});
        area->anchoredPosition = {360, 460};
        area->sizeDelta = {720, 720};
        area->clipChildren = true;
        area->composeChildren = compose == 1;
        auto* back = area->Add<Widget>("back");
        back->SetAnchor({0.5f, 0.5f});
        back->sizeDelta = {720, 720};
        back->localScale = {80, 80};
        back->anchoredPosition = {-3111.5f, 2407.25f};
        auto* layer = back->Add<TextureView>("layer");
        layer->SetAnchor({0.5f, 0.5f});
        layer->sizeDelta = {720, 720};
        layer->texture = layerTex;
        Target target(screen);
        target.scene().Draw(engine.root(), 0);
        EXPECT_EQ(target.scene().composedInLastDraw(), compose);
        pictures[compose] = target.Pixels();

        // The expected picture: the texel under each pixel's centre, the rows flipped.
        const float k = 1080.0f / 720.0f;
        const Rect r = layer->screenRect();
        const double x0 = r.min.x * k, w = r.width() * k;
        const double top = 2400.0 - r.max.y * k, h = r.height() * k;
        size_t wrong = 0, near = 0;
        for (int y = 2400 - 1230; y < 2400 - 150; y += 7)
            for (int x = 0; x < 1080; x += 7) {
                const double u = (x + 0.5 - x0) / w * 16, v = (y + 0.5 - top) / h * 16;
                const int tx = static_cast<int>(u), ty = 15 - static_cast<int>(v);
                const uint8_t* got = &pictures[compose][(static_cast<size_t>(y) * 1080 + x) * 4];
                const uint8_t* want = &layerTex->appliedBytes()[(ty * 16 + tx) * 4];
                if (!std::equal(got, got + 3, want)) {
                    // Drawn widget by widget a texel's edge may fall a pixel either way.
                    const double du = std::abs(u - std::round(u)) * w / 16;
                    const double dv = std::abs(v - std::round(v)) * h / 16;
                    (compose == 0 && (du < 1.5 || dv < 1.5) ? near : wrong) += 1;
                }
            }
        EXPECT_EQ(wrong, 0u) << (compose ? "composed" : "drawn widget by widget");
        EXPECT_LT(near, 40u);
    }
}

// The window goes by the edited texels themselves: a few edits of single pixels, on canvases of
// several sizes, zooms and pans, give damage around those pixels only, and drawing just that
// damage gives the picture a full draw gives.
TEST_P(ComposedCanvas, AnEditDamagesOnlyAroundItsTexels) {
    const Case& c = GetParam();
    Engine engine({c.screen, 60, false});
    Canvas cv = BuildCanvas(engine.root(), c, true);
    Target partial(c.screen), full(c.screen);
    DamageRegion damage;
    partial.scene().Changes(engine.root(), 0, damage);
    partial.scene().Draw(engine.root(), 0);
    std::mt19937 random(11);
    // A texel's side on screen; rows are known by blocks of 64 bytes, which in a narrow frame
    // hold several rows.
    const float texel = static_cast<float>(c.screen.x) /
                        static_cast<float>(std::max(c.frame.x, c.frame.y)) * c.zoom;
    const float blockRows = std::ceil(64.0f / (4.0f * static_cast<float>(c.frame.x))) + 1;
    for (int edit = 0; edit < 6; ++edit) {
        SCOPED_TRACE(edit);
        Int2 at{static_cast<int32_t>(random() % static_cast<unsigned>(c.frame.x)),
                static_cast<int32_t>(random() % static_cast<unsigned>(c.frame.y))};
        cv.layerTex->SetPixel(at.x, at.y, {0.1f, 0.9f, 0.3f, 1});
        cv.layerTex->Apply();
        ASSERT_TRUE(partial.scene().Changes(engine.root(), 0, damage));
        PixelBox b = damage.bounds();
        EXPECT_LE(static_cast<float>(b.x1 - b.x0), texel + 8) << "the texel's own columns";
        EXPECT_LE(static_cast<float>(b.y1 - b.y0), texel * blockRows + 8);
        partial.scene().Draw(engine.root(), 0, damage.boxes());
        full.scene().Draw(engine.root(), 0);
        ASSERT_EQ(partial.Pixels(), full.Pixels());
    }
}

}  // namespace
}  // namespace bw
