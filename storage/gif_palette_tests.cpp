#include "storage/gif_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace bw {
namespace {

using Rgb = GifPalette::Rgb;

void Put(std::vector<uint8_t>& rgba, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    rgba.insert(rgba.end(), {r, g, b, a});
}

// Adds all pixels, and again from the first when the palette asks for it, then finishes.
void AddAll(GifPalette& palette, const std::vector<std::vector<uint8_t>>& frames) {
    bool again = false;
    for (const auto& f : frames)
        if (!palette.Add(f.data(), f.size() / 4)) {
            again = true;
            break;
        }
    if (again) {
        for (const auto& f : frames)
            EXPECT_TRUE(palette.Add(f.data(), f.size() / 4));
    }
    palette.Finish();
}

std::vector<uint8_t> MapAll(GifPalette& palette, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> indices(rgba.size() / 4);
    palette.Map(rgba.data(), indices.size(), indices.data());
    return indices;
}

int64_t Distance2(const Rgb& a, const Rgb& b) {
    int64_t d = 0;
    for (int c = 0; c < 3; ++c)
        d += (int64_t{a[c]} - b[c]) * (int64_t{a[c]} - b[c]);
    return d;
}

TEST(GifPalette, FewColoursStayExactInTheOrderTheyFirstAppear) {
    std::vector<uint8_t> rgba;
    Put(rgba, 10, 20, 30);
    Put(rgba, 0, 0, 0, 0);  // see-through
    Put(rgba, 200, 1, 2);
    Put(rgba, 10, 20, 30, 128);  // half see-through counts as opaque, with its colour
    Put(rgba, 99, 99, 99, 127);  // below one half: see-through whatever its colour
    Put(rgba, 0, 0, 0);          // opaque black is a colour of its own, not index 0
    GifPalette palette;
    std::vector<uint8_t> added(rgba.size() / 4, 0xEE);
    ASSERT_TRUE(palette.Add(rgba.data(), added.size(), added.data()));
    palette.Finish();
    EXPECT_FALSE(palette.reduced());
    EXPECT_TRUE(palette.anyTransparent());
    EXPECT_EQ(palette.distinctColors(), 3u);
    EXPECT_EQ(palette.colors(),
              (std::vector<Rgb>{{0, 0, 0}, {10, 20, 30}, {200, 1, 2}, {0, 0, 0}}));
    const std::vector<uint8_t> want = {1, 0, 2, 1, 0, 3};
    EXPECT_EQ(added, want) << "the indices given while adding";
    EXPECT_EQ(MapAll(palette, rgba), want) << "and the same from Map";
}

TEST(GifPalette, TwoHundredFiftyFiveColoursAreExactAndOneMoreIsReduced) {
    for (int n : {255, 256}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> rgba;
        for (int i = 0; i < n; ++i)
            Put(rgba, static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                static_cast<uint8_t>(i * 7));
        GifPalette palette;
        // In two halves, so the overflow comes in the second call.
        size_t half = static_cast<size_t>(n) / 2;
        EXPECT_TRUE(palette.Add(rgba.data(), half));
        bool rest = palette.Add(rgba.data() + half * 4, static_cast<size_t>(n) - half);
        EXPECT_EQ(rest, n == 255);
        if (!rest) {
            ASSERT_TRUE(palette.Add(rgba.data(), static_cast<size_t>(n)));
        }
        palette.Finish();
        EXPECT_EQ(palette.reduced(), n == 256);
        EXPECT_EQ(palette.distinctColors(), static_cast<size_t>(n));
        EXPECT_LE(palette.colors().size(), 256u);
        EXPECT_FALSE(palette.anyTransparent());
        if (n == 255) {
            std::vector<uint8_t> indices = MapAll(palette, rgba);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(indices[i], i + 1);
        }
    }
}

// A smooth picture of thousands of colours, as a shaded sprite or an imported photo gives.
std::vector<uint8_t> Gradient(int w, int h) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Put(rgba, static_cast<uint8_t>(x * 255 / (w - 1)),
                static_cast<uint8_t>(y * 255 / (h - 1)),
                static_cast<uint8_t>((x + y) * 255 / (w + h - 2)));
    return rgba;
}

