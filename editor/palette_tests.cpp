#include <gtest/gtest.h>

#include "app/test_app.h"
#include "editor/pixel_editor.h"

namespace bw {
namespace {

using testing::TestApp;

const Rgba kStartPalette[20] = {
    {1, 0.82f, 0.6f, 1},
    {0.53f, 0.61f, 1, 1},
    {0.64f, 1, 0.68f, 1},
    {1, 0.4f, 0.44f, 1},
    {1, 0.55f, 0.82f, 1},
    {0.66f, 0.32f, 0, 1},
    {0.49f, 0.49f, 0.49f, 1},
    {1, 0, 0.85f, 1},
    {0.69f, 0, 1, 1},
    {0, 1, 1, 1},
    {0.33f, 0.37f, 1, 1},
    {0, 0.64f, 0.73f, 1},
    {0.06f, 0.69f, 0.01f, 1},
    {0.13f, 1, 0, 1},
    {1, 0.97f, 0, 1},
    {1, 0.54f, 0, 1},
    {1, 0, 0, 1},
    {1, 1, 1, 1},
    {0, 0, 0, 1},
    {0, 0, 0, 0},
};

TEST(PaletteTest, StartsWithTheTableAndShowsIt) {
    TestApp app;
    PixelEditor& e = app.editor();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(e.colors()[i], kStartPalette[i]) << "swatch " << i;
        EXPECT_EQ(e.colorButtons[i]->color, kStartPalette[i]) << "swatch view " << i;
    }
}

struct AddCase {
    Rgba color;
    bool inserted;
    int selected;  // after the call, with swatch 17 selected before
};

class AddColorTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddColorTest, InsertsAtTheFrontOrSelectsTheLowestEqualSwatch) {
    const AddCase& c = GetParam();
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    auto before = e.colors();
    EXPECT_EQ(e.AddColor(c.color), c.inserted);
    EXPECT_EQ(e.currentCol(), c.selected);
    if (c.inserted) {
        EXPECT_EQ(e.colors()[0], c.color);
        for (int i = 1; i < 18; ++i)
            EXPECT_EQ(e.colors()[i], before[i - 1]);
        EXPECT_EQ(e.colors()[18], kBlack);
        EXPECT_EQ(e.colors()[19], kTransparent);
        EXPECT_EQ(e.colorButtons[0]->color, c.color);
    } else {
        EXPECT_EQ(e.colors(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Colors, AddColorTest,
    ::testing::Values(AddCase{{0.495f, 0.495f, 0.495f, 1}, false, 6},  // within 0.01 of grey
                      AddCase{{0.515f, 0.49f, 0.49f, 1}, true, 17},
                      AddCase{{0, 0, 0, 0}, false, 19},
                      AddCase{{1, 1, 1, 0}, true, 17},  // a transparent white
                      AddCase{{0, 0, 0, 1}, false, 18}, AddCase{{1, 1, 1, 0.995f}, false, 17},
                      AddCase{{1, 0.82f + 0.0101f, 0.6f, 1}, true, 17}));

TEST(PaletteTest, FullPaletteDropsSwatch17AndKeepsSelectionIndex) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    e.SetColor(5);
    Rgba was4 = e.colors()[4];
    Rgba was17 = e.colors()[17];
    EXPECT_TRUE(e.AddColor({0.3f, 0.2f, 0.1f, 1}));
    EXPECT_EQ(e.currentCol(), 5);
    EXPECT_EQ(e.CurrentColor(), was4) << "the same index now holds the colour one earlier";
    for (const Rgba& c : e.colors())
        EXPECT_NE(c, was17);
}

TEST(PaletteTest, SetColorIgnoresBadIndexesTheCurrentOneAndTheDelay) {
    TestApp app;
    PixelEditor& e = app.editor();
    e.SetColor(3);
    EXPECT_EQ(e.currentCol(), 17) << "start-up delay";
    app.Settle();
    Float2 marker = e.colorMarker->anchoredPosition;
    for (int bad : {20, -1, 17}) {
        e.SetColor(bad);
        EXPECT_EQ(e.currentCol(), 17);
        EXPECT_EQ(e.colorMarker->anchoredPosition, marker);
    }
    e.SetColor(19);
    EXPECT_EQ(e.currentCol(), 19);
    EXPECT_EQ(e.colorMarker->anchoredPosition,
              e.colorButtons[19]->anchoredPosition + Float2(0, 56));
}

TEST(PaletteTest, ColorEqualBoundsAreInclusiveAndNaNIsNeverEqual) {
    Rgba base{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_TRUE(PixelEditor::ColorEqual({0.5f + 0.01f, 0.5f, 0.5f, 0.5f}, base));
    EXPECT_TRUE(PixelEditor::ColorEqual({0.5f + -0.01f, 0.5f, 0.5f, 0.5f}, base));
    EXPECT_FALSE(PixelEditor::ColorEqual({0.5f, 0.5f, 0.5f, 0.52f}, base));
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(PixelEditor::ColorEqual({nan, 0.5f, 0.5f, 0.5f}, base));
    EXPECT_FALSE(PixelEditor::ColorEqual(base, {0.5f, nan, 0.5f, 0.5f}));
}

}  // namespace
}  // namespace bw
