// The pixel mask: set and cleared pixels, and the runs of a row, checked against the plain
// reading of every bit on widths around the 64-bit word.

#include "platform/pixel_mask.h"

#include <gtest/gtest.h>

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
