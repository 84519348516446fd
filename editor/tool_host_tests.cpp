// The editor as the host the tools draw through: what it hands them, and what their requests do
// in the real scene. The tools' own side is tested against a small host under tools/.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"

namespace bw {
namespace {

using testing::TestApp;

constexpr int kLine = 3;
constexpr int kDropper = 2;
constexpr int kBucket = 6;
constexpr Rgba kBlue{0, 0, 1, 1};
// Stored as whole bytes (51, 102, 153), so it reads back unchanged.
constexpr Rgba kNewColor{0.2f, 0.4f, 0.6f, 1};

void Fill(PixelTexture& tex, Rgba c) {
    tex.SetPixels(std::vector<Rgba>(static_cast<size_t>(tex.width()) * tex.height(), c));
    tex.Apply();
}

// The area tools read and write the layer canvas whatever the preview shows.
TEST(EditorAsToolHost, LayerCanvasIsTheCurrentLayerOfTheCurrentFrameWhateverIsShown) {
    TestApp app;
    PixelEditor& e = app.editor();
    auto second = std::make_shared<StoredImage>();
    second->InitializeBlank({16, 16});
    second->layers[2] = std::make_unique<ImageLayer>(Int2{16, 16});
    e.document().InsertFrame(e.document().frameCount(), second);

    struct Case {
        bool previewShown;
        int image, layer;
        PixelTexture* expected;
    };
    const Case cases[] = {
        {false, 0, 0, e.images()[0]->layers[0]->tex.get()},
        {true, 0, 0, e.images()[0]->layers[0]->tex.get()},
        {false, 1, 0, second->layers[0]->tex.get()},
        {true, 1, 2, second->layers[2]->tex.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "preview " << c.previewShown << " image " << c.image
                                          << " layer " << c.layer);
        e.ShowPreview(c.previewShown);
        e.session().SetCurrentImage(c.image);
        e.session().SetCurrentLayer(c.layer);
        EXPECT_EQ(e.LayerCanvas().tex, c.expected);
        EXPECT_EQ(e.LayerCanvas().size, e.currentSize);
    }
}

TEST(EditorAsToolHost, PreviewRequestsGoToThePreviewView) {
    TestApp app;
    PixelEditor& e = app.editor();
    EXPECT_EQ(e.PreviewTexture(), e.previewLayer->texture);
    e.ShowPreview(true);
    EXPECT_TRUE(e.previewLayer->active());
    EXPECT_EQ(e.CurrentCanvas().tex, e.previewLayer->texture.get());
    e.SetPreviewTint({1, 0, 0, 0.4f});
    EXPECT_EQ(e.previewLayer->color, Rgba(1, 0, 0, 0.4f));
    e.ShowPreview(false);
    EXPECT_FALSE(e.previewLayer->active());
}

// A bucket tap in the scene changes the current layer of the current frame and nothing else.
TEST(EditorAsToolHost, AnAreaToolChangesOnlyTheCurrentLayerOfTheCurrentFrame) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    auto second = std::make_shared<StoredImage>();
    second->InitializeBlank({16, 16});
    second->layers[1] = std::make_unique<ImageLayer>(Int2{16, 16});
    e.images()[0]->layers[1] = std::make_unique<ImageLayer>(Int2{16, 16});
    e.AddImage(second);
    std::vector<PixelTexture*> layers = {
        e.images()[0]->layers[0]->tex.get(), e.images()[0]->layers[1]->tex.get(),
        second->layers[0]->tex.get(), second->layers[1]->tex.get()};
    for (PixelTexture* tex : layers)
        Fill(*tex, kBlue);
    e.SetImage(1);
    e.session().SetCurrentLayer(1);
    app.Tap("tool.6");
    ASSERT_EQ(e.currentToolIndex(), kBucket);
    std::vector<uint8_t> preview = e.previewLayer->texture->bytes();

    app.Stroke({{5, 5}});

    const Rgba white = e.CurrentColor();
    EXPECT_EQ(second->layers[1]->tex->GetPixels(), std::vector<Rgba>(256, white));
    for (PixelTexture* tex : {layers[0], layers[1], layers[2]})
        EXPECT_EQ(tex->GetPixels(), std::vector<Rgba>(256, kBlue));
    EXPECT_EQ(e.previewLayer->texture->bytes(), preview);
}

// The dropper's picks through the palette and the tool switch of the real editor.
TEST(EditorAsToolHost, DropperPicksIntoThePaletteAndHandsBack) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    Fill(app.Layer(), kBlue);
    app.Layer().SetPixel(2, 1, kNewColor);
    app.Layer().SetPixel(5, 5, kTransparent);
    app.Layer().Apply();
    app.Tap("tool.3");
    app.Tap("tool.2");
    ASSERT_EQ(e.currentToolIndex(), kDropper);
    const std::vector<Rgba> start = e.colors();
    std::vector<uint8_t> layer = app.Layer().bytes();

    // A new colour goes in at swatch 0 and is selected; the line tool is back.
    app.Stroke({{2, 1}});
    EXPECT_EQ(e.colors()[0], kNewColor);
    for (int i = 1; i < 18; ++i)
        EXPECT_EQ(e.colors()[i], start[i - 1]) << i;
    EXPECT_EQ(e.colors()[18], kBlack);
    EXPECT_EQ(e.colors()[19], kTransparent);
    EXPECT_EQ(e.currentCol(), 0);
    EXPECT_EQ(e.currentToolIndex(), kLine);
    EXPECT_EQ(e.currentTool(), e.tools[kLine]);
    EXPECT_EQ(app.Layer().bytes(), layer) << "the dropper changed pixels";

    // The same colour again is found on the palette, which selects it without inserting.
    const std::vector<Rgba> afterFirst = e.colors();
    e.SelectColor(5);
    app.Tap("tool.2");
    app.Stroke({{2, 1}});
    EXPECT_EQ(e.colors(), afterFirst);
    EXPECT_EQ(e.currentCol(), 0);
    EXPECT_EQ(e.currentToolIndex(), kLine);

    // Transparent selects the transparent swatch, so the next line erases.
    app.Tap("tool.2");
    app.Stroke({{5, 5}});
    EXPECT_EQ(e.colors(), afterFirst);
    EXPECT_EQ(e.currentCol(), 19);
    ASSERT_EQ(e.currentToolIndex(), kLine);
    app.Stroke({{0, 0}, {4, 1}});
    const std::vector<Int2> erased = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 5}};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            bool clear = false;
            for (Int2 p : erased)
                clear = clear || p == Int2(x, y);
            Rgba expected = clear ? kTransparent : (Int2(x, y) == Int2(2, 1) ? kNewColor : kBlue);
            EXPECT_EQ(app.Layer().GetPixel(x, y), expected) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace bw
