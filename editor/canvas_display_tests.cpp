/*
 * Checks how the canvas views follow the frame being shown, driving a real editor inside a TestApp
 * that starts with one 16 × 16 frame. The usual path is to build a StoredImage, append it with
 * AddImage, which leaves the shown frame as it was, and then call SetImage, after which the views
 * hold the new sizes, sprites and textures. Two parameterized suites cover the arithmetic of
 * display size and grid tile. The remaining tests cover state that outlives one frame change:
 * cached sprites, the shared preview, the onion skin and the grid switch.
 */
#include <gtest/gtest.h>

#include "app/test_app.h"
#include "editor/pixel_editor.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// The longer side fills 720 units and the shorter is scaled and cut to a whole number; each cutoff
// is half of what is left. For 7 × 3, 720 * 3 / 7 is 308.57, so the height is 308 and yCutoff is
// (720 - 308) / 2 = 206. squareSize is the frame's longer side, here 7.
struct DisplayCase {
    Int2 frame;
    Int2 display;
    float xCutoff, yCutoff;
    int squareSize;
};

class DisplaySizeTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplaySizeTest, FitsTheFrameIntoTheCanvasSquare) {
    const DisplayCase& c = GetParam();
    TestApp app;
    PixelEditor& e = app.editor();
    EXPECT_EQ(PixelEditor::GetCanvasSize(c.frame), c.display);
    auto image = std::make_shared<StoredImage>();
    image->InitializeBlank(c.frame);
    e.AddImage(image);
    // The app's own first frame has index 0, so the frame just added is 1.
    e.SetImage(1);
    EXPECT_EQ(e.xCutoff, c.xCutoff);
    EXPECT_EQ(e.yCutoff, c.yCutoff);
    EXPECT_EQ(e.squareSize, c.squareSize);
    Float2 d{static_cast<float>(c.display.x), static_cast<float>(c.display.y)};
    EXPECT_EQ(e.canvasLayers[0]->size(), d);
    EXPECT_EQ(e.canvasBack->size(), d);
    EXPECT_EQ(e.canvasGrid->size(), d);
    EXPECT_EQ(e.previewLayer->size(), d);
    // The view is stretched to the display size, but its texture keeps one texel for each frame
    // pixel, so drawing coordinates are frame coordinates.
    EXPECT_EQ(e.previewLayer->texture->size(), c.frame);
}

INSTANTIATE_TEST_SUITE_P(Frames, DisplaySizeTest,
                         ::testing::Values(DisplayCase{{16, 16}, {720, 720}, 0, 0, 16},
                                           DisplayCase{{10, 16}, {450, 720}, 135, 0, 16},
                                           DisplayCase{{1, 256}, {2, 720}, 359, 0, 256},
                                           DisplayCase{{16, 8}, {720, 360}, 0, 180, 16},
                                           DisplayCase{{7, 3}, {720, 308}, 0, 206, 7},
                                           DisplayCase{{256, 255}, {720, 717}, 0, 1.5f, 256}));

// tileSide is screenWidth divided by the frame's longer side when that divides evenly, and 32
// otherwise. 1080 / 8 gives 135, while 1080 / 7 is about 154.3 and falls back to 32.
struct GridCase {
    int screenWidth;
    Int2 frame;
    int tileSide;
};

class GridTileTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridTileTest, TileSideIsScreenPixelsPerFramePixelWhenWhole) {
    const GridCase& c = GetParam();
    TestApp app(testing::AppOptions({c.screenWidth, c.screenWidth * 2}));
    PixelEditor& e = app.editor();
    auto image = std::make_shared<StoredImage>();
    image->InitializeBlank(c.frame);
    e.AddImage(image);
    e.SetImage(1);
    ASSERT_TRUE(e.canvasGrid->sprite);
    const PixelTexture& grid = *e.canvasGrid->sprite->texture;
    int n = c.tileSide;
    EXPECT_EQ(grid.size(), Int2(n, n));
    int sizeS = std::max(c.frame.x, c.frame.y);
    // Dividing n by this value gives 16 / sizeS, so the tile's resolution cancels out: a sharper
    // tile must not change how large a grid cell appears.
    EXPECT_FLOAT_EQ(e.canvasGrid->sprite->pixelsPerUnit, n * 0.0625f * sizeS);
    EXPECT_FLOAT_EQ(e.canvasBack->sprite->pixelsPerUnit, sizeS * 0.125f);
    // A black border one texel wide, transparent inside.
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(grid.GetPixel(0, i), kBlack);
        EXPECT_EQ(grid.GetPixel(n - 1, i), kBlack);
        EXPECT_EQ(grid.GetPixel(i, 0), kBlack);
        EXPECT_EQ(grid.GetPixel(i, n - 1), kBlack);
    }
    // In a tile of two texels or fewer, (1, 1) would itself belong to the border.
    if (n > 2) {
        EXPECT_EQ(grid.GetPixel(1, 1), kTransparent);
    }
    const PixelTexture& checker = *e.canvasBack->sprite->texture;
    // Diagonal neighbours share a shade and vertical ones differ. The tolerance leaves room for
    // 8-bit storage: 0.25 is kept as 64 / 255, about 0.251.
    EXPECT_EQ(checker.GetPixel(0, 0), checker.GetPixel(1, 1));
    EXPECT_NEAR(checker.GetPixel(0, 0).r, 0.25f, 0.002f);
    EXPECT_NEAR(checker.GetPixel(0, 1).r, 0.2f, 0.002f);
}

