#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/pixel_texture.h"
#include "platform/render/renderer.h"
#include "platform/widgets.h"

namespace bw {
namespace {

// Pictures that leave the screen leave the renderer's caches beyond a small budget, the least
// recently drawn first; those on screen stay.
TEST(RendererCache, PicturesOffScreenCostAtMostTheBudget) {
    Engine engine({{720, 1280}, 60, false});
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        SceneRenderer scene(renderer);
        const size_t picture = size_t{256} * 256 * 4;
        std::vector<TextureView*> views;
        for (int i = 0; i < 40; ++i) {
            auto* v = engine.root().Add<TextureView>();
            v->SetAnchor({0, 0});
            v->anchoredPosition = {static_cast<float>(i % 8) * 90, static_cast<float>(i / 8) * 90};
            v->sizeDelta = {80, 80};
            v->texture = MakeTexture(256, 256);
            v->texture->SetPixel(i, i, {1, 0, 0, 1});
            v->texture->Apply();
            views.push_back(v);
        }
        scene.Draw(engine.root(), 0);
        EXPECT_GE(scene.cachedBytes(), 40 * picture) << "every picture on screen is kept";
        EXPECT_EQ(scene.unusedCachedBytes(), 0u);

        for (size_t i = 4; i < views.size(); ++i)
            views[i]->SetActive(false);
        for (uint64_t i = 0; i < SceneRenderer::kTrimEveryDraws; ++i)
            scene.Draw(engine.root(), 0);
        EXPECT_LE(scene.unusedCachedBytes(), SceneRenderer::kUnusedBytes) << "within a few draws";
        EXPECT_GE(scene.cachedBytes(), 4 * picture) << "those still shown stay";

        // The four still shown, drawn again in a part of the screen that does not hold them,
        // may be trimmed too, but never the budget's worth of others before them.
        PixelBox elsewhere{700, 0, 720, 10};
        for (uint64_t i = 0; i < SceneRenderer::kTrimEveryDraws; ++i)
            scene.Draw(engine.root(), 0, &elsewhere);
        EXPECT_LE(scene.unusedCachedBytes(), SceneRenderer::kUnusedBytes);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace bw
