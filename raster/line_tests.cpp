/*
 * Checks the rounding and truncating line walks through the functions that draw with them, by
 * reading back the texture after each stroke. Listed cases pin exact pixels, while exhaustive
 * loops over a small frame check properties that must hold for each pair of ends. Further tests
 * cover drawing into the preview, replacing colours, and mirrored plotting, both through a line
 * and through a direct call that must leave the texture unapplied. Tests that reuse one canvas
 * clear it before each stroke, since leftover pixels would be counted as part of the next line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster/ellipse.h"
#include "raster/lines.h"
#include "raster/pixel_writes.h"
#include "raster/raster_test_support.h"

namespace bw {
namespace {

using test::kRed;
using test::RasterCanvas;
using test::Sorted;

enum class Walk { Rounding, Truncating };

struct LineCase {
    Walk walk;
    Int2 pos1, pos2;
    // List each pixel once, in any order. The walks plot some pixels repeatedly, the ends for
    // instance, but the check reads the finished texture and not the plot calls.
    std::vector<Int2> pixels;
};

std::string Name(const LineCase& c) {
    return std::string(c.walk == Walk::Rounding ? "GLine" : "GLineOld") + " (" +
           std::to_string(c.pos1.x) + "," + std::to_string(c.pos1.y) + ")->(" +
           std::to_string(c.pos2.x) + "," + std::to_string(c.pos2.y) + ")";
}

// No mirror is passed, so both walks draw a plain line and their results can be compared like for
// like.
void Draw(raster::Canvas canvas, Walk walk, Int2 pos1, Int2 pos2, Rgba color) {
    if (walk == Walk::Rounding) {
        raster::GLine(canvas, pos1, pos2, color);
    } else {
        raster::GLineOld(canvas, pos1, pos2, color);
    }
}

TEST(LineWalks, WriteTheListedPixels) {
    // The first two cases show how the walks differ. From (0, 0) to (4, 1) the length is about
    // 4.12. The rounding walk takes half-pixel steps and first reaches column 3 at about (2.91,
    // 0.73), which rounds to (3, 1). The truncating walk takes whole steps, and its sample at
    // about (3.88, 0.97) truncates to (3, 0).
    const LineCase cases[] = {
        {Walk::Rounding, {0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        {Walk::Truncating, {0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}},
        {Walk::Rounding,
         {0, 0},
         {7, 3},
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 3}}},
        {Walk::Truncating,
         {0, 0},
         {7, 3},
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 3}}},
        {Walk::Rounding,
         {0, 3},
         {7, 0},
         {{0, 3}, {1, 3}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 1}, {7, 0}}},
        {Walk::Truncating,
         {0, 3},
         {7, 0},
         {{0, 3}, {0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 0}, {6, 0}, {7, 0}}},
        {Walk::Rounding, {4, 1}, {0, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        {Walk::Truncating, {4, 1}, {0, 0}, {{4, 1}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}},
        {Walk::Rounding, {3, 2}, {3, 2}, {{3, 2}}},
        {Walk::Truncating, {3, 2}, {3, 2}, {{3, 2}}},
        {Walk::Rounding, {0, 0}, {0, 0}, {{0, 0}}},
        {Walk::Truncating, {7, 7}, {7, 7}, {{7, 7}}},
        // The accumulated single-precision step lands just below 4 and truncates to 3, so the
        // truncating walk leaves (4, 0) out; a walk in higher precision would not.
        {Walk::Truncating,
         {7, 0},
         {0, 0},
         {{7, 0}, {6, 0}, {5, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}},
        {Walk::Rounding,
         {7, 0},
         {0, 0},
         {{7, 0}, {6, 0}, {5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}},
        // Straight lines along each axis, both directions.
        {Walk::Rounding, {2, 5}, {2, 1}, {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}},
        {Walk::Truncating, {2, 5}, {2, 1}, {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}},
        {Walk::Rounding, {5, 6}, {1, 6}, {{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}}},
        {Walk::Truncating, {5, 6}, {1, 6}, {{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(Name(c));
        RasterCanvas canvas({8, 8});
        Draw(canvas.Target(), c.walk, c.pos1, c.pos2, kRed);
        EXPECT_EQ(test::PixelsOf(canvas.Layer(), kRed), Sorted(c.pixels))
            << test::Picture(canvas.Layer());
        // Together with the check above, this rules out stray pixels in a colour other than red.
        EXPECT_EQ(test::NonTransparentPixels(canvas.Layer()), Sorted(c.pixels));
        EXPECT_EQ(canvas.Layer().appliedBytes(), canvas.Layer().bytes()) << "not applied";
    }
}

TEST(LineWalks, DrawIntoThePreviewWhileItIsActive) {
    for (Walk walk : {Walk::Rounding, Walk::Truncating}) {
        SCOPED_TRACE(walk == Walk::Rounding ? "GLine" : "GLineOld");
        RasterCanvas canvas({8, 8});
        canvas.ShowPreview(true);
        Draw(canvas.Target(), walk, {0, 0}, {4, 1}, kRed);
        // The active preview takes the writes in place of the layer, so the layer must stay fully
        // transparent.
        EXPECT_EQ(test::NonTransparentPixels(canvas.Layer()), std::vector<Int2>{});
        EXPECT_EQ(test::PixelsOf(canvas.Preview(), kRed).size(), 5u);
        EXPECT_EQ(canvas.Preview().appliedBytes(), canvas.Preview().bytes());
    }
}

// The written colour replaces the pixel; the line does not blend over what was there.
TEST(LineWalks, ReplaceWithoutBlending) {
    // Half transparent on purpose: blending over blue would leave a mixed colour, and the count of
    // exact matches below would fall short of 5.
    const Rgba halfRed{1, 0, 0, 0.5f};
    for (Walk walk : {Walk::Rounding, Walk::Truncating}) {
        RasterCanvas canvas({8, 8});
        test::Fill(canvas.Layer(), test::kBlue);
        Draw(canvas.Target(), walk, {0, 0}, {4, 1}, halfRed);
        EXPECT_EQ(test::PixelsOf(canvas.Layer(), halfRed).size(), 5u);
        EXPECT_EQ(test::PixelsOf(canvas.Layer(), test::kBlue).size(), 64u - 5u);
    }
}

// Accepts the corners in either order and counts the box's edges as inside.
bool InBox(Int2 p, Int2 a, Int2 b) {
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

// Over every pair of ends in a 9 x 9 frame: both ends are written and the path stays in the box of
// its ends; the rounding walk is also unbroken. (The truncating walk can skip a pixel, see above.)
TEST(LineWalks, EveryPairOfEndsGivesAPathBetweenThem) {
    constexpr int kSide = 9;
    RasterCanvas canvas({kSide, kSide});
    for (Walk walk : {Walk::Rounding, Walk::Truncating}) {
        for (int i = 0; i < kSide * kSide; ++i) {
            for (int j = 0; j < kSide * kSide; ++j) {
                // Unpacks an index into a column and a row, so 10 becomes (1, 1). The two loops
                // cover 81 × 81 ordered pairs, including equal ends, where only the walk's
                // explicit end plots write anything.
                Int2 a{i % kSide, i / kSide}, b{j % kSide, j / kSide};
                test::Fill(canvas.Layer(), kTransparent);
                Draw(canvas.Target(), walk, a, b, kRed);
                std::vector<Int2> pixels = test::PixelsOf(canvas.Layer(), kRed);
                bool ok = test::Contains(pixels, a) && test::Contains(pixels, b);
                // Only the rounding walk is held to this: the truncating line from (7, 0) to (0,
                // 0) leaves a gap at (4, 0).
                if (walk == Walk::Rounding) ok = ok && test::EightConnected(pixels);
                for (Int2 p : pixels)
                    ok = ok && InBox(p, a, b);
                ASSERT_TRUE(ok) << (walk == Walk::Rounding ? "GLine " : "GLineOld ") << a.x << ","
                                << a.y << " -> " << b.x << "," << b.y << "\n"
                                << test::Picture(canvas.Layer());
            }
        }
    }
}

// The rounding walk puts exactly one pixel in every column (row, for steep lines) strictly
// between its ends, and its pixels do not depend on the order of the ends.
TEST(LineWalks, RoundingWalkIsOnePixelWideAndOrderFree) {
    constexpr int kSide = 9;
    RasterCanvas canvas({kSide, kSide});
    for (int i = 0; i < kSide * kSide; ++i) {
        for (int j = 0; j < kSide * kSide; ++j) {
            Int2 a{i % kSide, i / kSide}, b{j % kSide, j / kSide};
            test::Fill(canvas.Layer(), kTransparent);
            raster::GLine(canvas.Target(), a, b, kRed);
            std::vector<Int2> forward = test::PixelsOf(canvas.Layer(), kRed);
            test::Fill(canvas.Layer(), kTransparent);
            // The walk swaps its ends to start from the smaller x. A vertical line has no smaller
            // x and really is walked in opposite directions here, so the equality below tests more
            // than the swap.
            raster::GLine(canvas.Target(), b, a, kRed);
            ASSERT_EQ(test::PixelsOf(canvas.Layer(), kRed), forward)
                << a.x << "," << a.y << " <-> " << b.x << "," << b.y;

            // Must match the walk's own choice of axis, where a tie counts as not steep: a
            // diagonal is checked by columns.
            bool steep = std::abs(b.y - a.y) > std::abs(b.x - a.x);
            int lo = steep ? std::min(a.y, b.y) : std::min(a.x, b.x);
            int hi = steep ? std::max(a.y, b.y) : std::max(a.x, b.x);
            // From (2, 1) to (5, 8) the line is steep, so rows 2 to 7 are checked. Equal or
            // neighbouring ends leave no k to check, and only the order test applies.
            for (int k = lo + 1; k < hi; ++k) {
                int count = 0;
                for (Int2 p : forward)
                    count += (steep ? p.y : p.x) == k;
                ASSERT_EQ(count, 1) << "line " << a.x << "," << a.y << " -> " << b.x << "," << b.y
                                    << (steep ? " row " : " column ") << k << "\n"
                                    << test::Picture(canvas.Layer());
            }
        }
    }
}

TEST(LineWalks, CircleModePlotsEveryPointWithItsMirrorImages) {
    RasterCanvas canvas({8, 8});
    // The box's centre lines are x = 3 and y = 2. The line visits (0, 2), (1, 3) and (2, 4). The
    // first lies on the horizontal centre line and has one distinct image, (6, 2), while the other
    // two have three each, which makes 10 pixels.
    raster::GLine(canvas.Target(), {0, 2}, {2, 4}, kRed, raster::Mirror{{0, 0}, {6, 4}});
    std::vector<Int2> expected = {{0, 2}, {1, 3}, {2, 4}, {6, 2}, {5, 3},
                                  {4, 4}, {1, 1}, {2, 0}, {5, 1}, {4, 0}};
    EXPECT_EQ(test::NonTransparentPixels(canvas.Layer()), Sorted(expected))
        << test::Picture(canvas.Layer());
    EXPECT_EQ(canvas.Layer().appliedBytes(), canvas.Layer().bytes());
}

// A mirrored coordinate is the sum of the box's two bounds minus the coordinate. In the last case
// below, x = 6 in a box from 3 to 7 gives 4, and y = 4 between 2 and 7 gives 5. Images that
// coincide are listed once.
struct MirrorCase {
    Int2 point, minPos, maxPos;
    std::vector<Int2> pixels;
};

TEST(SetCirclePixel, WritesThePointAndItsMirrorsWithoutApplying) {
    const MirrorCase cases[] = {
        {{1, 1}, {0, 0}, {4, 3}, {{1, 1}, {3, 1}, {1, 2}, {3, 2}}},
        {{2, 1}, {0, 0}, {4, 3}, {{2, 1}, {2, 2}}},  // on the vertical centre line
        {{2, 2}, {0, 0}, {4, 4}, {{2, 2}}},          // the centre of an odd box
        {{2, 3}, {2, 3}, {5, 6}, {{2, 3}, {5, 3}, {2, 6}, {5, 6}}},
        {{6, 4}, {3, 2}, {7, 7}, {{6, 4}, {4, 4}, {6, 5}, {4, 5}}},
    };
    for (const MirrorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.point.x << "," << c.point.y);
        RasterCanvas canvas({8, 8});
        raster::SetCirclePixel(canvas.Target(), c.point.x, c.point.y, {c.minPos, c.maxPos}, kRed);
        EXPECT_EQ(test::PixelsOf(canvas.Layer(), kRed), Sorted(c.pixels));
        // The applied copy must still differ from the written pixels. Applying is left to the
        // caller, which lets a shape plot many mirrored points and apply once at its end.
        EXPECT_NE(canvas.Layer().appliedBytes(), canvas.Layer().bytes()) << "applied";
    }
}

}  // namespace
}  // namespace bw
