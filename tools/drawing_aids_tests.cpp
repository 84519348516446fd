// The drawing aids at the level of the tools: each rule checked against what the test works out
// itself from the plain tools, which the other tool tests pin down pixel by pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/box_tool.h"
#include "tools/brush_size.h"
#include "tools/bucket_tool.h"
#include "tools/circle_tool.h"
#include "tools/eraser_tool.h"
#include "tools/freehand_stroke.h"
#include "tools/line_tool.h"
#include "tools/outline_tool.h"
#include "tools/paste_tool.h"
#include "tools/pencil_tool.h"
#include "tools/shadow_tool.h"
#include "tools/symmetry.h"
#include "tools/tool_options.h"
#include "tools/tool_test_host.h"

namespace bw {
namespace {

using test::kBlue;
using test::kRed;
using test::StoresColor;
using test::StrokeDriver;
using test::ToolTestHost;

constexpr Rgba kGreen{0, 1, 0, 1};
// The paint of the aids-off comparison. It is none of the colours that the test's random layers
// are built from, so a painted pixel shows up whatever it lands on.
constexpr Rgba kGrey{0.5f, 0.5f, 0.5f, 1};

// The tools these tests can build. A new entry needs a case in NameOf and in MakeTool, and a place
// in the hand-written kind lists of the tests that should cover it; nothing walks the enum by
// itself.
enum class Kind { Pencil, Eraser, Line, Box, Circle, Bucket, Outline, Shadow, Paste };

// Gives the failure traces a readable name; no check depends on the text.
const char* NameOf(Kind k) {
    switch (k) {
        case Kind::Pencil:
            return "pencil";
        case Kind::Eraser:
            return "eraser";
        case Kind::Line:
            return "line";
        case Kind::Box:
            return "box";
        case Kind::Circle:
            return "circle";
        case Kind::Bucket:
            return "bucket";
        case Kind::Outline:
            return "outline";
        case Kind::Shadow:
            return "shadow";
        case Kind::Paste:
            return "paste";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that checks enum switches can point out a kind left without a case.
    return "?";
}

// A tool as the scene makes it: the size first where it has one, then its aids, all off; or
// with `bare` as the older tests make it, without any aid.
std::unique_ptr<PixelTool> MakeTool(Kind kind, bool bare = false, float size = 0) {
    std::unique_ptr<PixelTool> tool;
    std::vector<ToolSetting> aids;
    // Set for the pencil, the eraser and the line, which get a Size slider. For every other kind
    // the `size` argument has no effect.
    bool sized = false;
    switch (kind) {
        case Kind::Pencil:
            tool = std::make_unique<PencilTool>();
            aids = PencilAids();
            sized = true;
            break;
        case Kind::Eraser:
            tool = std::make_unique<EraserTool>();
            aids = EraserAids();
            sized = true;
            break;
        case Kind::Line:
            tool = std::make_unique<LineTool>();
            sized = true;
            break;
        case Kind::Box:
            tool = std::make_unique<BoxTool>();
            aids = ShapeAids();
            break;
        case Kind::Circle:
            tool = std::make_unique<CircleTool>();
            aids = ShapeAids();
            break;
        case Kind::Bucket:
            tool = std::make_unique<BucketTool>();
            aids = BucketAids();
            break;
        case Kind::Outline:
            tool = std::make_unique<OutlineTool>();
            break;
        case Kind::Shadow:
            tool = std::make_unique<ShadowTool>();
            break;
        case Kind::Paste:
            tool = std::make_unique<PasteTool>();
            break;
    }
    // Pushed before the aids so that Size is settings[0]. The write to currentValues[0] at the end
    // depends on this position; with the aids first, that write would change an aid instead.
    if (sized) tool->settings.push_back(ToolSetting{"Size", SettingType::Slider, 0, 7, 0, 1, {}});
    if (!bare)
        for (ToolSetting& a : aids)
            tool->settings.push_back(std::move(a));
    // Awake comes after the last setting is added and before the size is written, because values
    // are addressed by their setting's index and the list has to be complete by then.
    tool->Awake();
    if (sized) tool->currentValues[0] = size;
    return tool;
}

// Sets an option by its control name, using the fact that settings[i] and currentValues[i] belong
// together. A name the tool has no setting for changes nothing, which lets a test apply the same
// choices to several kinds of tool. Call it on a tool that MakeTool has returned, since it writes
// into values that exist only for a finished settings list.
void Choose(PixelTool& tool, std::string_view control, int choice) {
    for (size_t i = 0; i < tool.settings.size(); ++i)
        if (tool.settings[i].control == control) tool.currentValues[i] = static_cast<float>(choice);
}

// Finds the pixels whose four stored bytes differ from an earlier copy of the texture's bytes.
// `before` must come from a texture of the same size, or the offsets point at other pixels. A
// pixel painted over with the bytes it already had does not count, so tests choose a paint that
// differs from the ground. The set is ordered by x, then by y.
std::set<std::pair<int, int>> Changed(const std::vector<uint8_t>& before, const PixelTexture& tex) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < tex.height(); ++y)
        for (int x = 0; x < tex.width(); ++x) {
            // Pixels are stored row by row, four bytes each: in a texture 13 wide, pixel (2, 1)
            // starts at byte (1 * 13 + 2) * 4 = 60.
            size_t i = (static_cast<size_t>(y) * tex.width() + x) * 4;
            if (!std::equal(before.begin() + static_cast<std::ptrdiff_t>(i),
                            before.begin() + static_cast<std::ptrdiff_t>(i + 4),
                            tex.bytes().begin() + static_cast<std::ptrdiff_t>(i)))
                out.insert({x, y});
        }
    return out;
}

// Turns a set from Changed into the Int2 list that the stroke helpers take, keeping the set's
// order of x, then y. The order in which the stroke was drawn is lost.
std::vector<Int2> AsList(const std::set<std::pair<int, int>>& s) {
    std::vector<Int2> out;
    for (auto [x, y] : s)
        out.push_back({x, y});
    return out;
}

// The pixels a finger passes when it wobbles from one corner of the frame to the other: one
// step of one or two pixels along each axis per frame, sometimes along one axis only; with
// `turns`, now and then a pixel back, so that the stroke goes over itself.
std::vector<Int2> WobblyDiagonal(std::mt19937& rng, Int2 size, bool turns = false) {
    // The path starts at (1, 1) and ends at (size.x - 2, size.y - 2), so one pixel stays free
    // along each edge of the frame. The loop runs until both coordinates have arrived.
    std::vector<Int2> path{{1, 1}};
    Int2 p{1, 1};
    while (p.x < size.x - 2 || p.y < size.y - 2) {
        // The remainder is taken straight from the engine. The standard fixes the output of
        // mt19937 for a seed, whereas its distributions may differ between libraries, so a seed
        // names the same path everywhere.
        int dx = static_cast<int>(rng() % 3);
        int dy = static_cast<int>(rng() % 3);
        // A step of nothing becomes a step to the right. At the right margin the clamp below can
        // still hold the point in place, so the path may contain the same pixel twice in a row.
        if (dx == 0 && dy == 0) dx = 1;
        // The clamp shortens the last steps instead of letting them pass the end: in a frame 13
        // wide, a step of 2 from x = 10 stops at 11.
        p = {std::min(p.x + dx, size.x - 2), std::min(p.y + dy, size.y - 2)};
        // The step back is taken after the clamp, so a point that had reached the last column can
        // leave it again, and the loop goes on until it returns.
        if (turns && rng() % 4 == 0) p.x = std::max(1, p.x - 1);
        path.push_back(p);
    }
    return path;
}

// A layer of its own random colours, kept so that the effect of each pixel can be followed.
void RandomLayer(ToolTestHost& host, std::mt19937& rng, const std::vector<Rgba>& colors) {
    // Draws once per pixel, so two generators with the same seed give two hosts the same layer and
    // are left in the same state. `colors` must not be empty, as its size is the divisor; a colour
    // listed twice comes up twice as often.
    std::vector<Rgba> pixels(host.Count());
    for (Rgba& p : pixels)
        p = colors[rng() % colors.size()];
    host.Fill(pixels);
}

// Whether every image of every pixel under the axes stores the pixel's own bytes.
::testing::AssertionResult Symmetric(const PixelTexture& tex, const SymmetryAxes& axes) {
    // Looks at every pixel rather than at one half, because an axis off the middle leaves no fixed
    // half to walk. It stops at the first pair that differs and names both places.
    for (int y = 0; y < tex.height(); ++y) {
        for (int x = 0; x < tex.width(); ++x) {
            for (Int2 q : ImagesOf(axes, {x, y})) {
                // With an axis off the middle some images fall outside the texture. They have no
                // bytes to compare and are skipped, so such a pixel puts no condition on the
                // result.
                if (!tex.Contains(q.x, q.y)) continue;
                size_t a = (static_cast<size_t>(y) * tex.width() + x) * 4;
                size_t b = (static_cast<size_t>(q.y) * tex.width() + q.x) * 4;
                if (!std::equal(tex.bytes().begin() + static_cast<std::ptrdiff_t>(a),
                                tex.bytes().begin() + static_cast<std::ptrdiff_t>(a + 4),
                                tex.bytes().begin() + static_cast<std::ptrdiff_t>(b)))
                    return ::testing::AssertionFailure()
                           << "(" << x << ", " << y << ") and its image (" << q.x << ", " << q.y
                           << ") differ";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// ---- The mirror images of a pixel ------------------------------------------------------------

TEST(MirrorImages, ReflectAcrossEdgesAndCentresEachOnce) {
    // The axes are written as vertical on, horizontal on, vertical position, horizontal position.
    // Positions count half pixels, so that an axis can lie on an edge or through a centre: the
    // image of x is position - 1 - x. With 16, x = 3 goes to 12 and the axis is the edge between
    // columns 7 and 8; with 15, it runs through column 7, which is its own image.
    struct Case {
        const char* name;
        SymmetryAxes axes;
        Int2 p;
        // The expected images in order: the pixel itself, its image across the vertical axis, the
        // one across the horizontal axis, then the one across both. Images that coincide are
        // listed once, so a pixel on both axes has a single entry.
        std::vector<Int2> images;
    };
    const Case cases[] = {
        {"no axis", {}, {3, 5}, {{3, 5}}},
        {"even width, the middle edge", {true, false, 16, 0}, {3, 5}, {{3, 5}, {12, 5}}},
        {"even width, beside the edge", {true, false, 16, 0}, {7, 0}, {{7, 0}, {8, 0}}},
        {"odd width, the middle column", {true, false, 15, 0}, {7, 2}, {{7, 2}}},
        {"odd width, off the middle", {true, false, 15, 0}, {3, 2}, {{3, 2}, {11, 2}}},
        {"an edge off the middle", {true, false, 6, 0}, {0, 1}, {{0, 1}, {5, 1}}},
        {"a pixel's centre off the middle", {true, false, 7, 0}, {1, 1}, {{1, 1}, {5, 1}}},
        {"horizontal", {false, true, 0, 10}, {2, 1}, {{2, 1}, {2, 8}}},
        {"both", {true, true, 16, 16}, {2, 3}, {{2, 3}, {13, 3}, {2, 12}, {13, 12}}},
        {"both, on the vertical axis", {true, true, 15, 16}, {7, 3}, {{7, 3}, {7, 12}}},
        {"both, on both axes", {true, true, 15, 15}, {7, 7}, {{7, 7}}},
        {"outside the frame", {true, false, 4, 0}, {9, 0}, {{9, 0}, {-6, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MirrorImages got = ImagesOf(c.axes, c.p);
        // Copied into a vector so that the comparison covers order and number as well: a repeated
        // image fails the test even though it names a right pixel.
        std::vector<Int2> list(got.begin(), got.end());
        EXPECT_EQ(list, c.images);
    }
}

// ---- With every aid off, every tool draws what it always drew --------------------------------

TEST(DrawingAids, EveryToolWithItsAidsOffDrawsAsItDidWithoutThem) {
    // All nine kinds. The ones without a pixel-perfect, dither or similar setting are here too,
    // and for them the two tools are built alike.
    const Kind kinds[] = {Kind::Pencil, Kind::Eraser,  Kind::Line,   Kind::Box,  Kind::Circle,
                          Kind::Bucket, Kind::Outline, Kind::Shadow, Kind::Paste};
    const std::vector<Rgba> colors = {kTransparent, kRed, kBlue, kGreen};
    for (Kind kind : kinds) {
        // Both sizes matter for the pencil, the eraser and the line; the other kinds ignore the
        // size and run the same strokes twice.
        for (float size : {0.0f, 2.0f}) {
            for (uint32_t seed = 1; seed <= 6; ++seed) {
                SCOPED_TRACE(std::string(NameOf(kind)) + " size " + std::to_string(size) +
                             " seed " + std::to_string(seed));
                // Equal seeds give both hosts the same random layer. The path is then drawn from
                // rngA once and played to both, so the tools differ in their settings and in
                // nothing else.
                std::mt19937 rngA(seed), rngB(seed);
                ToolTestHost a({13, 11}), b({13, 11});
                RandomLayer(a, rngA, colors);
                RandomLayer(b, rngB, colors);
                // Seeds 3 and 6 paint with transparent, so that clearing pixels is compared as
                // well as colouring them.
                a.color = b.color = seed % 3 == 0 ? kTransparent : kGrey;
                // The paste tool needs something to paste. Both hosts share the one buffer, and
                // its two painted pixels sit in opposite corners.
                TexturePtr buffer = MakeTexture(3, 2);
                buffer->SetPixel(0, 0, kRed);
                buffer->SetPixel(2, 1, kBlue);
                buffer->Apply();
                a.pasteBuffer = b.pasteBuffer = buffer;
                std::unique_ptr<PixelTool> plain = MakeTool(kind, true, size);
                std::unique_ptr<PixelTool> aided = MakeTool(kind, false, size);
                std::vector<Int2> path = WobblyDiagonal(rngA, {13, 11});
                test::PlayStroke(*plain, a, path);
                test::PlayStroke(*aided, b, path);
                EXPECT_EQ(a.Layer().bytes(), b.Layer().bytes());
            }
        }
    }
}

// ---- Pixel-perfect -------------------------------------------------------------------------

// The pixels of a one-pixel stroke that a line through them needs: each pixel with both a
// horizontal and a vertical neighbour of the stroke is needed only when the stroke falls apart
// without it.
std::vector<Int2> CornersNotNeeded(const std::vector<Int2>& stroke) {
    // Each pixel is judged alone against the whole stroke, without the others found being taken
    // away first. In a 2 × 2 block all four pixels are therefore reported, since any three of them
    // still touch.
    std::vector<Int2> out;
    for (Int2 p : stroke) {
        bool horizontal =
            test::Contains(stroke, {p.x - 1, p.y}) || test::Contains(stroke, {p.x + 1, p.y});
        bool vertical =
            test::Contains(stroke, {p.x, p.y - 1}) || test::Contains(stroke, {p.x, p.y + 1});
        // A pixel with neighbours along one axis only is part of a straight run or an end, not a
        // corner, and is passed over before the costlier check.
        if (!horizontal || !vertical) continue;
        std::vector<Int2> without;
        for (Int2 q : stroke)
            if (q != p) without.push_back(q);
        // In the L of (1, 1), (2, 1), (2, 2) the corner (2, 1) is reported, as the other two touch
        // diagonally. If a pixel (2, 2) hangs on the corner (1, 1) of (0, 1), (1, 1), (1, 0), that
        // corner is kept: without it (2, 2) is cut off.
        if (test::EightConnected(without)) out.push_back(p);
    }
    return out;
}

// Checks properties instead of an exact picture: the perfect stroke has no spare corner, is still
// one line, lies within the plain stroke and keeps both ends. None of them would do alone; a
// stroke that drew nothing would also have no spare corner.
TEST(PixelPerfect, WobblyStrokesKeepNoCornerTheLineDoesNotNeed) {
    for (Kind kind : {Kind::Pencil, Kind::Eraser}) {
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(std::string(NameOf(kind)) + " seed " + std::to_string(seed));
            std::mt19937 rng(seed);
            const Int2 frame{24, 20};
            std::vector<Int2> path = WobblyDiagonal(rng, frame);
            // The eraser clears a filled layer; the pencil paints a clear one.
            const Rgba ground = kind == Kind::Eraser ? kBlue : kTransparent;
            ToolTestHost plainHost(frame), host(frame);
            test::Fill(plainHost.Layer(), ground);
            test::Fill(host.Layer(), ground);
            // One copy serves both hosts, because their layers have the same size and were filled
            // with the same ground.
            const std::vector<uint8_t> before = host.Layer().bytes();
            std::unique_ptr<PixelTool> plain = MakeTool(kind);
            std::unique_ptr<PixelTool> perfect = MakeTool(kind);
            Choose(*perfect, option::kPixelPerfect, 1);
            test::PlayStroke(*plain, plainHost, path);
            test::PlayStroke(*perfect, host, path);

            // Taken as changes from the ground, not as painted pixels, so that the same checks fit
            // the eraser, whose stroke is what has become clear.
            const std::vector<Int2> drawn = AsList(Changed(before, host.Layer()));
            const std::vector<Int2> plainDrawn = AsList(Changed(before, plainHost.Layer()));
            EXPECT_EQ(CornersNotNeeded(drawn), std::vector<Int2>{});
            EXPECT_TRUE(test::EightConnected(drawn)) << "the stroke stays one line";
            for (Int2 p : drawn)
                EXPECT_TRUE(test::Contains(plainDrawn, p)) << "off the plain stroke";
            EXPECT_TRUE(test::Contains(drawn, path.front()));
            EXPECT_TRUE(test::Contains(drawn, path.back()));
            // The plain stroke of such a path does have doubled corners: the test bites.
            if (seed == 1) {
                // The checks above would say little if the plain path had no doubled corner to
                // drop, so the first seed proves that it has some.
                EXPECT_FALSE(CornersNotNeeded(plainDrawn).empty());
            }
        }
    }
}

// The path now steps back at times. Spare corners are not checked here, because a stroke that runs
// beside or over itself can have pixels with neighbours on both axes that no single turn made.
// What must hold is that restoring a corner never breaks the line, adds a pixel, or takes away the
// stroke's last point.
TEST(PixelPerfect, AStrokeThatGoesOverItselfStaysWhole) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const Int2 frame{24, 20};
        std::vector<Int2> path = WobblyDiagonal(rng, frame, true);
        ToolTestHost plainHost(frame), host(frame);
        std::unique_ptr<PixelTool> plain = MakeTool(Kind::Pencil);
        std::unique_ptr<PixelTool> perfect = MakeTool(Kind::Pencil);
        Choose(*perfect, option::kPixelPerfect, 1);
        test::PlayStroke(*plain, plainHost, path);
        test::PlayStroke(*perfect, host, path);
        // The layers start out clear, so the pixels that are not transparent are exactly the
        // stroke.
        const std::vector<Int2> drawn = test::NonTransparentPixels(host.Layer());
        const std::vector<Int2> plainDrawn = test::NonTransparentPixels(plainHost.Layer());
        EXPECT_TRUE(test::EightConnected(drawn));
        for (Int2 p : drawn)
            EXPECT_TRUE(test::Contains(plainDrawn, p));
        EXPECT_TRUE(test::Contains(drawn, path.back()));
    }
}

// Dropping a corner has to undo its paint, not clear it. The two corners lie on different colours,
// green at (2, 1) and blue at (2, 3), so putting back one fixed colour, or transparent, would
// fail.
TEST(PixelPerfect, ACornerGetsBackItsColourFromBeforeTheStroke) {
    ToolTestHost host({6, 5});
    // The rows are written from the top, y = 4 first and y = 0 last, as they are in the expected
    // picture below.
    host.Paint({"BBBBBB", "BGBGBG", "BBBBBB", "GBGBGB", "BBBBBB"}, {{'B', kBlue}, {'G', kGreen}});
    host.color = kRed;
    std::unique_ptr<PixelTool> pencil = MakeTool(Kind::Pencil);
    Choose(*pencil, option::kPixelPerfect, 1);
    // Right, then up: (2, 1) is the L's corner between (1, 1) and (2, 2).
    test::PlayStroke(*pencil, host, {{0, 1}, {1, 1}, {2, 1}, {2, 2}, {2, 3}, {3, 3}, {4, 3}});
    const test::Legend legend{{'B', kBlue}, {'G', kGreen}, {'#', kRed}};
    // (2, 1) and (2, 3) were corners: their green and blue are back.
    EXPECT_EQ(host.Draw(legend), ToolTestHost::Join({"BBBBBB",  //
                                                     "BGB##G",  //
                                                     "BB#BBB",  //
                                                     "##GBGB",  //
                                                     "BBBBBB"}));
}

// At size 1 the brush covers 3 × 3 pixels, and a corner of its path is hidden inside the band.
// Taking pixels back there would bite into the stroke, so the option has to leave every byte as
// the plain tool writes it.
TEST(PixelPerfect, OnlyAOnePixelStrokeLosesItsCorners) {
    std::mt19937 rng(7);
    std::vector<Int2> path = WobblyDiagonal(rng, {16, 16});
    ToolTestHost plainHost, host;
    std::unique_ptr<PixelTool> plain = MakeTool(Kind::Pencil, false, 1);
    std::unique_ptr<PixelTool> perfect = MakeTool(Kind::Pencil, false, 1);
    Choose(*perfect, option::kPixelPerfect, 1);
    test::PlayStroke(*plain, plainHost, path);
    test::PlayStroke(*perfect, host, path);
    EXPECT_EQ(host.Layer().bytes(), plainHost.Layer().bytes());
}

// Compares the settings preview with the arc that PixelPerfectArc returns and puts the arc itself
// through the same corner and connection checks as a real stroke.
TEST(PixelPerfect, TheSettingsPreviewShowsTheStrokeWithoutCorners) {
    std::unique_ptr<PixelTool> pencil = MakeTool(Kind::Pencil);
    Choose(*pencil, option::kPixelPerfect, 1);
    PixelTexture tex(16, 16);
    pencil->UpdateSettingsPreview(tex, std::vector<Rgba>(256, kTransparent));
    const std::vector<Int2> arc = test::PixelsOf(tex, kRed);
    // Guards the checks that follow: an empty preview has no spare corner either and would pass
    // that one.
    EXPECT_GT(arc.size(), 14u);
    EXPECT_TRUE(test::EightConnected(arc));
    EXPECT_EQ(CornersNotNeeded(arc), std::vector<Int2>{});
    EXPECT_EQ(test::Sorted(arc), test::Sorted(PixelPerfectArc()));
}

// ---- Symmetry ------------------------------------------------------------------------------

struct MirrorCase {
    const char* name;
    Int2 frame;
    SymmetryAxes axes;
};

// Covers edge and centre positions on frames of both parities, in the middle and off it. Off the
// middle, part of the images falls outside: with position 19 in a frame 16 wide, x = 15 goes to 3
// but x = 0 goes to 18.
const MirrorCase kMirrorCases[] = {
    {"even width, vertical through the middle", {16, 12}, {true, false, 16, 0}},
    {"odd width, vertical through the middle", {15, 12}, {true, false, 15, 0}},
    {"vertical on a pixel's edge off the middle", {15, 12}, {true, false, 10, 0}},
    {"vertical through a pixel's centre off the middle", {16, 12}, {true, false, 19, 0}},
    {"horizontal, odd height", {12, 13}, {false, true, 0, 13}},
    {"horizontal on an edge, even height", {12, 14}, {false, true, 0, 12}},
    {"both, odd and even", {15, 14}, {true, true, 15, 14}},
};

// Plays one path with symmetry off and on and derives the second result from the first: every
// pixel the plain tool changes, with its images, and nothing else. The bucket, the outline and the
// shadow have a test of their own below, which starts from a layer of several colours and compares
// bytes.
TEST(Symmetry, EveryToolsStrokeEqualsItsMirrorImage) {
    const Kind kinds[] = {Kind::Pencil, Kind::Eraser, Kind::Line,
                          Kind::Box,    Kind::Circle, Kind::Paste};
    for (const MirrorCase& c : kMirrorCases) {
        for (Kind kind : kinds) {
            // The variant also picks the seed of the path, so kinds that lack the options of a
            // variant still get a different stroke from it.
            for (int variant = 0; variant < 3; ++variant) {
                SCOPED_TRACE(std::string(c.name) + ", " + NameOf(kind) + " variant " +
                             std::to_string(variant));
                std::mt19937 rng(static_cast<uint32_t>(variant + 11));
                std::vector<Int2> path = WobblyDiagonal(rng, c.frame);
                // The variants: a plain stroke, a wide one, and a pixel-perfect or filled one.
                std::unique_ptr<PixelTool> plain = MakeTool(kind, false, variant == 1 ? 1 : 0);
                std::unique_ptr<PixelTool> aided = MakeTool(kind, false, variant == 1 ? 1 : 0);
                // The plain stroke is never pixel-perfect: what the aided one leaves of it is
                // compared below.
                const bool perfect = variant == 2 && (kind == Kind::Pencil || kind == Kind::Eraser);
                // Options a tool does not have are passed over by Choose. Filled is set on both
                // tools, since it changes the plain result the images are built from;
                // pixel-perfect goes to the aided tool alone.
                if (variant == 2) {
                    Choose(*aided, option::kPixelPerfect, 1);
                    Choose(*aided, option::kFilled, 1);
                    Choose(*plain, option::kFilled, 1);
                }
                ToolTestHost plainHost(c.frame), host(c.frame);
                const Rgba ground = kind == Kind::Eraser ? kBlue : kTransparent;
                test::Fill(plainHost.Layer(), ground);
                test::Fill(host.Layer(), ground);
                // The three painted pixels are not their own mirror image, so a pasted copy that
                // was moved across the axis but not turned over would be noticed.
                TexturePtr buffer = MakeTexture(3, 2);
                buffer->SetPixel(0, 0, kRed);
                buffer->SetPixel(1, 0, kRed);
                buffer->SetPixel(2, 1, kRed);
                buffer->Apply();
                plainHost.pasteBuffer = host.pasteBuffer = buffer;
                plainHost.color = host.color = kRed;
                // Set on the aided host only. The plain host keeps no axes, so its stroke is the
                // one the expectation is worked out from.
                host.axes = c.axes;
                const std::vector<uint8_t> before = host.Layer().bytes();
                test::PlayStroke(*plain, plainHost, path);
                test::PlayStroke(*aided, host, path);

                EXPECT_TRUE(Symmetric(host.Layer(), c.axes));
                // Where the stroke and its images do not meet, the stroke is the plain one
                // and every other change is an image of it.
                const auto drawn = Changed(before, host.Layer());
                const auto plainDrawn = Changed(before, plainHost.Layer());
                // A set of places is enough here, without colours: each stroke writes a single
                // colour on a ground of one other colour, so it does not matter which image
                // reaches a shared pixel first.
                std::set<std::pair<int, int>> expected;
                for (auto [x, y] : plainDrawn)
                    for (Int2 q : ImagesOf(c.axes, {x, y}))
                        if (host.Layer().Contains(q.x, q.y)) expected.insert({q.x, q.y});
                if (!perfect) {
                    EXPECT_EQ(drawn, expected);
                } else {
                    // Pixel-perfect drops corners, of the stroke and of each image alike; it
                    // draws nothing outside the plain stroke with its images.
                    EXPECT_LT(drawn.size(), expected.size());
                    // The size check above asks for at least one dropped corner; this loop makes
                    // sure that the smaller set is not a different one.
                    for (auto p : drawn)
                        EXPECT_TRUE(expected.count(p)) << p.first << "," << p.second;
                }
            }
        }
    }
}

TEST(Symmetry, AreaToolsWriteTheImagesOfWhatTheyChange) {
    // In the frame of 16 × 14, x goes to 15 - x and y to 12 - y. The horizontal axis runs through
    // row 6, and row 13 has its image at -1, outside the layer.
    const SymmetryAxes axes{true, true, 16, 13};
    const Kind kinds[] = {Kind::Bucket, Kind::Outline, Kind::Shadow};
    for (Kind kind : kinds) {
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(std::string(NameOf(kind)) + " seed " + std::to_string(seed));
            std::mt19937 rngA(seed), rngB(seed);
            ToolTestHost plainHost({16, 14}), host({16, 14});
            // Large areas on one side only, so that the images land on other colours.
            std::vector<Rgba> pixels(plainHost.Count(), kTransparent);
            // The block covers x 1 to 6 and y 1 to 5, and its images lie at x 9 to 14 or y 7 to
            // 11. They meet clear pixels, so a tool that worked out its area anew at each image
            // would give a different result.
            for (int y = 1; y < 6; ++y)
                for (int x = 1; x < 7; ++x)
                    pixels[plainHost.Index(x, y)] = rngA() % 5 == 0 ? kBlue : kGreen;
            plainHost.Fill(pixels);
            host.Fill(pixels);
            plainHost.color = host.color = kRed;
            host.axes = axes;
            const std::vector<uint8_t> before = host.Layer().bytes();
            std::unique_ptr<PixelTool> plain = MakeTool(kind);
            std::unique_ptr<PixelTool> aided = MakeTool(kind);
            // The first touch is played alone, without drag or release, because these tools do
            // their work on it.
            const Int2 tap{3, 3};
            plain->OnFirstTouch(plainHost, tap);
            aided->OnFirstTouch(host, tap);

            // What the plain tool wrote, with the same bytes at each image; the rest as it was.
            std::vector<uint8_t> expected = before;
            // The plain result is the source of every copy, so that each image gets the bytes the
            // tool wrote and not a colour computed at the image's own place.
            const std::vector<uint8_t>& once = plainHost.Layer().bytes();
            for (auto [x, y] : Changed(before, plainHost.Layer())) {
                for (Int2 q : ImagesOf(axes, {x, y})) {
                    if (!host.Layer().Contains(q.x, q.y)) continue;
                    size_t from = plainHost.Index(x, y) * 4, to = plainHost.Index(q.x, q.y) * 4;
                    std::copy(once.begin() + static_cast<std::ptrdiff_t>(from),
                              once.begin() + static_cast<std::ptrdiff_t>(from + 4),
                              expected.begin() + static_cast<std::ptrdiff_t>(to));
                }
            }
            // Without a change the expected bytes would equal the untouched layer, and a tool that
            // did nothing would pass.
            EXPECT_FALSE(Changed(before, plainHost.Layer()).empty()) << "the tap changes pixels";
            EXPECT_EQ(host.Layer().bytes(), expected);
            // The texture keeps its written bytes apart from the applied ones. Equal copies show
            // that the images were written before the last Apply and not after it.
            EXPECT_EQ(host.Layer().appliedBytes(), host.Layer().bytes()) << "applied";
        }
    }
}

// A shadow falls to one side, so a symmetric shape would lose its symmetry unless the darkened
// pixels are mirrored too.
TEST(Symmetry, TheShadowOfASymmetricShapeIsSymmetric) {
    const SymmetryAxes axes{true, false, 16, 0};
    ToolTestHost host({16, 16});
    host.Fill(test::DiscLayout({16, 16}, kGreen, kTransparent));
    host.axes = axes;
    // A condition of the test rather than its result: were the disc not symmetric about this axis,
    // the check after the tap would say nothing about the tool.
    ASSERT_TRUE(Symmetric(host.Layer(), axes));
    std::unique_ptr<PixelTool> shadow = MakeTool(Kind::Shadow);
    shadow->OnFirstTouch(host, {8, 8});
    EXPECT_TRUE(Symmetric(host.Layer(), axes));
    // Dark on the right edge as always, and now on the left as well.
    const Rgba dark{0.75f * 0, 0.75f * 1, 0, 1};
    // Either of two columns is accepted, because the test is after the dark edge on the left, not
    // the exact column in which the disc ends on row 8.
    EXPECT_TRUE(StoresColor(host.Layer(), {1, 8}, dark) || StoresColor(host.Layer(), {2, 8}, dark));
}

// ---- Dither ------------------------------------------------------------------------------------

// The ordered patterns written out: the 2 × 2 threshold matrix, 0 2 on even rows and 3 1 on odd
// ones (rows counted from the frame's bottom), a level of k quarters setting the places below k.
bool Covered(int quarters, int x, int y) {
    // The first index is the row and the second the column. With two quarters the places holding 0
    // and 1 are set, which are (0, 0) and (1, 1): a checkerboard. With one quarter only even x on
    // even y is left.
    const int m[2][2] = {{0, 2}, {3, 1}};
    // In C++ the remainder of a negative number is negative or zero; adding 2 and taking it again
    // keeps the index at 0 or 1 on either side of the origin.
    return m[((y % 2) + 2) % 2][((x % 2) + 2) % 2] < quarters;
}

// Turns a level into the number of places it sets in each 2 × 2 block. Off counts as 4, which
// makes Covered true everywhere, the same as no pattern.
int QuartersOf(Dither d) {
    switch (d) {
        case Dither::Off:
            return 4;
        case Dither::Half:
            return 2;
        case Dither::Quarter:
            return 1;
        case Dither::ThreeQuarters:
            return 3;
    }
    return 4;
}

// The expectation is the plain stroke cut down by the pattern. It is tied to the canvas
// coordinates, so two strokes that overlap share one pattern, and places it leaves out keep what
// they had.
TEST(Dither, ThePencilWritesOnlyWhereThePatternOnTheCanvasIsSet) {
    for (Dither d : {Dither::Half, Dither::Quarter, Dither::ThreeQuarters}) {
        for (float size : {0.0f, 1.0f, 3.0f}) {
            for (uint32_t seed = 1; seed <= 4; ++seed) {
                SCOPED_TRACE("dither " + std::to_string(static_cast<int>(d)) + " size " +
                             std::to_string(size) + " seed " + std::to_string(seed));
                std::mt19937 rng(seed);
                std::vector<Int2> path = WobblyDiagonal(rng, {17, 15});
                // Strokes that start on odd and even places alike.
                for (Int2& p : path)
                    p = {std::min(p.x + static_cast<int>(seed % 2), 16), p.y};
                // The shift above moves the path by one column for odd seeds and stops at 16, the
                // last column of this frame. A pattern counted from the start of the stroke would
                // agree for one parity and fail for the other.
                ToolTestHost plainHost({17, 15}), host({17, 15});
                std::unique_ptr<PixelTool> plain = MakeTool(Kind::Pencil, false, size);
                std::unique_ptr<PixelTool> dithered = MakeTool(Kind::Pencil, false, size);
                Choose(*dithered, option::kDither, static_cast<int>(d));
                const std::vector<uint8_t> before = host.Layer().bytes();
                test::PlayStroke(*plain, plainHost, path);
                test::PlayStroke(*dithered, host, path);
                std::set<std::pair<int, int>> expected;
                for (auto [x, y] : Changed(before, plainHost.Layer()))
                    if (Covered(QuartersOf(d), x, y)) expected.insert({x, y});
                EXPECT_EQ(Changed(before, host.Layer()), expected);
            }
        }
    }
}

// The area is found first and the pattern applied to it afterwards. If the fill spread through
// painted places alone, it would stop at once at quarter, where no two set places touch.
TEST(Dither, TheBucketFillsItsAreaOnThePatternAndStopsAtItsEdge) {
    for (Dither d : {Dither::Half, Dither::Quarter, Dither::ThreeQuarters}) {
        SCOPED_TRACE(static_cast<int>(d));
        ToolTestHost host({9, 7});
        // A wall down column 4 closes the left area from the right one.
        host.Paint({"....#....", "....#....", "....#....", "....#....", "....#....", "....#....",
                    "....#...."},
                   {{'.', kTransparent}, {'#', kBlue}});
        host.color = kRed;
        std::unique_ptr<PixelTool> bucket = MakeTool(Kind::Bucket);
        Choose(*bucket, option::kDither, static_cast<int>(d));
        // The touched pixel is itself on the pattern at three quarters only: its threshold, at odd
        // x and even y, is 2. At half and quarter it stays clear while the area around it is still
        // filled.
        bucket->OnFirstTouch(host, {1, 2});
        // Counts the red pixels as a guard against a pattern that leaves nothing to see. At
        // quarter the left area has 2 columns on 4 rows, 8 pixels.
        int filled = 0;
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 9; ++x) {
                // Three cases in one: the wall keeps its blue, the left area is red where the
                // pattern is set and clear elsewhere, and the right area stays clear throughout.
                Rgba want =
                    x == 4 ? kBlue : (x < 4 && Covered(QuartersOf(d), x, y) ? kRed : kTransparent);
                EXPECT_TRUE(StoresColor(host.Layer(), {x, y}, want)) << x << "," << y;
                filled += StoresColor(host.Layer(), {x, y}, kRed) ? 1 : 0;
            }
        }
        EXPECT_GT(filled, 0);
    }
}

// Tests DitherCovers directly, without a tool. Each lighter level has to lie within the next one,
// so that raising the level adds pixels and moves none.
TEST(Dither, TheLevelsNestAndCoverTheirShare) {
    // Indexed by quarters. The 16 × 16 places make 256, so the shares are 64, 128 and 192.
    int counts[4] = {};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool q = DitherCovers(Dither::Quarter, x, y);
            const bool h = DitherCovers(Dither::Half, x, y);
            const bool t = DitherCovers(Dither::ThreeQuarters, x, y);
            EXPECT_TRUE(!q || h) << x << "," << y;
            EXPECT_TRUE(!h || t) << x << "," << y;
            EXPECT_TRUE(DitherCovers(Dither::Off, x, y));
            counts[1] += q;
            counts[2] += h;
            counts[3] += t;
            // Half is the checkerboard.
            EXPECT_EQ(h, (x + y) % 2 == 0);
        }
    }
    EXPECT_EQ(counts[1], 64);
    EXPECT_EQ(counts[2], 128);
    EXPECT_EQ(counts[3], 192);
}

