#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster/test_canvas.h"
#include "tools/box_tool.h"
#include "tools/circle_tool.h"
#include "tools/line_tool.h"

namespace bw {
namespace {

using test::kBlue;
using test::kRed;
using test::Picture;
using test::Rows;
using test::TestCanvas;

enum class Kind { Line, Box, Circle };

PixelTool* MakeTool(TestCanvas& canvas, Kind kind) {
    switch (kind) {
        case Kind::Line:
            return canvas.AddTool<LineTool>();
        case Kind::Box:
            return canvas.AddTool<BoxTool>();
        case Kind::Circle:
            return canvas.AddTool<CircleTool>();
    }
    return nullptr;
}

const Rgba kHalfRed{1, 0, 0, 0.5f};

struct ShapeCase {
    const char* name;
    Kind tool;
    Rgba color;  // the current colour
    Rgba start;  // the layer before the stroke
    Int2 first;
    std::vector<Int2> drags;  // touchPosG at each drag; the last one is also the release's
    // The preview after the last drag, rows from the top, '#' the colour, ':' the dimmed
    // backdrop; empty to skip.
    std::string preview;
    std::vector<Int2> committed;  // the layer pixels that end in `color`; the others keep `start`
};

const ShapeCase kShapeCases[] = {
    {"line tap",
     Kind::Line,
     kRed,
     kTransparent,
     {2, 3},
     {},
     Rows({"......", "......", "..#...", "......", "......", "......"}),
     {{2, 3}}},
    {"box tap",
     Kind::Box,
     kRed,
     kTransparent,
     {2, 3},
     {},
     Rows({"......", "......", "..#...", "......", "......", "......"}),
     {{2, 3}}},
    {"circle tap",
     Kind::Circle,
     kRed,
     kTransparent,
     {2, 3},
     {},
     Rows({"......", "......", "......", "......", "......", "......"}),
     {}},
    {"line (0,0)-(4,1)",
     Kind::Line,
     kRed,
     kTransparent,
     {0, 0},
     {{2, 1}, {4, 1}},
     Rows({"......", "......", "......", "......", "...##.", "###..."}),
     {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
    {"box (1,1)-(3,4)",
     Kind::Box,
     kRed,
     kTransparent,
     {1, 1},
     {{2, 2}, {3, 4}},
     Rows({"......", ".###..", ".#.#..", ".#.#..", ".###..", "......"}),
     {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {3, 3}, {1, 4}, {2, 4}, {3, 4}}},
    {"box in one column",
     Kind::Box,
     kRed,
     kTransparent,
     {2, 4},
     {{2, 0}},
     "",
     {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}}},
    {"box in one row",
     Kind::Box,
     kRed,
     kTransparent,
     {5, 2},
     {{1, 2}},
     "",
     {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
    {"circle (0,0)-(2,2)",
     Kind::Circle,
     kRed,
     kTransparent,
     {0, 0},
     {{2, 2}},
     Rows({"......", "......", "......", "###...", "#.#...", "###..."}),
     {{1, 0}, {0, 1}, {2, 1}, {1, 2}}},
    {"circle (0,0)-(1,1)",
     Kind::Circle,
     kRed,
     kTransparent,
     {0, 0},
     {{1, 1}},
     Rows({"......", "......", "......", "......", "##....", "##...."}),
     {}},
    {"circle (0,0)-(3,3)",
     Kind::Circle,
     kRed,
     kTransparent,
     {0, 0},
     {{1, 2}, {3, 3}},
     Rows({"......", "......", "g##g..", "#..#..", "#..#..", "g##g.."}),
     {{1, 3}, {2, 3}, {0, 2}, {3, 2}, {0, 1}, {3, 1}, {1, 0}, {2, 0}}},
    {"circle (3,3)-(0,0)",
     Kind::Circle,
     kRed,
     kTransparent,
     {3, 3},
     {{0, 0}},
     "",
     {{1, 3}, {2, 3}, {0, 2}, {3, 2}, {0, 1}, {3, 1}, {1, 0}, {2, 0}}},
    {"circle (3,0)-(0,3)",
     Kind::Circle,
     kRed,
     kTransparent,
     {3, 0},
     {{0, 3}},
     "",
     {{1, 3}, {2, 3}, {0, 2}, {3, 2}, {0, 1}, {3, 1}, {1, 0}, {2, 0}}},
    {"circle one pixel wide",
     Kind::Circle,
     kRed,
     kTransparent,
     {0, 0},
     {{0, 4}},
     Rows({"......", "#.....", "#.....", "#.....", "#.....", "#....."}),
     {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
    {"circle (0,0)-(5,5) leaves the markers out",
     Kind::Circle,
     kRed,
     kBlue,
     {0, 0},
     {{5, 5}},
     Rows({"g.##.g", ".#..#.", "#....#", "#....#", ".#..#.", "g.##.g"}),
     {{2, 5},
      {3, 5},
      {1, 4},
      {4, 4},
      {0, 3},
      {5, 3},
      {0, 2},
      {5, 2},
      {1, 1},
      {4, 1},
      {2, 0},
      {3, 0}}},
    {"erase-mode line",
     Kind::Line,
     kTransparent,
     kBlue,
     {0, 0},
     {{4, 1}},
     Rows({"::::::", "::::::", "::::::", "::::::", ":::..:", "...:::"}),
     {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
    {"erase-mode box",
     Kind::Box,
     kTransparent,
     kBlue,
     {3, 4},
     {{1, 1}},
     Rows({"::::::", ":...::", ":.:.::", ":.:.::", ":...::", "::::::"}),
     {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {3, 3}, {1, 4}, {2, 4}, {3, 4}}},
    {"erase-mode tap",
     Kind::Line,
     kTransparent,
     kBlue,
     {5, 5},
     {},
     Rows({":::::.", "::::::", "::::::", "::::::", "::::::", "::::::"}),
     {{5, 5}}},
    // The corners return to the dimmed backdrop, so the layer keeps its corner pixels.
    {"erase-mode circle (0,0)-(3,3)",
     Kind::Circle,
     kTransparent,
     kBlue,
     {0, 0},
     {{3, 3}},
     Rows({"::::::", "::::::", "g..g::", ".::.::", ".::.::", "g..g::"}),
     {{1, 3}, {2, 3}, {0, 2}, {3, 2}, {0, 1}, {3, 1}, {1, 0}, {2, 0}}},
    {"erase-mode circle (0,0)-(5,5)",
     Kind::Circle,
     kTransparent,
     kBlue,
     {0, 0},
     {{5, 5}},
     Rows({"g:..:g", ":.::.:", ".::::.", ".::::.", ":.::.:", "g:..:g"}),
     {{2, 5},
      {3, 5},
      {1, 4},
      {4, 4},
      {0, 3},
      {5, 3},
      {0, 2},
      {5, 2},
      {1, 1},
      {4, 1},
      {2, 0},
      {3, 0}}},
    {"half-transparent line replaces opaque pixels",
     Kind::Line,
     kHalfRed,
     kBlue,
     {0, 0},
     {{4, 1}},
     "",
     {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
    {"opaque box replaces opaque pixels",
     Kind::Box,
     kRed,
     kBlue,
     {0, 0},
     {{1, 1}},
     "",
     {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    {"line dragged back to the first pixel",
     Kind::Line,
     kRed,
     kTransparent,
     {0, 0},
     {{4, 1}, {0, 0}},
     Rows({"......", "......", "......", "......", "......", "#....."}),
     {{0, 0}}},
    {"box dragged back to the first pixel",
     Kind::Box,
     kRed,
     kTransparent,
     {1, 1},
     {{4, 4}, {1, 1}},
     Rows({"......", "......", "......", "......", ".#....", "......"}),
     {{1, 1}}},
    {"circle dragged back to the first pixel",
     Kind::Circle,
     kRed,
     kTransparent,
     {0, 0},
     {{3, 3}, {0, 0}},
     Rows({"......", "......", "......", "......", "......", "#....."}),
     {{0, 0}}},
};

TEST(ShapeTools, PreviewWhileDraggingAndCommitOnRelease) {
    for (const ShapeCase& c : kShapeCases) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas({6, 6});
        PixelEditor& editor = *canvas.editor;
        canvas.UseColor(c.color);
        test::Fill(canvas.Layer(), c.start);
        test::Fill(canvas.Preview(), kBlue);  // what an earlier stroke left behind
        PixelTool* tool = MakeTool(canvas, c.tool);
        Rgba ink = IsTransparent(c.color) ? kRed : c.color;

        editor.touchPosG = c.first;
        editor.lastTouchPosG = c.first;
        tool->OnFirstTouch(c.first);
        EXPECT_TRUE(canvas.preview->active());
        for (Int2 d : c.drags) {
            editor.touchPosG = d;
            tool->OnDrag();
            editor.lastTouchPosG = d;
        }
        if (!c.preview.empty()) {
            EXPECT_EQ(Picture(canvas.Preview(), ink), c.preview);
        }
        EXPECT_EQ(canvas.Preview().appliedBytes(), canvas.Preview().bytes()) << "not applied";

        tool->OnRelease();

        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                Rgba expected = test::Contains(c.committed, {x, y}) ? c.color : c.start;
                EXPECT_TRUE(test::StoresColor(canvas.Layer(), {x, y}, expected))
                    << x << "," << y << "\n"
                    << Picture(canvas.Layer(), ink);
            }
        }
        EXPECT_EQ(canvas.Layer().appliedBytes(), canvas.Layer().bytes()) << "not applied";
        EXPECT_FALSE(canvas.preview->active());
        EXPECT_EQ(&editor.CurrentTex(), &canvas.Layer());

        // The stroke is over: another release changes nothing.
        std::vector<uint8_t> committed = canvas.Layer().bytes();
        tool->OnRelease();
        EXPECT_EQ(canvas.Layer().bytes(), committed);
    }
}

// The layer is touched only at the release.
TEST(ShapeTools, DraggingLeavesTheLayerAlone) {
    for (Kind kind : {Kind::Line, Kind::Box, Kind::Circle}) {
        TestCanvas canvas({8, 8});
        PixelEditor& editor = *canvas.editor;
        canvas.UseColor(kRed);
        test::Fill(canvas.Layer(), kBlue);
        std::vector<uint8_t> before = canvas.Layer().bytes();
        PixelTool* tool = MakeTool(canvas, kind);
        tool->OnFirstTouch({1, 1});
        for (Int2 d : {Int2{6, 6}, Int2{3, 7}, Int2{7, 2}}) {
            editor.touchPosG = d;
            tool->OnDrag();
        }
        EXPECT_EQ(canvas.Layer().bytes(), before);
        EXPECT_EQ(canvas.Layer().appliedBytes(), before);
    }
}

// A release with no first touch since the last release (a quick tap, a two-finger gesture, a
// tap outside the canvas) hides the preview and commits nothing.
TEST(ShapeTools, ReleaseWithoutFirstTouchOnlyHidesThePreview) {
    for (Kind kind : {Kind::Line, Kind::Box, Kind::Circle}) {
        TestCanvas canvas({6, 6});
        PixelEditor& editor = *canvas.editor;
        canvas.UseColor(kRed);
        test::Fill(canvas.Layer(), kBlue);
        test::Fill(canvas.Preview(), kRed);
        canvas.preview->SetActive(true);
        std::vector<uint8_t> before = canvas.Layer().bytes();
        PixelTool* tool = MakeTool(canvas, kind);
        editor.touchPosG = {3, 3};

        tool->OnRelease();

        EXPECT_FALSE(canvas.preview->active());
        EXPECT_EQ(canvas.Layer().bytes(), before);
        EXPECT_EQ(canvas.Layer().appliedBytes(), before);
    }
}

// A drag that reaches a tool without its own first touch (the dropper hands a stroke back) has
// no preview or first end to draw from; it changes nothing.
TEST(ShapeTools, DragWithoutFirstTouchDrawsNothing) {
    for (Kind kind : {Kind::Line, Kind::Box, Kind::Circle}) {
        TestCanvas canvas({6, 6});
        PixelEditor& editor = *canvas.editor;
        canvas.UseColor(kRed);
        PixelTool* tool = MakeTool(canvas, kind);
        editor.lastTouchPosG = {0, 0};
        editor.touchPosG = {4, 4};
        tool->OnDrag();
        tool->OnRelease();
        EXPECT_EQ(test::NonTransparentPixels(canvas.Layer()), std::vector<Int2>{});
        EXPECT_EQ(test::NonTransparentPixels(canvas.Preview()), std::vector<Int2>{});
        EXPECT_FALSE(canvas.preview->active());
    }
}

// A tap shorter than the confirmation delay: the release comes first, the first touch after it,
// and the preview stays until the next release commits it.
TEST(ShapeTools, FirstTouchAfterItsReleaseCommitsAtTheNextRelease) {
    for (Kind kind : {Kind::Line, Kind::Box}) {
        TestCanvas canvas({6, 6});
        PixelEditor& editor = *canvas.editor;
        canvas.UseColor(kRed);
        PixelTool* tool = MakeTool(canvas, kind);
        editor.touchPosG = {2, 2};
        tool->OnRelease();
        tool->OnFirstTouch({2, 2});
        EXPECT_TRUE(canvas.preview->active());
        EXPECT_EQ(test::NonTransparentPixels(canvas.Layer()), std::vector<Int2>{});
        editor.touchPosG = {5, 0};  // the next touch ends elsewhere
        tool->OnRelease();
        EXPECT_EQ(test::NonTransparentPixels(canvas.Layer()), (std::vector<Int2>{{2, 2}}));
        EXPECT_FALSE(canvas.preview->active());
    }
}

}  // namespace
}  // namespace bw
