#include "tools/bucket_tool.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/numeric.h"
#include "tools/area_tool_references.h"
#include "tools/tool_test_host.h"

namespace bw {
namespace {

using test::Art;
using test::Legend;
using test::StoredBytes;
using test::ToolTestHost;

constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kGreen{0, 1, 0, 1};
constexpr Rgba kBlue{0, 0, 1, 1};
constexpr Rgba kClearWhite{1, 1, 1, 0};

// '*' is the current colour in every test.
const Legend kLegend{{'.', kTransparent}, {'r', kRed},        {'g', kGreen},
                     {'b', kBlue},        {'1', kClearWhite}, {'*', kBlack}};

struct MatchCase {
    const char* name;
    Rgba current;
    bool fills;
};
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

class BucketExactMatch : public testing::TestWithParam<MatchCase> {};

// The area is red; only an exact match for red may leave the layer alone.
TEST_P(BucketExactMatch, FillsUnlessTheCurrentColourMatchesExactly) {
    const MatchCase& c = GetParam();
    ToolTestHost host({3, 3});
    BucketTool bucket;
    const Art before = {
        "ggg",
        "rrg",
        "grg",
    };
    host.Paint(before, kLegend);
    host.color = c.current;
    Legend legend = kLegend;
    legend['*'] = c.current;
    uint64_t version = host.Layer().appliedVersion();

    bucket.OnFirstTouch(host, {1, 1});

    if (c.fills) {
        EXPECT_GT(host.Layer().appliedVersion(), version);
        EXPECT_EQ(host.Draw(legend), ToolTestHost::Join({
                                         "ggg",
                                         "**g",
                                         "g*g",
                                     }));
    } else {
        EXPECT_EQ(host.Layer().appliedVersion(), version) << "the layer was written";
        EXPECT_EQ(host.Draw(kLegend), ToolTestHost::Join(before));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BucketExactMatch,
    testing::Values(MatchCase{"SameColour", kRed, false},
                    // Squared distance 5e-12, under the threshold.
                    MatchCase{"WithinTheThreshold", {1 - 2e-6f, 0, 1e-6f, 1}, false},
                    // Squared distance 2.25e-10, just over it, though it stores as red.
                    MatchCase{"JustOverTheThreshold", {1 - 1.5e-5f, 0, 0, 1}, true},
                    // Equal for the palette (within 0.01 a channel), not exact.
                    MatchCase{"OneStepOfRed", {254.0f / 255.0f, 0, 0, 1}, true},
                    MatchCase{"HalfAPercentOfAlpha", {1, 0, 0, 0.995f}, true},
                    MatchCase{"OtherColour", kBlue, true}),
    [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

struct UniformCase {
    Int2 size;
    Int2 tap;
};
void PrintTo(const UniformCase& c, std::ostream* os) {
    *os << "size " << PairKey(c.size.x, c.size.y) << ", tap " << PairKey(c.tap.x, c.tap.y);
}

class BucketUniform : public testing::TestWithParam<UniformCase> {};

// Areas beyond one run's 128 pixels are finished through the queued positions.
TEST_P(BucketUniform, FillsTheWholeFrame) {
    const UniformCase& c = GetParam();
    ToolTestHost host(c.size);
    BucketTool bucket;
    host.Fill(std::vector<Rgba>(host.Count(), kGreen));

    bucket.OnFirstTouch(host, c.tap);

    Art expected(static_cast<size_t>(c.size.y), std::string(static_cast<size_t>(c.size.x), '*'));
    EXPECT_EQ(host.Draw(kLegend), ToolTestHost::Join(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BucketUniform,
    testing::Values(UniformCase{{16, 16}, {0, 0}}, UniformCase{{16, 16}, {7, 9}},
                    UniformCase{{16, 16}, {15, 15}}, UniformCase{{1, 1}, {0, 0}},
                    UniformCase{{12, 12}, {5, 5}}, UniformCase{{256, 1}, {0, 0}},
                    UniformCase{{1, 256}, {0, 100}}, UniformCase{{40, 7}, {39, 0}}));

struct ArtCase {
    const char* name;
    Int2 tap;
    Art before;
    Art after;
};
void PrintTo(const ArtCase& c, std::ostream* os) {
    *os << c.name;
}

class BucketArt : public testing::TestWithParam<ArtCase> {};

TEST_P(BucketArt, FillsOnlyTheConnectedArea) {
    const ArtCase& c = GetParam();
    Int2 size{static_cast<int32_t>(c.before[0].size()), static_cast<int32_t>(c.before.size())};
    ToolTestHost host(size);
    BucketTool bucket;
    host.Paint(c.before, kLegend);

    bucket.OnFirstTouch(host, c.tap);

    EXPECT_EQ(host.Draw(kLegend), ToolTestHost::Join(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BucketArt,
    testing::Values(
        ArtCase{"CornersDoNotConnect", {1, 1}, {"r.r", ".r.", "r.r"}, {"r.r", ".*.", "r.r"}},
        ArtCase{"StaircaseKeepsItsDiagonals",
                {0, 0},
                {"rr.r", "r.r.", "rr.."},
                {"**.r", "*.r.", "**.."}},
        ArtCase{"ClearBlackStopsAtClearWhite", {0, 0}, {"..11", "..11"}, {"**11", "**11"}},
        ArtCase{"ClearWhiteStopsAtClearBlack", {3, 1}, {"..11", "..11"}, {"..**", "..**"}},
        // Left of x = 0 is not the end of the row below; right of the last column is not the
        // start of the row above.
        ArtCase{"NoWrapFromTheLeftEdge",
                {0, 0},
                {"r.rr", "r.rr", "r.rr", "r.rr"},
                {"*.rr", "*.rr", "*.rr", "*.rr"}},
        ArtCase{"NoWrapFromTheRightEdge",
                {3, 0},
                {"r.rr", "r.rr", "r.rr", "r.rr"},
                {"r.**", "r.**", "r.**", "r.**"}},
        ArtCase{
            "NoWrapFromTheBottomEdge", {0, 0}, {"rrrr", "gggg", "rrrr"}, {"rrrr", "gggg", "****"}},
        ArtCase{"HoleInTheArea",
                {0, 0},
                {"rrrrr", "rgggr", "rgrgr", "rgggr", "rrrrr"},
                {"*****", "*ggg*", "*grg*", "*ggg*", "*****"}}),
    [](const testing::TestParamInfo<ArtCase>& info) { return std::string(info.param.name); });

// Layouts of a few colours in blotches and noise, tapped anywhere, filled with colours that
// store exactly and colours that do not (and one that stores as the start's very bytes): the
// fill over the layer's bytes gives the pixels of the plainest flood fill over colours.
TEST(BucketTool, MatchesThePlainFloodFillOnRandomLayouts) {
    std::mt19937 random(21);
    const Rgba palette[] = {kRed, kGreen, kTransparent, kClearWhite, {0.2f, 0.4f, 0.6f, 0.8f}};
    const Rgba fills[] = {kBlue,
                          {0.5f, 0.25f, 0.125f, 1},
                          {1 - 1.5e-5f, 0, 0, 1},
                          {0.3f, 0.7f, 0.9f, 0.1f},
                          kTransparent};
    const Int2 sizes[] = {{1, 1}, {7, 5}, {16, 16}, {33, 17}, {64, 64}, {256, 3}};
    for (Int2 size : sizes) {
        for (int round = 0; round < 12; ++round) {
            std::vector<Rgba> layout(static_cast<size_t>(size.x) * size.y);
            // Blotches: runs of one colour, so that areas are large and ragged.
            std::uniform_int_distribution<int> pick(0, round % 2 ? 1 : 4), run(1, 40);
            for (size_t i = 0; i < layout.size();) {
                Rgba c = palette[pick(random)];
                for (int n = run(random); n > 0 && i < layout.size(); --n)
                    layout[i++] = c;
            }
            ToolTestHost host(size);
            BucketTool bucket;
            host.Fill(layout);
            std::uniform_int_distribution<int32_t> x(0, size.x - 1), y(0, size.y - 1);
            Int2 tap{x(random), y(random)};
            host.color = fills[static_cast<size_t>(round) % std::size(fills)];
            SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << " round " << round);

            bucket.OnFirstTouch(host, tap);

            ASSERT_EQ(host.Layer().bytes(),
                      StoredBytes(test::FloodFill(layout, size, tap, host.color)));
            EXPECT_EQ(host.Layer().appliedBytes(), host.Layer().bytes()) << "applied";
        }
    }
}

// The same tool fills again from scratch: nothing queued by one fill leaks into the next.
TEST(BucketTool, SecondFillStartsAfresh) {
    ToolTestHost host({20, 20});
    BucketTool bucket;
    std::vector<Rgba> layout = test::SerpentineLayout({20, 20}, kGreen, kBlue);
    host.Fill(layout);
    host.color = kRed;
    bucket.OnFirstTouch(host, {0, 0});
    std::vector<Rgba> afterFirst = host.Layer().GetPixels();
    host.color = kBlack;

    bucket.OnFirstTouch(host, {0, 1});

    EXPECT_EQ(host.Layer().bytes(),
              StoredBytes(test::FloodFill(afterFirst, {20, 20}, {0, 1}, kBlack)));
}

// Each fill reads the layer the host hands it then, not the one of an earlier fill: the editor
// hands over another texture after a change of frame or layer.
TEST(BucketTool, FillsTheLayerOfItsOwnTap) {
    ToolTestHost host({5, 4});
    BucketTool bucket;
    host.Fill(std::vector<Rgba>(host.Count(), kRed));
    bucket.OnFirstTouch(host, {2, 2});
    TexturePtr first = host.layer;
    host.layer = MakeTexture(5, 4);
    host.Fill(std::vector<Rgba>(host.Count(), kGreen));
    host.color = kBlue;

    bucket.OnFirstTouch(host, {0, 0});

    EXPECT_EQ(host.Draw(kLegend), ToolTestHost::Join(Art(4, "bbbbb")));
    EXPECT_EQ(ToolTestHost::Draw(*first, kLegend), ToolTestHost::Join(Art(4, "*****")));
}

}  // namespace
}  // namespace bw
