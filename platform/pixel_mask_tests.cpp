// The pixel mask: set and cleared pixels, and the runs of a row, checked against the plain
// reading of every bit on widths around the 64-bit word.

#include "platform/pixel_mask.h"

#include "platform/pixel_texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <tuple>
#include <vector>

namespace bw {
namespace {

TEST(PixelMask, SetsAndClearsOnlyInsideThePicture) {
    PixelMask m({5, 3});
    EXPECT_FALSE(m.any());
    m.Set(4, 2);
    m.Set(-1, 0);
    m.Set(5, 0);
    m.Set(0, 3);
    EXPECT_TRUE(m.Test(4, 2));
    EXPECT_FALSE(m.Test(-1, 0));
    EXPECT_FALSE(m.Test(5, 0));
    EXPECT_EQ(m.count(), 1u);
    m.Clear(4, 2);
    EXPECT_FALSE(m.any());
    PixelMask none({0, 7});
    EXPECT_EQ(none.size(), Int2(0, 0));
    none.Set(0, 0);
    EXPECT_FALSE(none.any());
}

TEST(PixelMask, RunsAreEveryStretchOfARowInOrder) {
    for (int width : {1, 7, 63, 64, 65, 130, 256}) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::to_string(width) + " seed " + std::to_string(seed));
            std::mt19937 rng(seed);
            const Int2 size{width, 5};
            PixelMask m(size);
            std::vector<std::vector<bool>> plain(5, std::vector<bool>(width, false));
            // Long runs and single pixels alike, and whole rows.
            for (int y = 0; y < 5; ++y) {
                const uint32_t density = y == 3 ? 100 : rng() % 100;
                for (int x = 0; x < width; ++x) {
                    if (rng() % 100 < density) {
                        m.Set(x, y);
                        plain[y][x] = true;
                    }
                }
            }
            std::vector<std::tuple<int, int, int>> expected;
            size_t count = 0;
            for (int y = 0; y < 5; ++y) {
                int x = 0;
                while (x < width) {
                    if (!plain[y][x]) {
                        ++x;
                        continue;
                    }
                    int begin = x;
                    while (x < width && plain[y][x])
                        ++x;
                    expected.emplace_back(y, begin, x);
                    count += static_cast<size_t>(x - begin);
                }
            }
            std::vector<std::tuple<int, int, int>> runs;
            m.ForEachRun([&](int32_t y, int32_t x0, int32_t x1) { runs.emplace_back(y, x0, x1); });
            EXPECT_EQ(runs, expected);
            EXPECT_EQ(m.count(), count);
        }
    }
}

TEST(PixelMask, ASpanIsCutToThePicture) {
    PixelMask m({6, 2});
    m.SetSpan(1, -3, 2);
    m.SetSpan(0, 4, 99);
    m.SetSpan(2, 0, 6);
    std::vector<std::tuple<int, int, int>> runs;
    m.ForEachRun([&](int32_t y, int32_t x0, int32_t x1) { runs.emplace_back(y, x0, x1); });
    EXPECT_EQ(runs, (std::vector<std::tuple<int, int, int>>{{0, 4, 6}, {1, 0, 2}}));
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// A masked fill writes and applies at once: what shows afterwards is the picture with every
// write before it and the fill, and the rows it reports are the rows of both.
TEST(PixelMaskFill, WritesTheMaskAppliesAndReportsItsRows) {
    PixelTexture tex(40, 30);
    const uint64_t start = tex.appliedVersion();
    // A write that waits for an apply, far from the mask.
    tex.SetPixel(3, 27, {1, 1, 1, 1});
    PixelMask mask({40, 30});
    mask.SetSpan(5, 0, 40);   // a whole row, across words
    mask.SetSpan(6, 10, 13);  // part of one
    mask.Set(39, 12);
    const uint32_t pixel = 0x11223344;
    tex.FillMaskedAndApply(mask, pixel);
    EXPECT_EQ(tex.appliedBytes(), tex.bytes()) << "shown as stored";
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            uint32_t v;
            std::memcpy(&v, tex.bytes().data() + (static_cast<size_t>(y) * 40 + x) * 4, 4);
            if (mask.Test(x, y))
                EXPECT_EQ(v, pixel) << x << "," << y;
            else if (x == 3 && y == 27)
                EXPECT_EQ(v, 0xffffffffu);
            else
                EXPECT_EQ(v, 0u) << x << "," << y;
        }
    // Rows of whole blocks of 16 pixels: row 5 begins inside the block that starts in row 4.
    const PixelTexture::RowRange rows = tex.RowsChangedSince(start);
    EXPECT_EQ(rows.first, 4);
    EXPECT_EQ(rows.last, 28);
    // A mask of another size leaves the picture alone.
    const std::vector<uint8_t> before = tex.bytes();
    tex.FillMaskedAndApply(PixelMask({4, 4}), 0);
    EXPECT_EQ(tex.bytes(), before);
}

TEST(PixelMaskFill, MapsEachMaskedPixelFromItsOldValueInOrder) {
    PixelTexture tex(17, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 17; ++x)
            tex.FillSpan(y, x, x + 1, static_cast<uint32_t>(y * 17 + x));
    tex.Apply();
    PixelMask mask({17, 5});
    mask.SetWhere([](size_t i) { return i % 3 == 0; });
    std::vector<uint32_t> seen;
    tex.MapMaskedAndApply(mask, [&](uint32_t old) {
        seen.push_back(old);
        return old + 1000;
    });
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 85; i += 3)
        expected.push_back(i);
    EXPECT_EQ(seen, expected);
    for (uint32_t i = 0; i < 85; ++i) {
        uint32_t v;
        std::memcpy(&v, tex.appliedBytes().data() + i * 4, 4);
        EXPECT_EQ(v, i % 3 == 0 ? i + 1000 : i) << i;
    }
}

}  // namespace
}  // namespace bw
