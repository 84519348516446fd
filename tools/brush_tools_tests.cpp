/*
 * Checks how the size setting widens the strokes of the pencil, eraser and line tools. Strokes are
 * played on a test host, the pixels that differ from the starting colour are collected, and that
 * set is compared with a prediction made by growing the one-pixel stroke by the radius. Separate
 * tests pin a literal picture, the line's preview before its commit, and the conversion from
 * setting to radius.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "tools/brush_size.h"
#include "tools/eraser_tool.h"
#include "tools/line_tool.h"
#include "tools/pencil_tool.h"
#include "tools/tool_test_host.h"

namespace bw {
namespace {

using test::kBlue;
using test::kRed;
using test::StrokeDriver;
using test::ToolTestHost;

enum class Kind { Pencil, Eraser, Line };

// The chosen size goes into the first current value, the one BrushRadius reads. A kind without a
// branch here would leave the pointer null and crash on the settings line.
std::unique_ptr<PixelTool> MakeTool(Kind kind, float size) {
    std::unique_ptr<PixelTool> tool;
    if (kind == Kind::Pencil) tool = std::make_unique<PencilTool>();
    if (kind == Kind::Eraser) tool = std::make_unique<EraserTool>();
    if (kind == Kind::Line) tool = std::make_unique<LineTool>();
    // As the scene gives them: "Size" from 0 to 7 in whole steps.
    tool->settings = {ToolSetting{"Size", SettingType::Slider, 0, 7, 0, 1, {}}};
    tool->currentValues = {size};
    return tool;
}

// A stroke as the editor delivers it: the first touch, then a drag per pixel reached.
void Play(PixelTool& tool, ToolTestHost& host, const std::vector<Int2>& path) {
    // The path needs at least one point, since its front is the first touch; a path of one point
    // is a tap with no drag.
    StrokeDriver stroke(tool, host);
    stroke.Begin(path.front());
    for (size_t i = 1; i < path.size(); ++i)
        stroke.DragTo(path[i]);
    stroke.Release();
}

// Painting in the starting colour goes unnoticed here, so callers must pick a start that differs
// from the ink.
std::set<std::pair<int, int>> ChangedPixels(const PixelTexture& tex, Rgba start) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < tex.height(); ++y)
        for (int x = 0; x < tex.width(); ++x)
            if (!test::StoresColor(tex, {x, y}, start)) out.insert({x, y});
    return out;
}

// Every pixel within `radius` of a pixel of `pixels` along both axes, inside the frame.
std::set<std::pair<int, int>> Dilate(const std::set<std::pair<int, int>>& pixels, int radius,
                                     Int2 size) {
    // The set merges overlapping squares, and the bounds test cuts them at the frame: radius 1
    // around {0, 9} in a 12 by 10 frame leaves x 0 to 1 and y 8 to 9, four pixels.
    std::set<std::pair<int, int>> out;
    for (auto [px, py] : pixels)
        for (int y = py - radius; y <= py + radius; ++y)
            for (int x = px - radius; x <= px + radius; ++x)
                if (x >= 0 && y >= 0 && x < size.x && y < size.y) out.insert({x, y});
    return out;
}

// The first point of the path is the touch, the others are drags.
struct BrushCase {
    const char* name;
    std::vector<Int2> path;
};

// The rule, for every tool that reads the size: a stroke of size n paints exactly the pixels
// within n of what the same stroke paints at size 0, in the same colour, and the size-0 stroke
// is the plain one-pixel stroke the other tests pin down.
TEST(BrushTools, SizeNPaintsTheSquareAroundEveryPixelOfThePlainStroke) {
    const Int2 frame{12, 10};
    const BrushCase strokes[] = {
        {"tap in the middle", {{6, 5}}},
        {"tap in a corner", {{0, 9}}},
        {"horizontal drag", {{2, 3}, {9, 3}}},
        {"steep diagonal in steps", {{1, 0}, {2, 3}, {4, 8}}},
        {"along the edge and back", {{11, 0}, {11, 9}, {8, 9}}},
    };
    for (Kind kind : {Kind::Pencil, Kind::Eraser, Kind::Line}) {
        for (const BrushCase& c : strokes) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(kind == Kind::Pencil   ? "pencil"
                         : kind == Kind::Eraser ? "eraser"
                                                : "line");
            // Erasing a clear layer would change nothing to measure, so the eraser starts on blue
            // while the other tools start on clear.
            const Rgba start = kind == Kind::Eraser ? kBlue : kTransparent;
            ToolTestHost plainHost(frame);
            plainHost.color = kRed;
            test::Fill(plainHost.Layer(), start);
            Play(*MakeTool(kind, 0), plainHost, c.path);
            // The same tool at size 0 supplies the reference, so the comparison doesn't depend on
            // which pixels a tool picks between two path points.
            const auto plain = ChangedPixels(plainHost.Layer(), start);
            // An empty reference would grow to an empty set, and a tool that paints nothing would
            // then pass at every size.
            ASSERT_FALSE(plain.empty());
            const Rgba ink = kind == Kind::Eraser ? kTransparent : kRed;

            for (int n = 1; n <= 3; ++n) {
                SCOPED_TRACE(n);
                // Each size gets its own host and tool, so no paint or stroke state carries over
                // from the size before.
                ToolTestHost host(frame);
                host.color = kRed;
                test::Fill(host.Layer(), start);
                Play(*MakeTool(kind, static_cast<float>(n)), host, c.path);
                EXPECT_EQ(ChangedPixels(host.Layer(), start), Dilate(plain, n, frame))
                    << test::Picture(host.Layer(), ink);
                // The set comparison proves only where pixels changed; this loop proves that they
                // took the ink.
                for (auto [x, y] : ChangedPixels(host.Layer(), start))
                    EXPECT_TRUE(test::StoresColor(host.Layer(), {x, y}, ink)) << x << "," << y;
                EXPECT_EQ(host.Layer().appliedBytes(), host.Layer().bytes()) << "not applied";
                EXPECT_FALSE(host.previewShown);
            }
        }
    }
}

TEST(BrushTools, SizeTwoTapPaintsAFiveByFiveSquare) {
    ToolTestHost host({9, 8});
    host.color = kRed;
    auto pencil = MakeTool(Kind::Pencil, 2);
    Play(*pencil, host, {{4, 3}});
    // The first row drawn is the highest y. Radius 2 around {4, 3} covers x 2 to 6 and y 1 to 5,
    // which leaves two blank rows above the square and one below in a frame 8 high.
    EXPECT_EQ(host.Draw({{'.', kTransparent}, {'#', kRed}}), ToolTestHost::Join({
                                                                 ".........",
                                                                 ".........",
                                                                 "..#####..",
                                                                 "..#####..",
                                                                 "..#####..",
                                                                 "..#####..",
                                                                 "..#####..",
                                                                 ".........",
                                                             }));
}

// The line keeps its preview: the thick line shows over the canvas while dragging, the layer
// waits for the release; in erase mode the cut-out in the dimmed preview is as thick.
TEST(BrushTools, ThickLineIsPreviewedThenCommitted) {
    // A clear current colour is what puts the line in erase mode.
    for (Rgba color : {kRed, kTransparent}) {
        SCOPED_TRACE(color == kRed ? "paint" : "erase");
        ToolTestHost host({10, 8});
        host.color = color;
        test::Fill(host.Layer(), kBlue);
        auto line = MakeTool(Kind::Line, 1);
        StrokeDriver stroke(*line, host);
        // The stroke is driven by hand instead of through Play, because the preview and the layer
        // must be inspected before the release.
        stroke.Begin({2, 2});
        // The first touch already shows the brush's square.
        const Rgba backdrop = color == kRed ? kTransparent : Rgba{0, 0, 0, 0.3f};
        // The backdrop is what the preview holds away from the line: clear when painting, dimmed
        // black when erasing. Counting pixels that differ from it finds the painted line in one
        // mode and the cut-out in the other.
        EXPECT_EQ(ChangedPixels(host.Preview(), backdrop), Dilate({{2, 2}}, 1, {10, 8}));
        stroke.DragTo({7, 2});
        EXPECT_TRUE(host.previewShown);
        // Six plain pixels grown by 1 give x 1 to 8 and y 1 to 3, 24 pixels, all inside the frame.
        EXPECT_EQ(ChangedPixels(host.Preview(), backdrop),
                  Dilate({{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}, 1, {10, 8}));
        EXPECT_EQ(ChangedPixels(host.Layer(), kBlue), (std::set<std::pair<int, int>>{}))
            << "the layer waits for the release";
        stroke.Release();
        EXPECT_EQ(ChangedPixels(host.Layer(), kBlue),
                  Dilate({{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}, 1, {10, 8}));
        for (auto [x, y] : ChangedPixels(host.Layer(), kBlue))
            EXPECT_TRUE(test::StoresColor(host.Layer(), {x, y}, color));
    }
}

TEST(BrushTools, RadiusFollowsTheSizeSetting) {
    struct Case {
        float value;
        int radius;
    };
    // Fractions are cut, not rounded, so 2.9 gives 2 and 0.6 gives 0. Negative values and NaN fail
    // the "at least 1" test and give 0, while 1e9 is capped at the maximum before any conversion
    // to an integer.
    const Case cases[] = {{0, 0},
                          {0.6f, 0},
                          {1, 1},
                          {2.9f, 2},
                          {7, 7},
                          {-3, 0},
                          {1e9f, kMaxBrushRadius},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        PencilTool pencil;
        pencil.currentValues = {c.value};
        EXPECT_EQ(BrushRadius(pencil), c.radius) << c.value;
    }
    // With no current values the radius must come back as 0 without reading a first element.
    PencilTool bare;
    EXPECT_EQ(BrushRadius(bare), 0) << "a tool without settings draws one pixel";
}

}  // namespace
}  // namespace bw
