/*
 * Taps areas painted from character art and compares the layer with the expected shading. Fixed
 * pictures cover the shape of the area and repeated taps, and further groups cover clear pixels,
 * colours with partial alpha and frames that are not square. The last group uses a reference,
 * ShadowOf, in place of hand-drawn results. Expected shadows are mostly derived with Shade, so the
 * pictures depend on the legend's letters and not on written-out colour values.
 */
#include "tools/shadow_tool.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/numeric.h"
#include "tools/area_tool_references.h"
#include "tools/tool_test_host.h"

namespace bw {
namespace {

using test::Art;
using test::Legend;
using test::Shade;
using test::ShadowOf;
using test::StoredBytes;
using test::ToolTestHost;

// Full-strength channels make the shadow easy to follow: green 1 becomes 0.75.
constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kGreen{0, 1, 0, 1};
constexpr Rgba kBlue{0, 0, 1, 1};
constexpr Rgba kClearWhite{1, 1, 1, 0};

// Upper case is the shadow of the lower-case colour; H is the shadow of G.
const Legend kLegend{{'.', kTransparent}, {'1', kClearWhite},
                     {'g', kGreen},       {'G', Shade(kGreen)},
                     {'b', kBlue},        {'B', Shade(kBlue)},
                     {'w', kWhite},       {'W', Shade(kWhite)},
                     {'k', kBlack},       {'H', Shade(ToolTestHost::Stored(Shade(kGreen)))}};

// Both pictures list the top row first and use the letters of kLegend, while taps count y from the
// bottom.
struct ArtCase {
    const char* name;
    std::vector<Int2> taps;
    Art before;
    Art after;
};
// gtest finds this by argument-dependent lookup and prints the name in failures, so it must stay
// in the same namespace as ArtCase.
void PrintTo(const ArtCase& c, std::ostream* os) {
    *os << c.name;
}

class ShadowArt : public testing::TestWithParam<ArtCase> {};

TEST_P(ShadowArt, ShadesTheLowerAndRightEdges) {
    const ArtCase& c = GetParam();
    // The width comes from the first row alone, so all rows of a picture need the same length.
    Int2 size{static_cast<int32_t>(c.before[0].size()), static_cast<int32_t>(c.before.size())};
    ToolTestHost host(size);
    ShadowTool shadow;
    host.Paint(c.before, kLegend);

    // The taps share one host, so a second tap starts from the picture the first one left.
    for (Int2 tap : c.taps)
        shadow.OnFirstTouch(host, tap);

    EXPECT_EQ(host.Draw(kLegend), ToolTestHost::Join(c.after));
}

// In NotAlongTopAndLeft the tap {0, 2} is the top left pixel. It has green below and to its right
// and stays 'g'; the pixel beside it meets blue on the right and the one under it meets blue
// below, so both turn 'G'. In TapOnTheShadowShadesIt the second tap starts on 'G', so the area is
// the three shadow pixels, and each has the frame's end below or to the right and becomes 'H'.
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
    ToolTestHost host({4, 3});
    ShadowTool shadow;
    const Art before = {"11gg", "..gg", "11.."};
    host.Paint(before, kLegend);
    // Taken after the painting, so that only the tap can change it. It also catches a layer
    // rewritten with the same pixels, which the picture comparison would miss.
    uint64_t version = host.Layer().appliedVersion();

    shadow.OnFirstTouch(host, GetParam());

    EXPECT_EQ(host.Layer().appliedVersion(), version) << "the layer was written";
    EXPECT_EQ(host.Draw(kLegend), ToolTestHost::Join(before));
}

// {0, 1} lands on clear black, the other three on clear white.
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
    ToolTestHost host({4, 4});
    ShadowTool shadow;
    // The tool reads its colour back from the layer, so the expected shadow is worked out from the
    // stored form of the colour and not from the one given.
    Legend legend{{'b', kBlue}, {'a', c.area}, {'s', Shade(ToolTestHost::Stored(c.area))}};
    host.Paint({"bbbb", "baab", "baab", "bbbb"}, legend);

    shadow.OnFirstTouch(host, {1, 2});