INSTANTIATE_TEST_SUITE_P(Screens, GridTileTest,
                         ::testing::Values(GridCase{1080, {16, 16}, 32},  // 67.5 is not whole
                                           GridCase{1280, {16, 16}, 80},
                                           GridCase{1080, {8, 4}, 135},
                                           GridCase{1080, {7, 3}, 32}));

TEST(CanvasDisplayTest, SpritesAreCachedPerSizeAndPreviewIsNewOnEverySizeChange) {
    TestApp app;
    PixelEditor& e = app.editor();
    // Frames are appended, so the last index is the new frame's: a, b and c become 1, 2 and 3.
    auto add = [&](Int2 s) {
        auto image = std::make_shared<StoredImage>();
        image->InitializeBlank(s);
        e.AddImage(image);
        return static_cast<int>(e.images().size()) - 1;
    };
    int a = add({32, 16}), b = add({16, 16}), c = add({16, 16});
    SpritePtr back16 = e.canvasBack->sprite;
    // Holding the old sprite and texture keeps them alive, so a new object cannot take the same
    // address and make the pointer comparisons below misleading.
    TexturePtr preview16 = e.previewLayer->texture;
    e.SetImage(a);
    EXPECT_NE(e.canvasBack->sprite, back16);
    // One entry is for the 16 × 16 frame shown at the start, the other for 32 × 16.
    EXPECT_EQ(e.backTex.size(), 2u);
    EXPECT_EQ(e.gridTex.size(), 2u);
    e.SetImage(b);
    EXPECT_EQ(e.canvasBack->sprite, back16) << "from the cache";
    EXPECT_EQ(e.backTex.size(), 2u);
    TexturePtr third = e.previewLayer->texture;
    EXPECT_NE(third, preview16) << "a size change always makes a new preview";
    e.SetImage(c);
    EXPECT_EQ(e.previewLayer->texture, third) << "equal sizes share the preview";
    // The cache key is the size as text, width first.
    EXPECT_TRUE(e.backTex.count("32,16"));
}

// A frame of one layer shows it in its slot's view, as it always did, and a hidden one shows
// nothing; a frame of several shows them composed, as the exports write them, in the first view,
// a hidden layer playing no part.
TEST(CanvasDisplayTest, OneLayerInItsViewAndSeveralComposed) {
    TestApp app;
    PixelEditor& e = app.editor();
    auto lone = std::make_shared<StoredImage>();
    lone->InitializeBlank({16, 16});
    lone->layers[0]->visible = false;
    e.AddImage(lone);
    e.SetImage(1);
    EXPECT_FALSE(e.canvasLayers[0]->active());
    // A hidden layer's texture is still assigned to the view; only the active flag keeps it from
    // showing.
    EXPECT_EQ(e.canvasLayers[0]->texture, lone->layers[0]->tex);

    auto image = std::make_shared<StoredImage>();
    image->InitializeBlank({16, 16});
    // This white pixel sits in a layer about to be hidden, so finding it in the composed picture
    // would mean that visibility was ignored.
    image->layers[0]->tex->SetPixel(2, 2, kWhite);
    image->layers[0]->tex->Apply();
    image->layers[0]->visible = false;
    // Slot 4 leaves a gap after slot 0, so composing has to cope with empty slots. Zeroing the
    // bytes leaves the red pixel as the layer's only content.
    image->layers[4] = std::make_shared<ImageLayer>(Int2{16, 16});
    image->layers[4]->tex->SetBytes(std::vector<uint8_t>(16 * 16 * 4, 0));
    image->layers[4]->tex->SetPixel(3, 3, {1, 0, 0, 1});
    image->layers[4]->tex->Apply();
    e.AddImage(image);
    e.SetImage(2);
    ASSERT_TRUE(e.canvasLayers[0]->active());
    EXPECT_NE(e.canvasLayers[0]->texture, image->layers[0]->tex) << "a composed picture";
    EXPECT_EQ(e.canvasLayers[0]->texture->GetPixel(3, 3), Rgba(1, 0, 0, 1));
    EXPECT_EQ(e.canvasLayers[0]->texture->GetPixel(2, 2), kTransparent) << "the hidden layer";
    // This includes slot 4, whose layer is visible: its pixels already appear in the first view,
    // and its own view must not draw them again.
    for (int k = 1; k < StoredImage::kLayerSlots; ++k)
        EXPECT_FALSE(e.canvasLayers[k]->active()) << k;
}