// ---- Shading -------------------------------------------------------------------------------

TEST(Shading, EachPixelTouchedStepsOncePerStrokeAlongThePalette) {
    // A ramp of four greys; past its light end, transparent, which no pixel steps onto.
    const Rgba g0{0.2f, 0.2f, 0.2f, 1}, g1{0.4f, 0.4f, 0.4f, 1}, g2{0.6f, 0.6f, 0.6f, 1},
        g3{0.8f, 0.8f, 0.8f, 1};
    // Close to g1 but stored with another red byte: 0.4 * 255 is 102, and 0.41 * 255 is about
    // 104.5. Shading has to match the palette exactly and leave this pixel alone.
    const Rgba offPalette{0.41f, 0.4f, 0.4f, 1};
    const test::Legend legend{{'0', g0}, {'1', g1},         {'2', g2},
                              {'3', g3}, {'x', offPalette}, {'.', kTransparent}};
    struct Case {
        const char* name;
        int direction;  // 0 lighter, 1 darker
        std::string after;
    };
    // Lighter moves each grey one entry on in the palette: 0 to 1, 1 to 2, 2 to 3, while 3 stays
    // because the next entry is transparent. Darker goes the other way, and 0 stays as it is the
    // first entry. The pixel off the palette and the clear one keep their bytes in both.
    const Case cases[] = {
        {"lighter", 0, "1233x."},
        {"darker", 1, "0012x."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolTestHost host({6, 1});
        host.Paint({"0123x."}, legend);
        // The order is the ramp: the neighbours of an entry in this list are the colours it steps
        // to.
        host.palette = {g0, g1, g2, g3, kTransparent};
        host.color = kRed;  // never painted in shading
        std::unique_ptr<PixelTool> pencil = MakeTool(Kind::Pencil);
        Choose(*pencil, option::kShade, 1);
        Choose(*pencil, option::kShadeDirection, c.direction);
        // There and back again over the same pixels: still one step each.
        test::PlayStroke(*pencil, host, {{0, 0}, {5, 0}, {0, 0}, {3, 0}});
        EXPECT_EQ(host.Draw(legend), c.after);
    }
}

TEST(Shading, AWideDitheredMirroredBrushShadesEachPixelOnce) {
    const Rgba g0{0.2f, 0.2f, 0.2f, 1}, g1{0.4f, 0.4f, 0.4f, 1};
    ToolTestHost host({10, 8});
    test::Fill(host.Layer(), g0);
    host.palette = {g0, g1};
    // The axis lies on the edge between columns 4 and 5, so x goes to 9 - x and even columns meet
    // odd ones. The pixel (2, 2) is on the checkerboard, its image (7, 2) is not, and both must be
    // shaded.
    host.axes = {true, false, 10, 0};
    std::unique_ptr<PixelTool> pencil = MakeTool(Kind::Pencil, false, 1);
    Choose(*pencil, option::kShade, 1);
    Choose(*pencil, option::kDither, static_cast<int>(Dither::Half));
    test::PlayStroke(*pencil, host, {{1, 1}, {2, 2}, {3, 3}, {2, 2}, {1, 4}});
    // The images are the stroke's mirror images: with the axis on a pixel edge the pattern is
    // not symmetric, and the images follow the stroke, not the canvas.
    EXPECT_TRUE(Symmetric(host.Layer(), host.axes));
    // Built from the 3 × 3 squares around the brush's centres, kept where the checkerboard is set,
    // with their images. The centres (1, 2) and (1, 3) are not in the path; they are the ones the
    // stroke passes between (2, 2) and (1, 4).
    std::set<std::pair<int, int>> shaded;
    for (Int2 p : std::vector<Int2>{{1, 1}, {2, 2}, {3, 3}, {1, 4}, {1, 2}, {1, 3}})
        for (int y = p.y - 1; y <= p.y + 1; ++y)
            for (int x = p.x - 1; x <= p.x + 1; ++x)
                if ((x + y) % 2 == 0)
                    for (Int2 q : ImagesOf(host.axes, {x, y}))
                        shaded.insert({q.x, q.y});
    // Goes over the whole layer, so a pixel shaded outside the expected places fails just as a
    // missed one does.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_TRUE(StoresColor(host.Layer(), {x, y}, shaded.count({x, y}) ? g1 : g0))
                << x << "," << y;
}

// ---- Replace colour ----------------------------------------------------------------------------

TEST(ReplaceColor, ThisFrameChangesExactlyThePixelsOfTheTouchedColour) {
    // One byte away from the touched colour: another colour.
    const Rgba nearRed{254 / 255.0f, 0, 0, 1};
    // Red is listed twice and so fills about two pixels in five, scattered over the layer.
    // Connected or not, all of them have to change.
    const std::vector<Rgba> colors = {kRed, kRed, nearRed, kBlue, kTransparent};
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        for (Dither d : {Dither::Off, Dither::Quarter}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " dither " +
                         std::to_string(static_cast<int>(d)));
            std::mt19937 rng(seed);
            ToolTestHost host({14, 9});
            RandomLayer(host, rng, colors);
            // Fixes the touched pixel as red whatever the random layer put there. The copy in
            // `before` is taken after this, or the pixel would count as changed by the tool.
            host.Layer().SetPixel(5, 5, kRed);
            host.Layer().Apply();
            const std::vector<uint8_t> before = host.Layer().bytes();
            host.color = kGreen;
            std::unique_ptr<PixelTool> bucket = MakeTool(Kind::Bucket);
            Choose(*bucket, option::kReplace, static_cast<int>(Replace::ThisFrame));
            Choose(*bucket, option::kDither, static_cast<int>(d));
            bucket->OnFirstTouch(host, {5, 5});
            // Puts the earlier bytes back into a texture, so that the old colours are read with
            // the same comparison as the new ones.
            PixelTexture was(14, 9);
            was.SetBytes(before);
            for (int y = 0; y < 9; ++y) {
                for (int x = 0; x < 14; ++x) {
                    const bool red = StoresColor(was, {x, y}, kRed);
                    // At quarter the touched pixel (5, 5) has threshold 1 and is not covered: it
                    // supplies the colour to look for but keeps its own red.
                    const bool covered = d == Dither::Off || Covered(1, x, y);
                    EXPECT_EQ(Changed(before, host.Layer()).count({x, y}) == 1, red && covered)
                        << x << "," << y;
                    if (red && covered) {
                        EXPECT_TRUE(StoresColor(host.Layer(), {x, y}, kGreen));
                    }
                }
            }
            // The tool writes to the current canvas itself in this mode; a call recorded here
            // would mean that it had taken the path for all frames.
            EXPECT_TRUE(host.calls.empty()) << "this frame needs nothing of the host";
        }
    }
}

