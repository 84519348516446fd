/*
 * Plays whole strokes of the pencil and the eraser on a small test host and compares the layer
 * with the pixels the walk should reach. A table drives both tools through the same steps: fill
 * the layer, touch, drag, release, then check every pixel. A separate test changes the host's
 * colour between two drags of one stroke.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tools/eraser_tool.h"
#include "tools/pencil_tool.h"
#include "tools/tool_test_host.h"

namespace bw {
namespace {

using test::kBlue;
using test::kRed;
using test::StrokeDriver;
using test::ToolTestHost;

// Selects which tool the loop builds for a case.
enum class Kind { Pencil, Eraser };

struct FreehandCase {
    const char* name;
    Kind tool;
    Rgba color;  // the current colour
    Rgba start;  // the layer before the stroke
    Int2 first;  // the first touch
    // Where the finger is when the first touch is confirmed: it may have moved on since the
    // touch began, and the first drag starts there.
    Int2 beforeFirstDrag;
    // Each drag goes on from the end of the one before; an empty list makes the stroke a tap.
    std::vector<Int2> drags;
    std::vector<Int2> changed;  // the pixels that end in `result`; the others keep `start`
    Rgba result;
};

TEST(FreehandTools, StrokesPaintTheWalkedPixels) {
    // Half alpha exposes blending: a brush that mixed with the blue below, or with its own earlier
    // pass, would not leave exactly this colour.
    const Rgba halfRed{1, 0, 0, 0.5f};
    // The line from (0, 0) to (4, 1) stays below height 1 until its very end, so truncation keeps
    // x = 0 to 3 in row 0 and only the end pixel lands in row 1. Rounding would move some of them
    // up.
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
        ToolTestHost host({6, 6});
        host.color = c.color;
        test::Fill(host.Layer(), c.start);
        // Tool and host are new for each case, so no stroke state or pixels carry over from the
        // case before.
        std::unique_ptr<PixelTool> tool;
        if (c.tool == Kind::Pencil)
            tool = std::make_unique<PencilTool>();
        else
            tool = std::make_unique<EraserTool>();
        StrokeDriver stroke(*tool, host);
        stroke.Begin(c.first, c.beforeFirstDrag);
        for (Int2 d : c.drags)
            stroke.DragTo(d);
        stroke.Release();

        // The whole layer is compared, not just the listed pixels, so a stray write fails as
        // surely as a missing one.
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                Rgba expected = test::Contains(c.changed, {x, y}) ? c.result : c.start;
                EXPECT_TRUE(test::StoresColor(host.Layer(), {x, y}, expected))
                    << x << "," << y << "\n"
                    << test::Picture(host.Layer(), c.result);
            }
        }
        // The layer's bytes can be right while the last writes still wait for Apply; comparing
        // both copies catches a tool that skips it.
        EXPECT_EQ(host.Layer().appliedBytes(), host.Layer().bytes()) << "not applied";
        EXPECT_FALSE(host.previewShown);
        // Freehand tools write straight to the layer, so the preview must stay hidden and empty.
        EXPECT_EQ(test::NonTransparentPixels(host.Preview()), std::vector<Int2>{});
    }
}

// The colour is read at every step, so a stroke takes the colour current at each drag.
TEST(FreehandTools, PencilReadsTheColourAtEachDrag) {
    ToolTestHost host({6, 2});
    PencilTool pencil;
    StrokeDriver stroke(pencil, host);
    host.color = kRed;
    stroke.Begin({0, 0});
    stroke.DragTo({2, 0});
    host.color = kBlue;
    stroke.DragTo({5, 0});
    // Pixel (2, 0) belongs to both drags: the first paints it red, then the second repaints it
    // blue because a walk includes its starting pixel. That leaves two red pixels and four blue
    // ones.
    EXPECT_EQ(test::PixelsOf(host.Layer(), kRed), (std::vector<Int2>{{0, 0}, {1, 0}}));
    EXPECT_EQ(test::PixelsOf(host.Layer(), kBlue),
              (std::vector<Int2>{{2, 0}, {3, 0}, {4, 0}, {5, 0}}));
}

}  // namespace
}  // namespace bw