TEST(CanvasDisplayTest, OnionSkinShowsThePreviousFrameOnly) {
    TestApp app;
    PixelEditor& e = app.editor();
    auto second = std::make_shared<StoredImage>();
    second->InitializeBlank({8, 16});
    e.AddImage(second);
    e.OnionButton();
    // The marker follows the switch alone, whereas the onion view also needs a previous frame.
    EXPECT_TRUE(e.onionMarker->active());
    EXPECT_FALSE(e.onionLayer->active()) << "no frame before the first";
    e.SetImage(1);
    EXPECT_TRUE(e.onionLayer->active());
    EXPECT_EQ(e.onionLayer->texture, e.images()[0]->layers[0]->tex);
    // The current 8 × 16 frame would give 360 × 720, so this size can only come from the square
    // frame before it.
    EXPECT_EQ(e.onionLayer->size(), Float2(720, 720)) << "sized for the previous frame";
    e.OnionButton();
    EXPECT_FALSE(e.onionLayer->active());
    EXPECT_FALSE(e.onionMarker->active());
}

// The grid button says whether the grid shows, as the onion button does, in both measures.
TEST(CanvasDisplayTest, GridButtonShowsTheGridsState) {
    for (float density : {0.0f, 2.625f}) {
        SCOPED_TRACE(density);
        AppOptions o({1080, 2400}, true);
        o.density = density;
        TestApp app(o);
        app.Settle();
        PixelEditor& e = app.editor();
        ASSERT_NE(e.gridMarker, nullptr);
        EXPECT_TRUE(e.canvasGrid->activeInHierarchy());
        EXPECT_TRUE(e.gridMarker->activeInHierarchy()) << "the grid starts shown";
        app.Tap("grid");
        EXPECT_FALSE(e.canvasGrid->activeInHierarchy());
        EXPECT_FALSE(e.gridMarker->activeInHierarchy());
        app.Tap("grid");
        EXPECT_TRUE(e.canvasGrid->activeInHierarchy());
        EXPECT_TRUE(e.gridMarker->activeInHierarchy());
        // The marker sits on the grid button.
        Rect button = app.Find("grid")->screenRect();
        Rect mark = e.gridMarker->screenRect();
        // Both rectangles are axis-aligned, so two opposite corners inside the button put the
        // whole marker inside.
        EXPECT_TRUE(button.Contains(mark.min) && button.Contains(mark.max));
    }
}

TEST(CanvasDisplayTest, GridToggleSurvivesFrameChangesAndArrowsFollowTheFrame) {
    TestApp app;
    PixelEditor& e = app.editor();
    EXPECT_FALSE(e.controls.leftArrow->interactable);
    EXPECT_FALSE(e.controls.rightArrow->interactable);
    auto second = std::make_shared<StoredImage>();
    second->InitializeBlank({16, 16});
    e.AddImage(second);
    e.ToggleGrid();
    EXPECT_FALSE(e.canvasGrid->active());
    // Changing frame refreshes the canvas views, which must not switch the hidden grid back on.
    e.SetImage(1);
    EXPECT_FALSE(e.canvasGrid->active());
    // On the second of two frames there is one to go back to and none ahead.
    EXPECT_TRUE(e.controls.leftArrow->interactable);
    EXPECT_FALSE(e.controls.rightArrow->interactable);
    e.ToggleGrid();
    EXPECT_TRUE(e.canvasGrid->active());
}

}  // namespace
}  // namespace bw
