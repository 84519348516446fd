/*
 * Drives the line, box and circle tools through whole strokes on a small test host and compares
 * the pixels that result. A table of strokes covers the preview while dragging and the layer after
 * the release, in normal and in erase mode. The other tests break the usual order of first touch,
 * drag and release, and check that the layer changes only when a first touch is waiting to be
 * committed. Every test builds its own host, tool and driver, so no stroke state passes from one
 * case to the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/box_tool.h"
#include "tools/circle_tool.h"
#include "tools/line_tool.h"
#include "tools/tool_test_host.h"

namespace bw {
namespace {

using test::kBlue;
using test::kRed;
using test::Picture;
using test::Rows;
using test::StrokeDriver;
using test::ToolTestHost;

enum class Kind { Line, Box, Circle };

// The switch names every Kind, so the null return is reached only by a value outside the enum. A
// new Kind needs its own case here, since the tests dereference the result unchecked.
std::unique_ptr<PixelTool> MakeTool(Kind kind) {
    switch (kind) {
        case Kind::Line:
            return std::make_unique<LineTool>();
        case Kind::Box:
            return std::make_unique<BoxTool>();
        case Kind::Circle:
            return std::make_unique<CircleTool>();
    }
    return nullptr;
}

// An alpha between 0 and 1 tells replacing from blending: committed over blue, the layer must hold
// exactly this colour and not a mix of the two.
const Rgba kHalfRed{1, 0, 0, 0.5f};

// One stroke on a 6 × 6 frame. Positions count y from the bottom while pictures are written from
// the top, so the last string of a picture is y = 0: in the line from (0,0) to (4,1), "###..." is
// the bottom row and "...##." the one above it. With no drags the stroke is a tap, released where
// it began.
struct ShapeCase {
    const char* name;
    Kind tool;
    Rgba color;  // the current colour
    Rgba start;  // the layer before the stroke
    Int2 first;
    std::vector<Int2> drags;  // the pixel of each drag; the last one is also the release's
    // The preview after the last drag, rows from the top, '#' the colour, ':' the dimmed
    // backdrop; empty to skip.
    std::string preview;
    std::vector<Int2> committed;  // the layer pixels that end in `color`; the others keep `start`
};

// In these pictures '.' is a transparent pixel: the untouched backdrop in normal mode, but the
// shape itself in erase mode, where the backdrop is ':'. A circle's preview can hold corner
// markers that are not committed. For (0,0)-(3,3) the four 'g' pixels (0,0), (3,0), (0,3) and
// (3,3) are missing from the committed list. For (0,0)-(1,1) all four pixels are corners, so
// nothing is committed although the preview shows a full square. A circle one pixel wide commits
// its whole column, ends included.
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

// Checks each case at three moments: after the last drag, after the release, and after a second
// release. The 6 × 6 host has to match the size of the pictures in the table and the bounds of the
// loops below.
TEST(ShapeTools, PreviewWhileDraggingAndCommitOnRelease) {
    for (const ShapeCase& c : kShapeCases) {
        SCOPED_TRACE(c.name);
        ToolTestHost host({6, 6});
        host.color = c.color;
        test::Fill(host.Layer(), c.start);
        test::Fill(host.Preview(), kBlue);  // what an earlier stroke left behind
        std::unique_ptr<PixelTool> tool = MakeTool(c.tool);
        StrokeDriver stroke(*tool, host);
        // In erase mode the current colour is transparent, which the pictures already show as '.',
        // so red takes its place as the colour that '#' stands for.
        Rgba ink = IsTransparent(c.color) ? kRed : c.color;

        stroke.Begin(c.first);
        EXPECT_TRUE(host.previewShown);
        for (Int2 d : c.drags)
            stroke.DragTo(d);
        // An empty string means that the case has no picture, not that the preview should be
        // blank; a blank one is written out in full, as for the circle tap.
        if (!c.preview.empty()) {
            EXPECT_EQ(Picture(host.Preview(), ink), c.preview);
        }
        // The two byte arrays differ if the last write to the preview was not followed by Apply,
        // which the picture alone would not reveal.
        EXPECT_EQ(host.Preview().appliedBytes(), host.Preview().bytes()) << "not applied";

        stroke.Release();

        // Goes over the whole frame and not just the committed list, so a stray pixel fails the
        // case as surely as a missing one. The picture in the message shows the whole layer beside
        // the failing position.
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                Rgba expected = test::Contains(c.committed, {x, y}) ? c.color : c.start;
                EXPECT_TRUE(test::StoresColor(host.Layer(), {x, y}, expected))
                    << x << "," << y << "\n"
                    << Picture(host.Layer(), ink);
            }
        }
        EXPECT_EQ(host.Layer().appliedBytes(), host.Layer().bytes()) << "not applied";
        EXPECT_FALSE(host.previewShown);

        // The stroke is over: another release changes nothing.
        std::vector<uint8_t> committed = host.Layer().bytes();
        // Committing a second time would alter the bytes or leave a trace in the host's calls, so
        // both are compared.
        stroke.Release();
        EXPECT_EQ(host.Layer().bytes(), committed);
        EXPECT_EQ(host.calls, std::vector<std::string>{});
    }
}

// The layer is touched only at the release.
TEST(ShapeTools, DraggingLeavesTheLayerAlone) {
    for (Kind kind : {Kind::Line, Kind::Box, Kind::Circle}) {
        ToolTestHost host({8, 8});
        host.color = kRed;
        test::Fill(host.Layer(), kBlue);
        std::vector<uint8_t> before = host.Layer().bytes();
        std::unique_ptr<PixelTool> tool = MakeTool(kind);
        StrokeDriver stroke(*tool, host);
        stroke.Begin({1, 1});
        // The box spanned from (1,1) first shrinks in width and then in height, so the drags pass
        // through shapes that do not cover one another.
        for (Int2 d : {Int2{6, 6}, Int2{3, 7}, Int2{7, 2}})
            stroke.DragTo(d);
        EXPECT_EQ(host.Layer().bytes(), before);
        // The applied bytes are compared as well, so that a change which was applied to the layer
        // and then undone in memory still fails.
        EXPECT_EQ(host.Layer().appliedBytes(), before);
    }
}

// A release with no first touch since the last release (a quick tap, a two-finger gesture, a
// tap outside the canvas) hides the preview and commits nothing.
TEST(ShapeTools, ReleaseWithoutFirstTouchOnlyHidesThePreview) {
    for (Kind kind : {Kind::Line, Kind::Box, Kind::Circle}) {
        ToolTestHost host({6, 6});
        host.color = kRed;
        test::Fill(host.Layer(), kBlue);
        // The preview is red and the layer blue, so a commit that should not happen would show up
        // as changed layer bytes.
        test::Fill(host.Preview(), kRed);
        host.ShowPreview(true);
        std::vector<uint8_t> before = host.Layer().bytes();
        std::unique_ptr<PixelTool> tool = MakeTool(kind);
        StrokeDriver stroke(*tool, host);
        // Only places the finger: without stroke.Begin the tool has had no first touch when the
        // release arrives.
        stroke.Touch({3, 3});

        stroke.Release();

        EXPECT_FALSE(host.previewShown);
        EXPECT_EQ(host.Layer().bytes(), before);
        EXPECT_EQ(host.Layer().appliedBytes(), before);
    }
}

// A drag that reaches a tool without its own first touch (the dropper hands a stroke back) has
// no preview or first end to draw from; it changes nothing.
TEST(ShapeTools, DragWithoutFirstTouchDrawsNothing) {
    for (Kind kind : {Kind::Line, Kind::Box, Kind::Circle}) {
        ToolTestHost host({6, 6});
        host.color = kRed;
        std::unique_ptr<PixelTool> tool = MakeTool(kind);
        StrokeDriver stroke(*tool, host);
        stroke.Touch({0, 0});
        // The tool must turn this drag down by itself. Both textures are checked afterwards,
        // because a shape left in the preview would be wrong even with the layer untouched.
        stroke.DragTo({4, 4});
        stroke.Release();
        EXPECT_EQ(test::NonTransparentPixels(host.Layer()), std::vector<Int2>{});
        EXPECT_EQ(test::NonTransparentPixels(host.Preview()), std::vector<Int2>{});
        EXPECT_FALSE(host.previewShown);
    }
}

// A tap shorter than the confirmation delay: the release comes first, the first touch after it,
// and the preview stays until the next release commits it.
TEST(ShapeTools, FirstTouchAfterItsReleaseCommitsAtTheNextRelease) {
    // The circle is left out because its tap commits no pixels, as the "circle tap" case shows, so
    // the final check for (2,2) could not hold for it.
    for (Kind kind : {Kind::Line, Kind::Box}) {
        ToolTestHost host({6, 6});
        host.color = kRed;
        std::unique_ptr<PixelTool> tool = MakeTool(kind);
        StrokeDriver stroke(*tool, host);
        stroke.Touch({2, 2});
        stroke.Release();
        stroke.Begin({2, 2});
        EXPECT_TRUE(host.previewShown);
        // The release came before the first touch, so it had nothing to commit; the pixel drawn by
        // Begin is still in the preview alone.
        EXPECT_EQ(test::NonTransparentPixels(host.Layer()), std::vector<Int2>{});
        stroke.Touch({5, 0});  // the next touch ends elsewhere
        stroke.Release();
        // Only (2,2) may be set. A pixel at (5,0), or a line or box reaching to it, would mean
        // that the release had drawn to the finger's latest position.
        EXPECT_EQ(test::NonTransparentPixels(host.Layer()), (std::vector<Int2>{{2, 2}}));
        EXPECT_FALSE(host.previewShown);
    }
}

}  // namespace
}  // namespace bw
