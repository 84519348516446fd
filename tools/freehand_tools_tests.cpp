#include <gtest/gtest.h>

#include <vector>

#include "raster/test_canvas.h"
#include "tools/eraser_tool.h"
#include "tools/pencil_tool.h"

namespace bw {
namespace {

using test::kBlue;
using test::kRed;
using test::TestCanvas;

enum class Kind { Pencil, Eraser };

struct FreehandCase {
    const char* name;
    Kind tool;
    Rgba color;  // the current colour
    Rgba start;  // the layer before the stroke
    Int2 first;  // the first touch
    // lastTouchPosG at the first drag: the finger may have moved before the touch was confirmed.
    Int2 beforeFirstDrag;
    std::vector<Int2> drags;
    std::vector<Int2> changed;  // the pixels that end in `result`; the others keep `start`
    Rgba result;
};

TEST(FreehandTools, StrokesPaintTheWalkedPixels) {
    const Rgba halfRed{1, 0, 0, 0.5f};
    const FreehandCase cases[] = {
        {"pencil tap", Kind::Pencil, kRed, kTransparent, {3, 2}, {3, 2}, {}, {{3, 2}}, kRed},
        {"eraser tap", Kind::Eraser, kRed, kBlue, {3, 2}, {3, 2}, {}, {{3, 2}}, kTransparent},
        {"pencil drag",
         Kind::Pencil,
         kRed,
         kTransparent,
         {0, 0},
         {0, 0},
         {{4, 1}},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}},
         kRed},
        {"eraser drag",
         Kind::Eraser,
         kRed,
         kBlue,
         {0, 0},
         {0, 0},
         {{4, 1}},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}},
         kTransparent},
        {"pencil in transparent erases",
         Kind::Pencil,
         kTransparent,
         kBlue,
         {0, 0},
         {0, 0},
         {{4, 1}},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}},
         kTransparent},
        {"moves before the first touch is confirmed stay unpainted",
         Kind::Pencil,
         kRed,
         kTransparent,
         {0, 0},
         {2, 3},
         {{5, 3}},
         {{0, 0}, {2, 3}, {3, 3}, {4, 3}, {5, 3}},
         kRed},
        {"away and back repaints without accumulating",
         Kind::Pencil,
         halfRed,
         kBlue,
         {1, 1},
         {1, 1},
         {{4, 1}, {1, 1}, {4, 1}, {2, 1}},
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}},
         halfRed},
        {"segments join into one path",
         Kind::Eraser,
         kRed,
         kBlue,
         {0, 5},
         {0, 5},
         {{1, 4}, {3, 4}, {3, 2}},
         // The diagonal step down truncates its midpoint (0.71, 4.29) to (0, 4).
         {{0, 5}, {0, 4}, {1, 4}, {2, 4}, {3, 4}, {3, 3}, {3, 2}},
         kTransparent},
    };
    for (const FreehandCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas({6, 6});
        PixelEditor& editor = *canvas.editor;
        canvas.UseColor(c.color);
        test::Fill(canvas.Layer(), c.start);
        PixelTool* tool = c.tool == Kind::Pencil
                              ? static_cast<PixelTool*>(canvas.AddTool<PencilTool>())
                              : canvas.AddTool<EraserTool>();
        editor.touchPosG = c.first;
        tool->OnFirstTouch(c.first);
        editor.lastTouchPosG = c.beforeFirstDrag;
        for (Int2 d : c.drags) {
            editor.touchPosG = d;
            tool->OnDrag();
            editor.lastTouchPosG = d;
        }
        tool->OnRelease();

        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                Rgba expected = test::Contains(c.changed, {x, y}) ? c.result : c.start;
                EXPECT_TRUE(test::StoresColor(canvas.Layer(), {x, y}, expected))
                    << x << "," << y << "\n"
                    << test::Picture(canvas.Layer(), c.result);
            }
        }
        EXPECT_EQ(canvas.Layer().appliedBytes(), canvas.Layer().bytes()) << "not applied";
        EXPECT_FALSE(canvas.preview->active());
    }
}

// The colour is read at every step, so a stroke takes the colour current at each drag.
TEST(FreehandTools, PencilReadsTheColourAtEachDrag) {
    TestCanvas canvas({6, 2});
    PixelEditor& editor = *canvas.editor;
    PencilTool* pencil = canvas.AddTool<PencilTool>();
    canvas.UseColor(kRed);
    pencil->OnFirstTouch({0, 0});
    editor.lastTouchPosG = {0, 0};
    editor.touchPosG = {2, 0};
    pencil->OnDrag();
    editor.lastTouchPosG = {2, 0};
    canvas.UseColor(kBlue);
    editor.touchPosG = {5, 0};
    pencil->OnDrag();
    EXPECT_EQ(test::PixelsOf(canvas.Layer(), kRed), (std::vector<Int2>{{0, 0}, {1, 0}}));
    EXPECT_EQ(test::PixelsOf(canvas.Layer(), kBlue),
              (std::vector<Int2>{{2, 0}, {3, 0}, {4, 0}, {5, 0}}));
}

}  // namespace
}  // namespace bw