// The host does the writing across frames, and the tool supplies the masks. One call for all of
// them is part of the rule, so the recorded calls are compared as a whole and not merely searched.
TEST(ReplaceColor, AllFramesAsksTheHostOnceWithAMaskForEveryFrame) {
    ToolTestHost host({6, 4});
    // One frame has another size than the canvas, so a mask made to the canvas's size and used for
    // every frame would not fit.
    TexturePtr other = MakeTexture(5, 7);
    TexturePtr third = MakeTexture(6, 4);
    host.Paint({"RRB...", "R.....", "......", "B....R"},
               {{'R', kRed}, {'B', kBlue}, {'.', kTransparent}});
    std::mt19937 rng(3);
    for (const TexturePtr& t : {other, third}) {
        for (int y = 0; y < t->height(); ++y)
            for (int x = 0; x < t->width(); ++x)
                t->SetPixel(x, y, rng() % 2 ? kRed : kBlue);
        t->Apply();
    }
    // The current layer stands in the middle of the list, so a tool that took the first or the
    // last frame for the current one would be caught.
    host.frames = {other, host.layer, third};
    // Full copies, taken before the tap because the tool changes these same textures.
    std::vector<std::vector<uint8_t>> before;
    for (const TexturePtr& t : host.frames)
        before.push_back(t->bytes());
    host.color = kGreen;
    std::unique_ptr<PixelTool> bucket = MakeTool(Kind::Bucket);
    Choose(*bucket, option::kReplace, static_cast<int>(Replace::AllFrames));
    // The row at y = 3 is the first one painted above, so the touched pixel is its leading red.
    bucket->OnFirstTouch(host, {0, 3});
    EXPECT_EQ(host.calls, std::vector<std::string>{"FillMasked"});
    for (size_t f = 0; f < host.frames.size(); ++f) {
        SCOPED_TRACE(f);
        PixelTexture was(host.frames[f]->width(), host.frames[f]->height());
        was.SetBytes(before[f]);
        for (int y = 0; y < was.height(); ++y) {
            for (int x = 0; x < was.width(); ++x) {
                // Red turns green and everything else keeps its own colour, in each frame by that
                // frame's earlier content.
                const Rgba want = StoresColor(was, {x, y}, kRed) ? kGreen : was.GetPixel(x, y);
                EXPECT_TRUE(StoresColor(*host.frames[f], {x, y}, want)) << x << "," << y;
            }
        }
    }
}

