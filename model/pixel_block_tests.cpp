// The transforms the selection and the canvas share, each against a plain pixel-by-pixel
// statement of what it does, on blocks of odd shapes and both depths.

#include "model/pixel_block.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace bw {
namespace {

PixelBlock Random(Int2 size, int32_t depth, uint32_t seed) {
    std::mt19937 rng(seed);
    PixelBlock b(size, depth);
    for (uint8_t& v : b.bytes)
        v = static_cast<uint8_t>(rng());
    return b;
}

// The pixel at (x, y) as one number, whatever the depth.
uint32_t At(const PixelBlock& b, int32_t x, int32_t y) {
    uint32_t v = 0;
    const size_t o = b.Offset({x, y});
    for (int32_t i = 0; i < b.depth; ++i)
        v = v << 8 | b.bytes[o + static_cast<size_t>(i)];
    return v;
}

const Int2 kShapes[] = {{1, 1}, {3, 2}, {2, 5}, {7, 4}, {16, 1}, {1, 9}};

TEST(PixelBlockTest, FlipsAndTheQuarterTurnMoveEveryPixelWhereTheySay) {
    for (int32_t depth : {PixelBlock::kPicture, PixelBlock::kMask}) {
        for (Int2 s : kShapes) {
            SCOPED_TRACE(std::to_string(s.x) + "x" + std::to_string(s.y) + " depth " +
                         std::to_string(depth));
            const PixelBlock b = Random(s, depth, static_cast<uint32_t>(s.x * 31 + s.y));
            const PixelBlock fx = FlippedX(b), fy = FlippedY(b), r = RotatedClockwise(b);
            ASSERT_EQ(fx.size, s);
            ASSERT_EQ(fy.size, s);
            ASSERT_EQ(r.size, Int2(s.y, s.x));
            for (int32_t y = 0; y < s.y; ++y)
                for (int32_t x = 0; x < s.x; ++x) {
                    EXPECT_EQ(At(fx, s.x - 1 - x, y), At(b, x, y));
                    EXPECT_EQ(At(fy, x, s.y - 1 - y), At(b, x, y));
                    // Rows run bottom up: the top row (y = h - 1) becomes the right column.
                    EXPECT_EQ(At(r, y, s.x - 1 - x), At(b, x, y));
                }
            // Four quarter turns are none; two are both flips.
            EXPECT_EQ(RotatedClockwise(RotatedClockwise(RotatedClockwise(r))), b);
            EXPECT_EQ(RotatedClockwise(r), FlippedX(FlippedY(b)));
        }
    }
}

TEST(PixelBlockTest, TheTopLeftPixelTurnsToTheTopRight) {
    PixelBlock b({3, 2}, PixelBlock::kMask);
    b.bytes[b.Offset({0, 1})] = 7;  // top left, rows bottom up
    const PixelBlock r = RotatedClockwise(b);
    ASSERT_EQ(r.size, Int2(2, 3));
    EXPECT_EQ(r.bytes[r.Offset({1, 2})], 7);
    EXPECT_EQ(std::count(r.bytes.begin(), r.bytes.end(), 7), 1);
}

TEST(PixelBlockTest, NearestNeighbourTakesThePixelUnderEachCentreCountedFromTheTop) {
    const PixelBlock b = Random({5, 3}, PixelBlock::kPicture, 9);
    for (Int2 to : {Int2{10, 6}, Int2{15, 3}, Int2{2, 2}, Int2{7, 5}, Int2{1, 1}, Int2{5, 3}}) {
        SCOPED_TRACE(std::to_string(to.x) + "x" + std::to_string(to.y));
        const PixelBlock s = ScaledNearest(b, to);
        ASSERT_EQ(s.size, to);
        for (int32_t j = 0; j < to.y; ++j)
            for (int32_t i = 0; i < to.x; ++i) {
                // Centres in the picture's reading order: column from the left, row from the top.
                const double cx = (i + 0.5) * b.size.x / to.x;
                const double cyTop = (to.y - 1 - j + 0.5) * b.size.y / to.y;
                const int32_t sx = static_cast<int32_t>(cx);
                const int32_t sy = b.size.y - 1 - static_cast<int32_t>(cyTop);
                EXPECT_EQ(At(s, i, j), At(b, sx, sy)) << i << "," << j;
            }
    }
    // A whole factor makes each pixel a square of that many.
    const PixelBlock twice = ScaledNearest(b, {10, 6});
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 10; ++x)
            EXPECT_EQ(At(twice, x, y), At(b, x / 2, y / 2));
}