    // The tapped pixel is the upper left of the 2 x 2 area, the only one with area both below and
    // to its right, so the only one left unshaded.
    EXPECT_EQ(host.Draw(legend), ToolTestHost::Join({"bbbb", "basb", "bssb", "bbbb"}));
    // (2, 1) is the lower right pixel of the area, which is shaded, so this compares the shadow's
    // alpha with that of the stored area colour.
    EXPECT_EQ(host.Layer().GetPixel(2, 1).a, ToolTestHost::Stored(c.area).a);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShadowColor,
                         testing::Values(ColorCase{"Green", kGreen}, ColorCase{"White", kWhite},
                                         ColorCase{"HalfClearRed", {1, 0, 0, 0.5f}},
                                         ColorCase{"FaintGrey", {0.5f, 0.5f, 0.5f, 0.1f}},
                                         ColorCase{"Mixed", {0.2f, 0.6f, 0.9f, 0.8f}}),
                         [](const testing::TestParamInfo<ColorCase>& info) {
                             // gtest makes the test's name from this, so case names must be unique
                             // and hold only letters, digits and underscores.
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
    ToolTestHost host(c.size);
    ShadowTool shadow;
    host.Fill(std::vector<Rgba>(host.Count(), kGreen));

    shadow.OnFirstTouch(host, c.tap);

    Art expected;
    // Rows are added from the top down to match the art. The right end of each row is shadow, and
    // the bottom row, y = 0, is shadow throughout.
    for (int32_t y = c.size.y - 1; y >= 0; --y) {
        std::string row(static_cast<size_t>(c.size.x), 'g');
        row.back() = 'G';
        if (y == 0) row.assign(row.size(), 'G');
        expected.push_back(row);
    }
    EXPECT_EQ(host.Draw(kLegend), ToolTestHost::Join(expected));
}

// In the frames one pixel wide or high every pixel is in the last column or the bottom row, so all
// of it is shaded.
INSTANTIATE_TEST_SUITE_P(Sizes, ShadowFrameShape,
                         testing::Values(SizeCase{{32, 16}, {5, 12}}, SizeCase{{16, 32}, {12, 5}},
                                         SizeCase{{16, 16}, {0, 15}}, SizeCase{{1, 7}, {0, 6}},
                                         SizeCase{{7, 1}, {3, 0}}));

class ShadowFrameLayout : public testing::TestWithParam<SizeCase> {};

TEST_P(ShadowFrameLayout, MatchesTheDefinitionOnAnUnevenLayout) {
    const SizeCase& c = GetParam();
    ToolTestHost host(c.size);
    ShadowTool shadow;
    // Green with a blue bar along x = 3 up to two thirds of the height, and a blue block near
    // the top-right corner.
    std::vector<Rgba> layout(host.Count(), kGreen);
    // At 32 x 16 the bar covers y = 0 to 9 and the block below covers x = 27 to 29, y = 12 to 14.
    // Green stays connected over the bar and around the block.
    for (int32_t y = 0; y < c.size.y * 2 / 3; ++y)
        layout[host.Index(3, y)] = kBlue;
    for (int32_t y = c.size.y - 4; y < c.size.y - 1; ++y)
        for (int32_t x = c.size.x - 5; x < c.size.x - 2; ++x)
            layout[host.Index(x, y)] = kBlue;
    host.Fill(layout);

    shadow.OnFirstTouch(host, c.tap);

    // Comparing the whole layer as bytes also catches changes outside the area and in alpha.
    EXPECT_EQ(host.Layer().bytes(), StoredBytes(ShadowOf(layout, c.size, c.tap)));
}

// The taps lie to the left and to the right of the bar. As the green joins above it, both must
// shade the same pixels for a given size.
INSTANTIATE_TEST_SUITE_P(Sizes, ShadowFrameLayout,
                         testing::Values(SizeCase{{32, 16}, {0, 0}}, SizeCase{{16, 32}, {0, 0}},
                                         SizeCase{{32, 16}, {31, 0}}, SizeCase{{16, 32}, {15, 0}}));

}  // namespace
}  // namespace bw
