#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "raster/test_canvas.h"

namespace bw {
namespace {

using test::kBlue;
using test::kRed;
using test::TestCanvas;

TEST(CurrentTex, FollowsThePreviewFlagAndTheCurrentLayer) {
    TestCanvas canvas({4, 3});
    PixelEditor& editor = *canvas.editor;
    auto second = std::make_shared<StoredImage>();
    second->InitializeBlank({4, 3});
    second->layers[2] = std::make_unique<ImageLayer>(Int2{4, 3});
    editor.images.push_back(second);

    struct Case {
        bool previewActive;
        int image, layer;
        PixelTexture* expected;
    };
    const Case cases[] = {
        {false, 0, 0, editor.images[0]->layers[0]->tex.get()},
        {true, 0, 0, &canvas.Preview()},
        {false, 1, 0, second->layers[0]->tex.get()},
        {false, 1, 2, second->layers[2]->tex.get()},
        {true, 1, 2, &canvas.Preview()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "preview " << c.previewActive << " image " << c.image
                                        << " layer " << c.layer);
        canvas.preview->SetActive(c.previewActive);
        editor.currentImage = c.image;
        editor.currentLayer = c.layer;
        EXPECT_EQ(&editor.CurrentTex(), c.expected);
    }
}

// The preview's own flag counts, not whether its parents are active.
TEST(CurrentTex, UsesThePreviewViewsOwnActiveFlag) {
    TestCanvas canvas({4, 4});
    Widget* parent = canvas.editor->widget();
    TextureView* nested = parent->Add<TextureView>("nestedPreview");
    nested->texture = MakeTexture(4, 4);
    canvas.editor->previewLayer = nested;
    parent->SetActive(false);
    EXPECT_EQ(&canvas.editor->CurrentTex(), nested->texture.get());
    nested->SetActive(false);
    EXPECT_EQ(&canvas.editor->CurrentTex(), &canvas.Layer());
}

TEST(GPixel, WritesOnePixelOfTheCurrentTextureAndApplies) {
    for (bool previewActive : {false, true}) {
        SCOPED_TRACE(previewActive ? "preview" : "layer");
        TestCanvas canvas({5, 4});
        canvas.preview->SetActive(previewActive);
        PixelTexture& target = previewActive ? canvas.Preview() : canvas.Layer();
        PixelTexture& other = previewActive ? canvas.Layer() : canvas.Preview();
        canvas.editor->GPixel({4, 3}, kRed);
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
    const Case cases[] = {
        {{0, 0}, true},    {{4, 3}, true},   {{2, 1}, true},  {{-1, 0}, false},
        {{5, 0}, false},   {{0, -1}, false}, {{0, 4}, false}, {{5, 4}, false},
        {{-1, -1}, false}, {{4, 4}, false},  {{5, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x << "," << c.pos.y);
        TestCanvas canvas(size);
        uint64_t applied = canvas.Layer().appliedVersion();
        canvas.editor->GPixelNoApply(c.pos, kRed);
        EXPECT_EQ(test::NonTransparentPixels(canvas.Layer()),
                  c.written ? std::vector<Int2>{c.pos} : std::vector<Int2>{});
        EXPECT_EQ(canvas.Layer().appliedVersion(), applied);
        EXPECT_EQ(test::NonTransparentPixels(canvas.Preview()), std::vector<Int2>{});
    }
}

// The bounds come from the current frame's size, also when the preview receives the write.
TEST(GPixelNoApply, WritesIntoTheActivePreview) {
    TestCanvas canvas({3, 3});
    canvas.preview->SetActive(true);
    canvas.editor->GPixelNoApply({2, 2}, kRed);
    canvas.editor->GPixelNoApply({3, 2}, kRed);
    EXPECT_EQ(test::NonTransparentPixels(canvas.Preview()), (std::vector<Int2>{{2, 2}}));
    EXPECT_EQ(test::NonTransparentPixels(canvas.Layer()), std::vector<Int2>{});
}

TEST(GetEmptyColors, GivesTheBackdropForTheColour) {
    struct Case {
        Rgba color;
        float alpha;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0.3f},    {{1, 0, 0, 1}, 0.0f},     {{1, 1, 1, 0}, 0.0f},
        {{0, 0, 0, 1}, 0.0f},    {{0, 0, 0, 1e-6f}, 0.3f}, {{0, 0, 0, 1e-4f}, 0.0f},
        {{0, 0, 0.5f, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.color));
        TestCanvas canvas({7, 3});
        std::vector<Rgba> empty = canvas.editor->GetEmptyColors(c.color);
        ASSERT_EQ(empty.size(), 21u);
        for (const Rgba& e : empty)
            EXPECT_EQ(e, (Rgba{0, 0, 0, c.alpha}));
    }
}

// Whole-layer access goes to the current layer even while the preview is active.
TEST(GetPixels, CopiesTheCurrentLayerBottomRowFirst) {
    TestCanvas canvas({3, 2});
    canvas.Layer().SetPixel(2, 0, kRed);
    canvas.Layer().SetPixel(0, 1, kBlue);
    canvas.preview->SetActive(true);
    test::Fill(canvas.Preview(), kRed);
    std::vector<Rgba> pixels = canvas.editor->GetPixels();
    ASSERT_EQ(pixels.size(), 6u);
    for (size_t i = 0; i < pixels.size(); ++i) {
        Rgba expected = i == 2 ? kRed : (i == 3 ? kBlue : kTransparent);
        EXPECT_EQ(pixels[i], expected) << i;
    }
    pixels[0] = kRed;
    EXPECT_TRUE(test::StoresColor(canvas.Layer(), {0, 0}, kTransparent)) << "not a copy";
}

TEST(SetPixels, ReplacesTheCurrentLayerAndApplies) {
    TestCanvas canvas({3, 2});
    canvas.preview->SetActive(true);
    std::vector<Rgba> pixels(6, kTransparent);
    pixels[1] = kRed;
    pixels[5] = kBlue;
    canvas.editor->SetPixels(pixels);
    EXPECT_EQ(test::PixelsOf(canvas.Layer(), kRed), (std::vector<Int2>{{1, 0}}));
    EXPECT_EQ(test::PixelsOf(canvas.Layer(), kBlue), (std::vector<Int2>{{2, 1}}));
    EXPECT_EQ(canvas.Layer().appliedBytes(), canvas.Layer().bytes());
    EXPECT_EQ(test::PixelsOf(canvas.Preview(), kRed).size(), 0u);
}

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
        TestCanvas canvas({4, 3});
        test::Fill(canvas.Layer(), kBlue);
        canvas.preview->SetActive(true);
        canvas.Preview().SetPixels(std::vector<Rgba>(12, c.backdrop));
        for (const auto& [pos, color] : c.drawn)
            canvas.Preview().SetPixel(pos.x, pos.y, color);
        canvas.Preview().Apply();

        canvas.editor->GFinalize(c.clear);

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
        EXPECT_FALSE(canvas.preview->active());
        EXPECT_EQ(&canvas.editor->CurrentTex(), &canvas.Layer());
    }
}

}  // namespace
}  // namespace bw