// The host is given no list of frames here. The choice then acts as it does for this frame alone,
// and the three red pixels change although none of them touches another along a side.
TEST(ReplaceColor, AllFramesWithoutFramesFromTheHostReplacesInThisOne) {
    ToolTestHost host({4, 2});
    host.Paint({"R.R.", ".R.B"}, {{'R', kRed}, {'B', kBlue}, {'.', kTransparent}});
    host.color = kGreen;
    std::unique_ptr<PixelTool> bucket = MakeTool(Kind::Bucket);
    Choose(*bucket, option::kReplace, static_cast<int>(Replace::AllFrames));
    bucket->OnFirstTouch(host, {0, 1});
    EXPECT_EQ(host.Draw({{'R', kRed}, {'B', kBlue}, {'.', kTransparent}, {'G', kGreen}}),
              "G.G.\n.G.B");
}

// ---- Filled shapes -------------------------------------------------------------------------

TEST(FilledShapes, TheBoxCommitsEveryPixelOfItsRectangle) {
    // Transparent is tried as well: a filled box drawn with it has to clear the blue inside, not
    // leave the shape out.
    for (Rgba color : {kRed, kTransparent}) {
        ToolTestHost host({9, 8});
        test::Fill(host.Layer(), kBlue);
        host.color = color;
        std::unique_ptr<PixelTool> box = MakeTool(Kind::Box);
        Choose(*box, option::kFilled, 1);
        // The stroke ends to the left of and above where it began, so the corners have to be put
        // in order. The point between them, (5, 3), makes a smaller box first, of which nothing
        // extra may remain.
        test::PlayStroke(*box, host, {{6, 1}, {5, 3}, {2, 5}});
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 9; ++x) {
                bool inside = x >= 2 && x <= 6 && y >= 1 && y <= 5;
                EXPECT_TRUE(StoresColor(host.Layer(), {x, y}, inside ? color : kBlue))
                    << x << "," << y;
            }
    }
}

