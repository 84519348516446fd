#include "tools/shadow_tool.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/numeric.h"
#include "tools/area_test_canvas.h"

namespace bw {
namespace {

constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kGreen{0, 1, 0, 1};
constexpr Rgba kBlue{0, 0, 1, 1};
constexpr Rgba kClearWhite{1, 1, 1, 0};

// Each colour channel at three quarters, alpha kept.
Rgba Shade(Rgba c) {
    return {0.75f * c.r, 0.75f * c.g, 0.75f * c.b, c.a};
}

// Upper case is the shadow of the lower-case colour; H is the shadow of G.
const Legend kLegend{{'.', kTransparent}, {'1', kClearWhite},
                     {'g', kGreen},       {'G', Shade(kGreen)},
                     {'b', kBlue},        {'B', Shade(kBlue)},
                     {'w', kWhite},       {'W', Shade(kWhite)},
                     {'k', kBlack},       {'H', Shade(AreaTestCanvas::Stored(Shade(kGreen)))}};

// Straight from the definition: every pixel of the tapped 4-connected area of exact colour whose
// lower or right neighbour is beyond the frame or of another colour takes the shadow colour.
std::vector<Rgba> ShadowOf(const std::vector<Rgba>& pixels, Int2 size, Int2 pos) {
    auto at = [&](int32_t x, int32_t y) { return static_cast<size_t>(y) * size.x + x; };
    auto inside = [&](Int2 p) { return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y; };
    Rgba start = pixels[at(pos.x, pos.y)];
    if (start.a == 0.0f) return pixels;
    std::vector<uint8_t> area(pixels.size(), 0);
    std::deque<Int2> open{pos};
    area[at(pos.x, pos.y)] = 1;
    std::vector<Rgba> out = pixels;
    while (!open.empty()) {
        Int2 p = open.front();
        open.pop_front();
        bool lowerEdge = p.y == 0 || !ColorsMatchExactly(pixels[at(p.x, p.y - 1)], start);
        bool rightEdge = p.x == size.x - 1 || !ColorsMatchExactly(pixels[at(p.x + 1, p.y)], start);
        if (lowerEdge || rightEdge) out[at(p.x, p.y)] = Shade(start);
        const Int2 next[4] = {{p.x, p.y + 1}, {p.x, p.y - 1}, {p.x - 1, p.y}, {p.x + 1, p.y}};
        for (Int2 n : next) {
            if (!inside(n) || area[at(n.x, n.y)]) continue;
            if (!ColorsMatchExactly(pixels[at(n.x, n.y)], start)) continue;
            area[at(n.x, n.y)] = 1;
            open.push_back(n);
        }
    }
    return out;
}

struct ArtCase {
    const char* name;
    std::vector<Int2> taps;
    Art before;
    Art after;
};
void PrintTo(const ArtCase& c, std::ostream* os) {
    *os << c.name;
}

class ShadowArt : public testing::TestWithParam<ArtCase> {};

TEST_P(ShadowArt, ShadesTheLowerAndRightEdges) {
    const ArtCase& c = GetParam();
    Int2 size{static_cast<int32_t>(c.before[0].size()), static_cast<int32_t>(c.before.size())};
    AreaTestCanvas canvas(size);
    ShadowTool& shadow = canvas.AddTool<ShadowTool>();
    canvas.Paint(c.before, kLegend);

    for (Int2 tap : c.taps)
        shadow.OnFirstTouch(tap);

    EXPECT_EQ(canvas.Draw(kLegend), AreaTestCanvas::Join(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadowArt,
    testing::Values(
        ArtCase{"Rectangle",
                {{2, 2}},
                {"bbbbbb", "bgggbb", "bgggbb", "bgggbb", "bbbbbb"},
                {"bbbbbb", "bggGbb", "bggGbb", "bGGGbb", "bbbbbb"}},
        ArtCase{"WholeFrameAlongBottomAndRight",
                {{0, 2}},
                {"gggg", "gggg", "gggg"},
                {"gggG", "gggG", "GGGG"}},
        ArtCase{"NotAlongTopAndLeft", {{0, 2}}, {"ggb.", "ggb.", "bbb."}, {"gGb.", "GGb.", "bbb."}},
        ArtCase{"SinglePixelInColour", {{1, 1}}, {"bbb", "bgb", "bbb"}, {"bbb", "bGb", "bbb"}},
        ArtCase{"SinglePixelInClear", {{1, 1}}, {"...", ".w.", "..."}, {"...", ".W.", "..."}},
        ArtCase{"CornersDoNotConnect", {{1, 1}}, {"g.g", ".g.", "g.g"}, {"g.g", ".G.", "g.g"}},
        ArtCase{"CornerPixelAlone", {{0, 0}}, {"g.g", ".g.", "g.g"}, {"g.g", ".g.", "G.g"}},
        ArtCase{"BlackShowsNoChange", {{1, 1}}, {"bbbb", "bkkb", "bkkb"}, {"bbbb", "bkkb", "bkkb"}},
        // Shadow pixels already in the area do not make their neighbours edges during the tap.
        ArtCase{"ShadeDoesNotSpreadWithinOneTap",
                {{0, 0}},
                {"ggg", "ggg", "ggg"},
                {"ggG", "ggG", "GGG"}},
        // The first shadow is another colour at the second tap.
        ArtCase{"SecondTapThickens",
                {{1, 4}, {1, 4}},
                {"bbbbbb", "bggggb", "bggggb", "bggggb", "bggggb", "bbbbbb"},
                {"bbbbbb", "bggGGb", "bggGGb", "bGGGGb", "bGGGGb", "bbbbbb"}},
        // A second tap on the shadow itself shades the shadow's own edges again.
        ArtCase{"TapOnTheShadowShadesIt", {{0, 0}, {0, 0}}, {"gg", "gg"}, {"gH", "HH"}},
        ArtCase{"OtherAreasOfTheColourStay", {{0, 0}}, {"gbg", "gbg"}, {"Gbg", "Gbg"}}),
    [](const testing::TestParamInfo<ArtCase>& info) { return std::string(info.param.name); });

class ShadowClearTap : public testing::TestWithParam<Int2> {};

// '.' is clear black and '1' clear white: both have alpha 0 and are never shaded.
TEST_P(ShadowClearTap, WritesNothing) {
    AreaTestCanvas canvas({4, 3});
    ShadowTool& shadow = canvas.AddTool<ShadowTool>();
    const Art before = {"11gg", "..gg", "11.."};
    canvas.Paint(before, kLegend);
    uint64_t version = canvas.CurrentLayer().tex->appliedVersion();

    shadow.OnFirstTouch(GetParam());

    EXPECT_EQ(canvas.CurrentLayer().tex->appliedVersion(), version) << "the layer was written";
    EXPECT_EQ(canvas.Draw(kLegend), AreaTestCanvas::Join(before));
}

INSTANTIATE_TEST_SUITE_P(Taps, ShadowClearTap,
                         testing::Values(Int2{0, 1}, Int2{1, 0}, Int2{0, 2}, Int2{1, 2}));

struct ColorCase {
    const char* name;
    Rgba area;
};
void PrintTo(const ColorCase& c, std::ostream* os) {
    *os << c.name;
}

class ShadowColor : public testing::TestWithParam<ColorCase> {};

// The shadow is three quarters of the stored colour's red, green and blue, with its alpha.
TEST_P(ShadowColor, DarkensTheColourAndKeepsItsAlpha) {
    const ColorCase& c = GetParam();
    AreaTestCanvas canvas({4, 4});
    ShadowTool& shadow = canvas.AddTool<ShadowTool>();
    Legend legend{{'b', kBlue}, {'a', c.area}, {'s', Shade(AreaTestCanvas::Stored(c.area))}};
    canvas.Paint({"bbbb", "baab", "baab", "bbbb"}, legend);

    shadow.OnFirstTouch({1, 2});

    EXPECT_EQ(canvas.Draw(legend), AreaTestCanvas::Join({"bbbb", "basb", "bssb", "bbbb"}));
    EXPECT_EQ(canvas.CurrentLayer().tex->GetPixel(2, 1).a, AreaTestCanvas::Stored(c.area).a);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShadowColor,
                         testing::Values(ColorCase{"Green", kGreen}, ColorCase{"White", kWhite},
                                         ColorCase{"HalfClearRed", {1, 0, 0, 0.5f}},
                                         ColorCase{"FaintGrey", {0.5f, 0.5f, 0.5f, 0.1f}},
                                         ColorCase{"Mixed", {0.2f, 0.6f, 0.9f, 0.8f}}),
                         [](const testing::TestParamInfo<ColorCase>& info) {
                             return std::string(info.param.name);
                         });

struct SizeCase {
    Int2 size;
    Int2 tap;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << "size " << PairKey(c.size.x, c.size.y) << ", tap " << PairKey(c.tap.x, c.tap.y);
}

class ShadowFrameShape : public testing::TestWithParam<SizeCase> {};

// A wide or tall frame must not mix up width and height in the indexing or the edge tests.
TEST_P(ShadowFrameShape, ShadesTheBottomRowAndRightColumnOfAUniformFrame) {
    const SizeCase& c = GetParam();
    AreaTestCanvas canvas(c.size);
    ShadowTool& shadow = canvas.AddTool<ShadowTool>();
    canvas.Fill(std::vector<Rgba>(canvas.Count(), kGreen));

    shadow.OnFirstTouch(c.tap);

    Art expected;
    for (int32_t y = c.size.y - 1; y >= 0; --y) {
        std::string row(static_cast<size_t>(c.size.x), 'g');
        row.back() = 'G';
        if (y == 0) row.assign(row.size(), 'G');
        expected.push_back(row);
    }
    EXPECT_EQ(canvas.Draw(kLegend), AreaTestCanvas::Join(expected));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShadowFrameShape,
                         testing::Values(SizeCase{{32, 16}, {5, 12}}, SizeCase{{16, 32}, {12, 5}},
                                         SizeCase{{16, 16}, {0, 15}}, SizeCase{{1, 7}, {0, 6}},
                                         SizeCase{{7, 1}, {3, 0}}));

class ShadowFrameLayout : public testing::TestWithParam<SizeCase> {};

TEST_P(ShadowFrameLayout, MatchesTheDefinitionOnAnUnevenLayout) {
    const SizeCase& c = GetParam();
    AreaTestCanvas canvas(c.size);
    ShadowTool& shadow = canvas.AddTool<ShadowTool>();
    // Green with a blue bar along x = 3 up to two thirds of the height, and a blue block near
    // the top-right corner.
    std::vector<Rgba> layout(canvas.Count(), kGreen);
    for (int32_t y = 0; y < c.size.y * 2 / 3; ++y)
        layout[canvas.Index(3, y)] = kBlue;
    for (int32_t y = c.size.y - 4; y < c.size.y - 1; ++y)
        for (int32_t x = c.size.x - 5; x < c.size.x - 2; ++x)
            layout[canvas.Index(x, y)] = kBlue;
    canvas.Fill(layout);

    shadow.OnFirstTouch(c.tap);

    EXPECT_EQ(canvas.CurrentLayer().tex->bytes(), StoredBytes(ShadowOf(layout, c.size, c.tap)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShadowFrameLayout,
                         testing::Values(SizeCase{{32, 16}, {0, 0}}, SizeCase{{16, 32}, {0, 0}},
                                         SizeCase{{32, 16}, {31, 0}}, SizeCase{{16, 32}, {15, 0}}));

TEST(ShadowTool, MatchesTheDefinitionOnRandomLayouts) {
    std::mt19937 rng(5150);
    const std::vector<Rgba> colors = {kTransparent, kClearWhite, kGreen,
                                      kBlue,        kRed,        {0.4f, 0.4f, 0.4f, 0.5f}};
    for (int round = 0; round < 300; ++round) {
        Int2 size{static_cast<int32_t>(1 + rng() % 48), static_cast<int32_t>(1 + rng() % 48)};
        std::vector<Rgba> palette = {colors[rng() % colors.size()], colors[rng() % colors.size()],
                                     colors[rng() % colors.size()]};
        std::vector<Rgba> layout = RandomLayout(rng, size, palette, 30 + rng() % 70);
        Int2 tap{static_cast<int32_t>(rng() % size.x), static_cast<int32_t>(rng() % size.y)};
        SCOPED_TRACE("round " + std::to_string(round) + ", size " + PairKey(size.x, size.y) +
                     ", tap " + PairKey(tap.x, tap.y));

        AreaTestCanvas canvas(size);
        ShadowTool& shadow = canvas.AddTool<ShadowTool>();
        canvas.Fill(layout);
        std::vector<Rgba> before = canvas.CurrentLayer().tex->GetPixels();

        shadow.OnFirstTouch(tap);

        ASSERT_EQ(canvas.CurrentLayer().tex->bytes(), StoredBytes(ShadowOf(before, size, tap)));
    }
}

class ShadowLarge : public testing::TestWithParam<LargeCase> {};

// The spread has no budget: a call per pixel on the call stack would overflow this thread.
TEST_P(ShadowLarge, MatchesTheDefinitionOnASmallStack) {
    const LargeCase& c = GetParam();
    AreaTestCanvas canvas({256, 256});
    ShadowTool& shadow = canvas.AddTool<ShadowTool>();
    canvas.Fill(c.layout());
    std::vector<Rgba> before = canvas.CurrentLayer().tex->GetPixels();

    RunOnSmallStack([&] { shadow.OnFirstTouch(c.tap); });

    EXPECT_EQ(canvas.CurrentLayer().tex->bytes(), StoredBytes(ShadowOf(before, {256, 256}, c.tap)));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ShadowLarge,
    testing::Values(LargeCase{"UniformFromTheCorner",
                              [] { return std::vector<Rgba>(256 * 256, kGreen); },
                              {0, 0}},
                    LargeCase{"UniformFromTheMiddle",
                              [] { return std::vector<Rgba>(256 * 256, kGreen); },
                              {128, 128}},
                    LargeCase{"UniformFromTheTop",
                              [] { return std::vector<Rgba>(256 * 256, kGreen); },
                              {255, 255}},
                    LargeCase{"Spiral",
                              [] {
                                  return SpiralLayout({256, 256}, kGreen, kBlue);
                              },
                              {0, 0}},
                    LargeCase{"AroundTheSpiral",
                              [] {
                                  return SpiralLayout({256, 256}, kGreen, kBlue);
                              },
                              {1, 1}},
                    LargeCase{"Serpentine",
                              [] {
                                  return SerpentineLayout({256, 256}, kGreen, kBlue);
                              },
                              {0, 0}},
                    LargeCase{"Disc",
                              [] {
                                  return DiscLayout({256, 256}, kGreen, kBlue);
                              },
                              {128, 128}}),
    LargeCaseName());

}  // namespace
}  // namespace bw