TEST(PixelBlockTest, PlacedAndCutKeepWhatFallsInsideAndClearTheRest) {
    const PixelBlock b = Random({4, 3}, PixelBlock::kPicture, 4);
    for (Int2 offset : {Int2{0, 0}, Int2{2, 1}, Int2{-1, -2}, Int2{5, 0}, Int2{-4, 0}}) {
        const PixelBlock p = Placed(b, {5, 4}, offset);
        ASSERT_EQ(p.size, Int2(5, 4));
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                const Int2 from{x - offset.x, y - offset.y};
                EXPECT_EQ(At(p, x, y), b.Contains(from) ? At(b, from.x, from.y) : 0u)
                    << offset.x << "," << offset.y << " at " << x << "," << y;
            }
    }
    const PixelBlock c = Cut(b, {1, 1, 9, 2});
    ASSERT_EQ(c.size, Int2(3, 1));
    for (int32_t x = 0; x < 3; ++x)
        EXPECT_EQ(At(c, x, 0), At(b, x + 1, 1));
    EXPECT_TRUE(Cut(b, {6, 6, 8, 8}).empty());
}

struct AnchorCase {
    int32_t anchor;
    // The margins a grown 2 × 2 picture gets in a 5 × 4 one, from the left and from the top.
    int32_t left, top;
};

TEST(PixelBlockTest, AnAnchorKeepsThePictureAtItsPlaceAndRoundsTheMarginsDown) {
    const AnchorCase cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 3, 0}, {3, 0, 1}, {4, 1, 1},
                                {5, 3, 1}, {6, 0, 2}, {7, 1, 2}, {8, 3, 2}};
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE("anchor " + std::to_string(c.anchor));
        const Int2 at = AnchorOffset({2, 2}, {5, 4}, c.anchor);
        EXPECT_EQ(at.x, c.left);
        // Rows run from the bottom: the bottom margin is what the top leaves.
        EXPECT_EQ(at.y, 4 - 2 - c.top);
    }
    // Shrinking is the same rule the other way: the centre of a 5 × 4 in a 2 × 2 keeps the
    // pixels from the third column and the second row from the top.
    EXPECT_EQ(AnchorOffset({5, 4}, {2, 2}, 4), Int2(-2, -1));
    EXPECT_EQ(AnchorOffset({5, 4}, {2, 2}, 0), Int2(0, -2));
    EXPECT_EQ(AnchorOffset({5, 4}, {2, 2}, 8), Int2(-3, 0));
}

TEST(PixelBlockTest, BoundsAndMasksOfWhatIsThere) {
    PixelBlock m({6, 5}, PixelBlock::kMask);
    EXPECT_TRUE(MaskBounds(m).empty());
    EXPECT_TRUE(MaskIsEmpty(m));
    m.bytes[m.Offset({1, 3})] = 1;
    m.bytes[m.Offset({4, 1})] = 1;
    EXPECT_EQ(MaskBounds(m), (PixelRect{1, 1, 5, 4}));
    EXPECT_FALSE(MaskIsEmpty(m));

    PixelBlock p({4, 4}, PixelBlock::kPicture);
    // A pixel with colour but no alpha is transparent for a crop, yet a paste puts it down.
    p.bytes[p.Offset({0, 0}) + 0] = 255;
    p.bytes[p.Offset({2, 3}) + 3] = 1;
    EXPECT_EQ(OpaqueBounds(p), (PixelRect{2, 3, 3, 4}));
    const PixelBlock o = OpaqueMask(p);
    EXPECT_TRUE(o.Has({0, 0}));
    EXPECT_TRUE(o.Has({2, 3}));
    EXPECT_FALSE(o.Has({1, 1}));
    EXPECT_EQ(Union({0, 0, 1, 1}, {3, 2, 4, 4}), (PixelRect{0, 0, 4, 4}));
    EXPECT_TRUE(Intersection({0, 0, 2, 2}, {2, 2, 4, 4}).empty());
}

}  // namespace
}  // namespace bw
