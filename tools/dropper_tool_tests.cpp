#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "raster/test_canvas.h"
#include "tools/dropper_tool.h"
#include "tools/eraser_tool.h"
#include "tools/line_tool.h"
#include "tools/pencil_tool.h"

namespace bw {
namespace {

using test::TestCanvas;

constexpr int kPencil = 0;
constexpr int kLine = 1;
constexpr int kDropper = 2;

// Stored as whole bytes (51, 102, 153), so it reads back unchanged.
constexpr Rgba kNewColor{0.2f, 0.4f, 0.6f, 1};

struct DropperCase {
    const char* name;
    Rgba pixel;                  // the layer pixel under the touch
    std::vector<int> toolsUsed;  // SetTool calls before the pick, the last choosing the dropper
    int selectedBefore;
    bool inserted;
    int selectedAfter;
    int toolAfter;
};

TEST(DropperTool, PicksTheColourAndHandsBack) {
    const DropperCase cases[] = {
        {"transparent selects the transparent swatch",
         kTransparent,
         {kPencil, kDropper},
         17,
         false,
         19,
         kPencil},
        {"a new colour is inserted and selected", kNewColor, {kLine, kDropper}, 17, true, 0, kLine},
        {"a colour on the palette is selected without inserting",
         {1, 1, 1, 1},
         {kLine, kDropper},
         3,
         false,
         17,
         kLine},
        // Stored as (125, 126, 125) / 255, each within 0.01 of swatch 6's 0.49.
        {"within 0.01 per channel counts as equal",
         {0.49f, 0.495f, 0.49f, 1},
         {kPencil, kDropper},
         0,
         false,
         6,
         kPencil},
        {"zero alpha that is not transparent is a new colour",
         {1, 1, 1, 0},
         {kPencil, kDropper},
         17,
         true,
         0,
         kPencil},
        {"the dropper chosen twice returns to itself",
         kNewColor,
         {kPencil, kDropper, kDropper},
         17,
         true,
         0,
         kDropper},
    };
    for (const DropperCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas({4, 4});
        PixelEditor& editor = *canvas.editor;
        canvas.AddTool<PencilTool>();
        canvas.AddTool<LineTool>();
        PixelTool* dropper = canvas.AddTool<DropperTool>();
        canvas.UseStartPalette();
        editor.currentCol = c.selectedBefore;
        for (int index : c.toolsUsed)
            editor.SetTool(index);
        canvas.Layer().SetPixel(2, 1, c.pixel);
        canvas.Layer().Apply();
        std::vector<uint8_t> layerBefore = canvas.Layer().bytes();
        std::array<Rgba, 20> paletteBefore = editor.colors;
        Rgba picked = canvas.Layer().GetPixel(2, 1);

        dropper->OnFirstTouch({2, 1});

        if (c.inserted) {
            EXPECT_EQ(editor.colors[0], picked);
            for (int i = 1; i < 18; ++i)
                EXPECT_EQ(editor.colors[i], paletteBefore[i - 1]) << i;
            EXPECT_EQ(editor.colors[18], kBlack);
            EXPECT_EQ(editor.colors[19], kTransparent);
        } else {
            EXPECT_EQ(editor.colors, paletteBefore);
        }
        EXPECT_EQ(editor.currentCol, c.selectedAfter);
        EXPECT_EQ(editor.currentToolIndex, c.toolAfter);
        EXPECT_EQ(editor.currentTool, editor.tools[c.toolAfter]);
        EXPECT_EQ(canvas.Layer().bytes(), layerBefore) << "the dropper changed pixels";
    }
}

TEST(DropperTool, PickingTheSameColourAgainSelectsSwatchZero) {
    TestCanvas canvas({4, 4});
    PixelEditor& editor = *canvas.editor;
    canvas.AddTool<PencilTool>();
    PixelTool* dropper = canvas.AddTool<DropperTool>();
    canvas.UseStartPalette();
    canvas.Layer().SetPixel(0, 0, kNewColor);

    editor.SetTool(1);
    dropper->OnFirstTouch({0, 0});
    ASSERT_EQ(editor.currentCol, 0);
    std::array<Rgba, 20> afterFirst = editor.colors;
    editor.SetColor(5);
    editor.SetTool(1);
    dropper->OnFirstTouch({0, 0});

    EXPECT_EQ(editor.colors, afterFirst);
    EXPECT_EQ(editor.currentCol, 0);
    EXPECT_EQ(editor.currentToolIndex, 0);
}

// Transparent picked from the canvas makes the next shape an eraser.
TEST(DropperTool, TransparentPickedMakesTheNextShapeErase) {
    TestCanvas canvas({6, 6});
    PixelEditor& editor = *canvas.editor;
    canvas.AddTool<PencilTool>();
    PixelTool* line = canvas.AddTool<LineTool>();
    PixelTool* dropper = canvas.AddTool<DropperTool>();
    canvas.UseStartPalette();
    test::Fill(canvas.Layer(), test::kBlue);
    canvas.Layer().SetPixel(5, 5, kTransparent);
    editor.SetTool(1);
    editor.SetTool(2);
    dropper->OnFirstTouch({5, 5});
    ASSERT_EQ(editor.currentTool, line);

    line->OnFirstTouch({0, 0});
    editor.touchPosG = {4, 1};
    line->OnDrag();
    line->OnRelease();
    std::vector<Int2> erased = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 5}};
    EXPECT_EQ(test::NonTransparentPixels(canvas.Layer()).size(), 36u - erased.size());
    for (Int2 p : erased)
        EXPECT_TRUE(test::StoresColor(canvas.Layer(), p, kTransparent));
}

}  // namespace
}  // namespace bw