TEST(GifPalette, AGradientIsReducedToCloseColoursTheSameWayInAnyOrder) {
    std::vector<uint8_t> picture = Gradient(128, 96);
    GifPalette palette;
    AddAll(palette, {picture});
    ASSERT_TRUE(palette.reduced());
    EXPECT_GT(palette.distinctColors(), 5000u);
    ASSERT_EQ(palette.colors().size(), 256u) << "all 255 entries used";
    std::set<Rgb> unique(palette.colors().begin() + 1, palette.colors().end());
    EXPECT_EQ(unique.size(), 255u);

    std::vector<uint8_t> indices = MapAll(palette, picture);
    double total = 0;
    int64_t worst = 0;
    for (size_t i = 0; i < indices.size(); ++i) {
        ASSERT_GE(indices[i], 1);
        Rgb want{picture[i * 4], picture[i * 4 + 1], picture[i * 4 + 2]};
        int64_t d = Distance2(palette.colors()[indices[i]], want);
        total += static_cast<double>(d);
        worst = std::max(worst, d);
    }
    // 255 colours spread over this surface of the colour cube leave a mean squared error near
    // 63; a fixed 6 x 7 x 6 cube would leave about ten times that.
    EXPECT_LT(total / static_cast<double>(indices.size()), 80.0);
    EXPECT_LT(worst, 400);

    // The same pixels in another order (rows reversed, in two parts) choose the same table.
    std::vector<uint8_t> reversed;
    for (int y = 95; y >= 0; --y)
        reversed.insert(reversed.end(), picture.begin() + y * 128 * 4,
                        picture.begin() + (y + 1) * 128 * 4);
    GifPalette again;
    std::vector<uint8_t> top(reversed.begin(), reversed.begin() + 40 * 128 * 4);
    std::vector<uint8_t> bottom(reversed.begin() + 40 * 128 * 4, reversed.end());
    AddAll(again, {top, bottom});
    EXPECT_EQ(again.colors(), palette.colors());
}

TEST(GifPalette, HeavyColoursSurviveAReductionExactly) {
    // Eight flat colours fill most of the picture; two thousand rare dark ones, spread over far
    // more cells than the table has entries, come with them.
    const Rgb flat[] = {{255, 255, 255}, {240, 64, 64},  {64, 200, 90},   {60, 90, 230},
                        {250, 210, 40},  {180, 80, 200}, {130, 130, 130}, {200, 150, 120}};
    std::vector<uint8_t> rgba;
    for (const Rgb& c : flat)
        for (int i = 0; i < 500; ++i)
            Put(rgba, c[0], c[1], c[2]);
    uint32_t seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        Put(rgba, static_cast<uint8_t>(seed >> 25), static_cast<uint8_t>((seed >> 18) & 127),
            static_cast<uint8_t>((seed >> 11) & 127));
    }
    GifPalette palette;
    AddAll(palette, {rgba});
    ASSERT_TRUE(palette.reduced());
    std::vector<uint8_t> indices = MapAll(palette, rgba);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(palette.colors()[indices[static_cast<size_t>(k) * 500]], flat[k]) << k;
}

TEST(GifPalette, EachColourTakesTheNearestEntryTiesToTheLowest) {
    // One colour in each 8 x 8 x 8 cell (its corner), so the cell's mean is the colour itself
    // and the index must be the nearest entry, as a full search finds it.
    std::vector<uint8_t> rgba;
    for (int r = 0; r < 256; r += 8)
        for (int g = 0; g < 256; g += 8)
            for (int b = 0; b < 256; b += 8)
                Put(rgba, static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                    static_cast<uint8_t>(b));
    GifPalette palette;
    AddAll(palette, {rgba});
    ASSERT_TRUE(palette.reduced());
    const std::vector<Rgb>& table = palette.colors();
    std::vector<uint8_t> indices = MapAll(palette, rgba);
    for (size_t i = 0; i < indices.size(); ++i) {
        Rgb c{rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]};
        size_t best = 1;
        for (size_t k = 2; k < table.size(); ++k)
            if (Distance2(table[k], c) < Distance2(table[best], c)) best = k;
        ASSERT_EQ(indices[i], best) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
    }
}

TEST(GifPalette, SeeThroughPixelsNeverTakeAColourInAReduction) {
    std::vector<uint8_t> rgba = Gradient(40, 40);
    for (size_t i = 0; i < rgba.size(); i += 4 * 5)
        rgba[i + 3] = static_cast<uint8_t>(i % 128);  // every fifth pixel below one half
    GifPalette palette;
    AddAll(palette, {rgba});
    ASSERT_TRUE(palette.reduced());
    EXPECT_TRUE(palette.anyTransparent());
    std::vector<uint8_t> indices = MapAll(palette, rgba);
    for (size_t i = 0; i < indices.size(); ++i)
        ASSERT_EQ(indices[i] == GifPalette::kTransparentIndex, i % 5 == 0) << i;
}

}  // namespace
}  // namespace bw