TEST(FilledShapes, TheCircleFillsEachRowBetweenItsOutline) {
    // Square, wide and tall boxes, then the small ones: 3 × 3, and a single column in which the
    // shape is only a line.
    const std::vector<std::pair<Int2, Int2>> boxes = {
        {{0, 0}, {9, 9}}, {{1, 2}, {14, 8}}, {{3, 1}, {6, 13}}, {{0, 0}, {2, 2}}, {{2, 2}, {2, 7}}};
    for (auto [from, to] : boxes) {
        SCOPED_TRACE(std::to_string(to.x) + "," + std::to_string(to.y));
        ToolTestHost outlineHost({16, 16}), host({16, 16});
        std::unique_ptr<PixelTool> outline = MakeTool(Kind::Circle);
        std::unique_ptr<PixelTool> filled = MakeTool(Kind::Circle);
        Choose(*filled, option::kFilled, 1);
        outlineHost.color = host.color = kRed;
        test::PlayStroke(*outline, outlineHost, {from, to});
        test::PlayStroke(*filled, host, {from, to});
        const std::vector<Int2> ring = test::PixelsOf(outlineHost.Layer(), kRed);
        const std::vector<Int2> disc = test::PixelsOf(host.Layer(), kRed);
        // The outline with the inside of each row between its first and its last pixel.
        std::vector<Int2> expected;
        for (int y = 0; y < 16; ++y) {
            // A row the outline does not reach keeps first = 99 and last = -1, so the loop that
            // fills it runs zero times.
            int first = 99, last = -1;
            for (Int2 p : ring)
                if (p.y == y) first = std::min(first, p.x), last = std::max(last, p.x);
            for (int x = first; x <= last; ++x)
                expected.push_back({x, y});
        }
        EXPECT_EQ(test::Sorted(disc), test::Sorted(expected));
        // The one-column box is left out, because there the corner is the end of the line and
        // belongs to the shape.
        if (from.x != to.x) {
            EXPECT_FALSE(test::Contains(disc, from)) << "the corners stay out";
        }
        EXPECT_GE(disc.size(), ring.size());
    }
}

