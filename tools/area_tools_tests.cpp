// The bucket, outline and shadow tools against their plain definitions: random layouts, whole
// frames on a small stack, and where they read and write.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/numeric.h"
#include "tools/area_tool_references.h"
#include "tools/bucket_tool.h"
#include "tools/outline_tool.h"
#include "tools/shadow_tool.h"
#include "tools/tool_test_host.h"

namespace bw {
namespace {

using test::LargeCase;
using test::StoredBytes;
using test::ToolTestHost;

constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kGreen{0, 1, 0, 1};
constexpr Rgba kBlue{0, 0, 1, 1};
constexpr Rgba kClearWhite{1, 1, 1, 0};
constexpr Int2 kLargest{256, 256};

struct AreaToolCase {
    const char* name;
    std::unique_ptr<PixelTool> (*make)();
    // The layer after a tap at `tap` with `current` the current colour, from the tool's rule.
    std::vector<Rgba> (*expected)(const std::vector<Rgba>& before, Int2 size, Int2 tap,
                                  Rgba current);
    // The random rounds: their seed, the colours of the layouts and of the current colour, and
    // the least chance in percent of a layout's main colour.
    uint32_t seed;
    std::vector<Rgba> colors;
    uint32_t mainPercentFrom;
};
void PrintTo(const AreaToolCase& c, std::ostream* os) {
    *os << c.name;
}

const AreaToolCase kBucket{
    "Bucket",
    [] { return std::unique_ptr<PixelTool>(std::make_unique<BucketTool>()); },
    [](const std::vector<Rgba>& before, Int2 size, Int2 tap, Rgba current) {
        return test::FloodFill(before, size, tap, current);
    },
    20240611,
    {kRed, kGreen, kTransparent, kClearWhite, {0.2f, 0.4f, 0.6f, 0.5f}},
    40};

const AreaToolCase kOutline{
    "Outline",
    [] { return std::unique_ptr<PixelTool>(std::make_unique<OutlineTool>()); },
    [](const std::vector<Rgba>& before, Int2 size, Int2 tap, Rgba current) {
        // A current colour of zero alpha outlines in black.
        return test::OutlineOf(before, size, tap, current.a == 0.0f ? kBlack : current);
    },
    77031,
    {kTransparent, kClearWhite, kGreen, kBlue, {0.5f, 0.5f, 0.5f, 0.2f}},
    30};

const AreaToolCase kShadow{
    "Shadow",
    [] { return std::unique_ptr<PixelTool>(std::make_unique<ShadowTool>()); },
    // The shadow's colour comes from the area, never from the current colour.
    [](const std::vector<Rgba>& before, Int2 size, Int2 tap, Rgba) {
        return test::ShadowOf(before, size, tap);
    },
    5150,
    {kTransparent, kClearWhite, kGreen, kBlue, kRed, {0.4f, 0.4f, 0.4f, 0.5f}},
    30};

const AreaToolCase kAreaTools[] = {kBucket, kOutline, kShadow};

std::string ToolName(const testing::TestParamInfo<AreaToolCase>& info) {
    return info.param.name;
}

class AreaTools : public testing::TestWithParam<AreaToolCase> {};

TEST_P(AreaTools, MatchTheirDefinitionOnRandomLayouts) {
    const AreaToolCase& c = GetParam();
    std::mt19937 rng(c.seed);
    const std::vector<Rgba>& colors = c.colors;
    for (int round = 0; round < 300; ++round) {
        Int2 size{static_cast<int32_t>(1 + rng() % 48), static_cast<int32_t>(1 + rng() % 48)};
        std::vector<Rgba> palette = {colors[rng() % colors.size()], colors[rng() % colors.size()],
                                     colors[rng() % colors.size()]};
        std::vector<Rgba> layout = test::RandomLayout(
            rng, size, palette, c.mainPercentFrom + rng() % (100 - c.mainPercentFrom));
        Int2 tap{static_cast<int32_t>(rng() % size.x), static_cast<int32_t>(rng() % size.y)};
        Rgba current = colors[rng() % colors.size()];
        SCOPED_TRACE("round " + std::to_string(round) + ", size " + PairKey(size.x, size.y) +
                     ", tap " + PairKey(tap.x, tap.y));

        ToolTestHost host(size);
        std::unique_ptr<PixelTool> tool = c.make();
        host.Fill(layout);
        std::vector<Rgba> before = host.Layer().GetPixels();
        host.color = current;

        tool->OnFirstTouch(host, tap);

        ASSERT_EQ(host.Layer().bytes(), StoredBytes(c.expected(before, size, tap, current)));
    }
}

// A shape tapped shorter than the confirmation wait can still be in the preview when the area
// tool's first touch comes: the tools read and write the layer alone, whatever is shown.
TEST_P(AreaTools, WriteOnlyTheLayerWhileThePreviewIsShown) {
    const AreaToolCase& c = GetParam();
    ToolTestHost host({6, 5});
    std::unique_ptr<PixelTool> tool = c.make();
    const test::Legend legend{{'.', kTransparent}, {'g', kGreen}, {'b', kBlue}};
    host.Paint({"......", ".ggg..", ".ggb..", ".ggg..", "......"}, legend);
    std::vector<Rgba> before = host.Layer().GetPixels();
    test::Fill(host.Preview(), kBlue);
    host.ShowPreview(true);
    std::vector<uint8_t> preview = host.Preview().bytes();
    host.color = kRed;

    tool->OnFirstTouch(host, {2, 2});

    std::vector<Rgba> expected = c.expected(before, {6, 5}, {2, 2}, kRed);
    ASSERT_NE(StoredBytes(expected), StoredBytes(before)) << "the case must change the layer";
    EXPECT_EQ(host.Layer().bytes(), StoredBytes(expected));
    EXPECT_EQ(host.Layer().appliedBytes(), host.Layer().bytes()) << "layer not applied";
    EXPECT_EQ(host.Preview().bytes(), preview);
    EXPECT_TRUE(host.previewShown) << "the preview is not the area tools' to hide";
    EXPECT_EQ(host.calls, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Tools, AreaTools, testing::ValuesIn(kAreaTools), ToolName);

// Whole-frame areas, each tapped where it is largest or longest for one of the tools.
const LargeCase kLargeCases[] = {
    {"Uniform", [] { return std::vector<Rgba>(256 * 256, kGreen); }, {128, 128}},
    {"UniformFromTheCorner", [] { return std::vector<Rgba>(256 * 256, kGreen); }, {0, 0}},
    {"UniformFromTheTop", [] { return std::vector<Rgba>(256 * 256, kGreen); }, {255, 255}},
    {"Serpentine", [] { return test::SerpentineLayout(kLargest, kGreen, kBlue); }, {0, 0}},
    {"SerpentineFromTheMiddle",
     [] { return test::SerpentineLayout(kLargest, kGreen, kBlue); },
     {100, 128}},
    {"Spiral", [] { return test::SpiralLayout(kLargest, kGreen, kBlue); }, {0, 0}},
    {"AroundTheSpiral", [] { return test::SpiralLayout(kLargest, kGreen, kBlue); }, {1, 1}},
    {"Disc", [] { return test::DiscLayout(kLargest, kGreen, kBlue); }, {128, 128}},
    // Shapes on clear ground, for the outline.
    {"DiscOnClear", [] { return test::DiscLayout(kLargest, kGreen, kTransparent); }, {128, 128}},
    {"SpiralOnClear", [] { return test::SpiralLayout(kLargest, kGreen, kTransparent); }, {0, 0}},
    {"ClearSerpentineWalls",
     [] { return test::SerpentineLayout(kLargest, kTransparent, kGreen); },
     {0, 1}},
};

class AreaToolsLarge : public testing::TestWithParam<std::tuple<AreaToolCase, LargeCase>> {};

// The bucket's and outline's runs must keep their recursion shallow through the budget; the
// shadow has no budget, so a call per pixel on the call stack would overflow this thread.
TEST_P(AreaToolsLarge, MatchTheirDefinitionOnASmallStack) {
    const auto& [tool, c] = GetParam();
    ToolTestHost host(kLargest);
    std::unique_ptr<PixelTool> t = tool.make();
    host.Fill(c.layout());
    std::vector<Rgba> before = host.Layer().GetPixels();
    host.color = kRed;

    test::RunOnSmallStack([&] { t->OnFirstTouch(host, c.tap); });

    EXPECT_EQ(host.Layer().bytes(), StoredBytes(tool.expected(before, kLargest, c.tap, kRed)));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AreaToolsLarge,
    testing::Combine(testing::ValuesIn(kAreaTools), testing::ValuesIn(kLargeCases)),
    [](const testing::TestParamInfo<std::tuple<AreaToolCase, LargeCase>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace bw
