/*
 * Checks the pixel writes on small canvases that hold a layer and a preview, built anew for each
 * case. The single-pixel tests draw through Target(), which yields the preview while it is shown
 * and the layer otherwise, then look at both textures to see that the other one stayed empty. The
 * whole-layer tests go through LayerCanvas() instead, with the preview shown to prove that it is
 * not used. Equal appliedBytes() and bytes() show that a write was applied, and an unchanged
 * appliedVersion() shows that it was not.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "raster/ellipse.h"
#include "raster/lines.h"
#include "raster/pixel_writes.h"
#include "raster/raster_test_support.h"

namespace bw {
namespace {

using test::kBlue;
using test::kRed;
using test::RasterCanvas;

TEST(GPixel, WritesOnePixelOfTheCurrentTextureAndApplies) {
    for (bool previewActive : {false, true}) {
        SCOPED_TRACE(previewActive ? "preview" : "layer");
        RasterCanvas canvas({5, 4});
        canvas.ShowPreview(previewActive);
        PixelTexture& target = previewActive ? canvas.Preview() : canvas.Layer();
        PixelTexture& other = previewActive ? canvas.Layer() : canvas.Preview();
        // (4, 3) is the last pixel of a 5 by 4 frame; with x and y swapped it would be (3, 4),
        // which lies outside.
        raster::GPixel(canvas.Target(), {4, 3}, kRed);
        EXPECT_EQ(test::NonTransparentPixels(target), (std::vector<Int2>{{4, 3}}));
        EXPECT_TRUE(test::StoresColor(target, {4, 3}, kRed));
        EXPECT_EQ(target.appliedBytes(), target.bytes());
        EXPECT_EQ(test::NonTransparentPixels(other), std::vector<Int2>{});
    }
}

TEST(GPixelNoApply, WritesOnlyInsideTheFrameAndNeverApplies) {
    struct Case {
        Int2 pos;
        bool written;
    };
    const Int2 size{5, 4};
    // Positions run from 0 to size - 1 on each axis, so (4, 3) is the last one inside, while (5,
    // 3) and (4, 4) each miss by one on a single axis.
    const Case cases[] = {
        {{0, 0}, true},    {{4, 3}, true},   {{2, 1}, true},  {{-1, 0}, false},
        {{5, 0}, false},   {{0, -1}, false}, {{0, 4}, false}, {{5, 4}, false},
        {{-1, -1}, false}, {{4, 4}, false},  {{5, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x << "," << c.pos.y);
        RasterCanvas canvas(size);
        // Taken before the write, so that only an apply made by the call under test can change it.
        uint64_t applied = canvas.Layer().appliedVersion();
        raster::GPixelNoApply(canvas.Target(), c.pos, kRed);
        EXPECT_EQ(test::NonTransparentPixels(canvas.Layer()),
                  c.written ? std::vector<Int2>{c.pos} : std::vector<Int2>{});
        EXPECT_EQ(canvas.Layer().appliedVersion(), applied);
        EXPECT_EQ(test::NonTransparentPixels(canvas.Preview()), std::vector<Int2>{});
    }
}

// The bounds come from the current frame's size, also when the preview receives the write.
TEST(GPixelNoApply, WritesIntoTheActivePreview) {
    RasterCanvas canvas({3, 3});
    canvas.ShowPreview(true);
    raster::GPixelNoApply(canvas.Target(), {2, 2}, kRed);
    // x = 3 is one past the last column of a frame 3 wide, so this write is dropped and only (2,
    // 2) is found below.
    raster::GPixelNoApply(canvas.Target(), {3, 2}, kRed);
    EXPECT_EQ(test::NonTransparentPixels(canvas.Preview()), (std::vector<Int2>{{2, 2}}));
    EXPECT_EQ(test::NonTransparentPixels(canvas.Layer()), std::vector<Int2>{});
}

TEST(GetEmptyColors, GivesTheBackdropForTheColour) {
    struct Case {
        Rgba color;
        float alpha;
    };
    // Alpha 0.3 is expected only where all four channels are about zero. Zero alpha alone is not
    // enough, as {1, 1, 1, 0} and {0, 0, 0.5, 0} show, and an alpha of 1e-6 still counts as
    // transparent while 1e-4 does not.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0.3f},    {{1, 0, 0, 1}, 0.0f},     {{1, 1, 1, 0}, 0.0f},
        {{0, 0, 0, 1}, 0.0f},    {{0, 0, 0, 1e-6f}, 0.3f}, {{0, 0, 0, 1e-4f}, 0.0f},
        {{0, 0, 0.5f, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.color));
        RasterCanvas canvas({7, 3});
        std::vector<Rgba> empty = raster::GetEmptyColors(canvas.size(), c.color);
        // One entry for each pixel of the frame, 7 * 3 = 21.
        ASSERT_EQ(empty.size(), 21u);
        for (const Rgba& e : empty)
            EXPECT_EQ(e, (Rgba{0, 0, 0, c.alpha}));
    }
}

// Whole-layer access goes to the current layer even while the preview is active.
TEST(GetPixels, CopiesTheCurrentLayerBottomRowFirst) {
    RasterCanvas canvas({3, 2});
    canvas.Layer().SetPixel(2, 0, kRed);
    canvas.Layer().SetPixel(0, 1, kBlue);
    canvas.ShowPreview(true);
    // If the read went to the shown texture, every entry below would come back red.
    test::Fill(canvas.Preview(), kRed);
    std::vector<Rgba> pixels = raster::GetPixels(canvas.LayerCanvas());
    ASSERT_EQ(pixels.size(), 6u);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The index is y * 3 + x, so the red pixel at (2, 0) is entry 2 and the blue one at (0, 1)
        // is entry 3.
        Rgba expected = i == 2 ? kRed : (i == 3 ? kBlue : kTransparent);
        EXPECT_EQ(pixels[i], expected) << i;
    }
    pixels[0] = kRed;
    EXPECT_TRUE(test::StoresColor(canvas.Layer(), {0, 0}, kTransparent)) << "not a copy";
}

TEST(SetPixels, ReplacesTheCurrentLayerAndApplies) {
    RasterCanvas canvas({3, 2});
    canvas.ShowPreview(true);
    std::vector<Rgba> pixels(6, kTransparent);
    // With rows of 3, entry 1 is (1, 0) and entry 5 is (2, 1), as 1 * 3 + 2 = 5.
    pixels[1] = kRed;
    pixels[5] = kBlue;
    raster::SetPixels(canvas.LayerCanvas(), pixels);
    EXPECT_EQ(test::PixelsOf(canvas.Layer(), kRed), (std::vector<Int2>{{1, 0}}));
    EXPECT_EQ(test::PixelsOf(canvas.Layer(), kBlue), (std::vector<Int2>{{2, 1}}));
    EXPECT_EQ(canvas.Layer().appliedBytes(), canvas.Layer().bytes());
    EXPECT_EQ(test::PixelsOf(canvas.Preview(), kRed).size(), 0u);
}

// One commit to try. The flag and the backdrop belong together: a transparent backdrop when
// drawing, the dimmed one when erasing.
struct FinalizeCase {
    const char* name;
    bool clear;
    Rgba backdrop;
    // Preview pixels drawn over the backdrop.
    std::vector<std::pair<Int2, Rgba>> drawn;
    // Layer pixels after the commit that differ from the blue the layer starts with.
    std::vector<std::pair<Int2, Rgba>> changed;
};

TEST(GFinalize, CommitsThePreviewIntoTheLayer) {
    const Rgba halfGreen{0, 1, 0, 0.5f};
    // Its alpha is zero but its colour is not, so it does not count as transparent: drawing copies
    // it, and erasing passes over it.
    const Rgba clearWhite{1, 1, 1, 0};
    const FinalizeCase cases[] = {
        {"copies exactly the drawn pixels",
         false,
         kTransparent,
         {{{0, 0}, kRed}, {{3, 2}, halfGreen}, {{1, 2}, clearWhite}},
         {{{0, 0}, kRed}, {{3, 2}, halfGreen}, {{1, 2}, clearWhite}}},
        {"nothing drawn", false, kTransparent, {}, {}},
        {"clears exactly the transparent pixels",
         true,
         test::kDimmed,
         {{{0, 0}, kTransparent}, {{2, 1}, kTransparent}, {{3, 2}, halfGreen}},
         {{{0, 0}, kTransparent}, {{2, 1}, kTransparent}}},
        {"zero alpha that is not transparent clears nothing",
         true,
         test::kDimmed,
         {{{1, 1}, clearWhite}},
         {}},
    };
    for (const FinalizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        RasterCanvas canvas({4, 3});
        test::Fill(canvas.Layer(), kBlue);
        canvas.ShowPreview(true);
        // The 12 entries cover the 4 by 3 frame and must go in before the drawn pixels, which they
        // would otherwise overwrite.
        canvas.Preview().SetPixels(std::vector<Rgba>(12, c.backdrop));
        for (const auto& [pos, color] : c.drawn)
            canvas.Preview().SetPixel(pos.x, pos.y, color);
        canvas.Preview().Apply();

        raster::GFinalize(canvas.Preview(), canvas.Layer(), canvas.size(), c.clear);

        // Visits the whole frame, so pixels the commit had to leave blue are checked along with
        // the changed ones.
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                Rgba expected = kBlue;
                for (const auto& [pos, color] : c.changed)
                    if (pos == Int2{x, y}) expected = color;
                EXPECT_TRUE(test::StoresColor(canvas.Layer(), {x, y}, expected))
                    << x << "," << y << " holds "
                    << testing::PrintToString(canvas.Layer().GetPixel(x, y));
            }
        }
        EXPECT_EQ(canvas.Layer().appliedBytes(), canvas.Layer().bytes()) << "not applied";
    }
}

}  // namespace
}  // namespace bw