// Separates a tap from a drag that returns to its start: both end on the same pixel, but only the
// second commits it. Neither filling nor symmetry may change that.
TEST(FilledShapes, ACircleTappedWithItsAidsOnCommitsNothingAsWithout) {
    for (bool filled : {false, true}) {
        ToolTestHost host({8, 8});
        // Both axes lie on the middle edges, so (2, 3) has the images (5, 3), (2, 4) and (5, 4),
        // the four pixels expected after the second stroke.
        host.axes = {true, true, 8, 8};
        std::unique_ptr<PixelTool> circle = MakeTool(Kind::Circle);
        Choose(*circle, option::kFilled, filled ? 1 : 0);
        test::PlayStroke(*circle, host, {{2, 3}});
        EXPECT_TRUE(test::NonTransparentPixels(host.Layer()).empty()) << filled;
        // Dragged back to where it began, it commits that pixel and its images.
        test::PlayStroke(*circle, host, {{2, 3}, {3, 3}, {2, 3}});
        EXPECT_EQ(test::Sorted(test::NonTransparentPixels(host.Layer())),
                  test::Sorted({{2, 3}, {5, 3}, {2, 4}, {5, 4}}))
            << filled;
    }
}

TEST(FilledShapes, ThePreviewsShowTheChoice) {
    for (Kind kind : {Kind::Box, Kind::Circle, Kind::Bucket}) {
        SCOPED_TRACE(NameOf(kind));
        std::unique_ptr<PixelTool> tool = MakeTool(kind);
        PixelTexture a(16, 16), b(16, 16);
        const std::vector<Rgba> empty(256, kTransparent);
        tool->UpdateSettingsPreview(a, empty);
        // Each kind gets the option it has: the bucket a dither level, the box and the circle the
        // filled shape.
        Choose(*tool, kind == Kind::Bucket ? option::kDither : option::kFilled, 1);
        tool->UpdateSettingsPreview(b, empty);
        const size_t plain = test::PixelsOf(a, kRed).size();
        const size_t aided = test::PixelsOf(b, kRed).size();
        // A blank preview would let the comparison for the filled shapes pass with any red at all,
        // so the plain one must show something first.
        EXPECT_GT(plain, 0u);
        // Filled shows more red; a dithered fill half as much.
        if (kind == Kind::Bucket)
            EXPECT_LT(aided, plain);
        else
            EXPECT_GT(aided, plain);
        EXPECT_EQ(b.appliedBytes(), b.bytes()) << "applied";
    }
}

// Size 2 gives a band of five rows, y = 5 to 9. At quarter the pattern sets even x on even y, so
// red is expected on rows 6 and 8 alone, 8 pixels in each, and nowhere else in the preview.
TEST(Dither, ThePencilsPreviewShowsThePatternOnItsBand) {
    std::unique_ptr<PixelTool> pencil = MakeTool(Kind::Pencil, false, 2);
    Choose(*pencil, option::kDither, static_cast<int>(Dither::Quarter));
    PixelTexture tex(16, 16);
    pencil->UpdateSettingsPreview(tex, std::vector<Rgba>(256, kTransparent));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(StoresColor(tex, {x, y}, kRed), y >= 5 && y <= 9 && Covered(1, x, y))
                << x << "," << y;
}

}  // namespace
}  // namespace bw
