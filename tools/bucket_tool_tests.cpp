#include "tools/bucket_tool.h"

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

// '*' is the current colour in every test.
const Legend kLegend{{'.', kTransparent}, {'r', kRed},        {'g', kGreen},
                     {'b', kBlue},        {'1', kClearWhite}, {'*', kBlack}};

// The plainest flood fill: every pixel of the 4-connected area of the tapped pixel's exact colour
// takes the new colour. What the bucket's budgeted runs and queue must add up to.
std::vector<Rgba> FloodFill(std::vector<Rgba> pixels, Int2 size, Int2 pos, Rgba color) {
    auto at = [&](int32_t x, int32_t y) { return static_cast<size_t>(y) * size.x + x; };
    Rgba start = pixels[at(pos.x, pos.y)];
    if (ColorsMatchExactly(start, color)) return pixels;
    std::vector<uint8_t> seen(pixels.size(), 0);
    std::deque<Int2> open{pos};
    seen[at(pos.x, pos.y)] = 1;
    while (!open.empty()) {
        Int2 p = open.front();
        open.pop_front();
        pixels[at(p.x, p.y)] = color;
        const Int2 next[4] = {{p.x, p.y + 1}, {p.x, p.y - 1}, {p.x - 1, p.y}, {p.x + 1, p.y}};
        for (Int2 n : next) {
            if (n.x < 0 || n.y < 0 || n.x >= size.x || n.y >= size.y) continue;
            if (seen[at(n.x, n.y)] || !ColorsMatchExactly(pixels[at(n.x, n.y)], start)) continue;
            seen[at(n.x, n.y)] = 1;
            open.push_back(n);
        }
    }
    return pixels;
}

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
    AreaTestCanvas canvas({3, 3});
    BucketTool& bucket = canvas.AddTool<BucketTool>();
    const Art before = {
        "ggg",
        "rrg",
        "grg",
    };
    canvas.Paint(before, kLegend);
    canvas.SetCurrentColor(c.current);
    Legend legend = kLegend;
    legend['*'] = c.current;
    uint64_t version = canvas.CurrentLayer().tex->appliedVersion();

    bucket.OnFirstTouch({1, 1});

    if (c.fills) {
        EXPECT_GT(canvas.CurrentLayer().tex->appliedVersion(), version);
        EXPECT_EQ(canvas.Draw(legend), AreaTestCanvas::Join({
                                           "ggg",
                                           "**g",
                                           "g*g",
                                       }));
    } else {
        EXPECT_EQ(canvas.CurrentLayer().tex->appliedVersion(), version) << "the layer was written";
        EXPECT_EQ(canvas.Draw(kLegend), AreaTestCanvas::Join(before));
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
    AreaTestCanvas canvas(c.size);
    BucketTool& bucket = canvas.AddTool<BucketTool>();
    canvas.Fill(std::vector<Rgba>(canvas.Count(), kGreen));

    bucket.OnFirstTouch(c.tap);

    Art expected(static_cast<size_t>(c.size.y), std::string(static_cast<size_t>(c.size.x), '*'));
    EXPECT_EQ(canvas.Draw(kLegend), AreaTestCanvas::Join(expected));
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
    AreaTestCanvas canvas(size);
    BucketTool& bucket = canvas.AddTool<BucketTool>();
    canvas.Paint(c.before, kLegend);

    bucket.OnFirstTouch(c.tap);

    EXPECT_EQ(canvas.Draw(kLegend), AreaTestCanvas::Join(c.after));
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

TEST(BucketTool, ChangesOnlyTheCurrentLayerOfTheCurrentFrame) {
    AreaTestCanvas canvas({5, 4});
    BucketTool& bucket = canvas.AddTool<BucketTool>();
    int second = canvas.AddFrame();
    canvas.AddLayer(second, 1);
    canvas.AddLayer(0, 1);
    std::vector<Rgba> red(canvas.Count(), kRed);
    canvas.Fill(canvas.Layer(0, 0), red);
    canvas.Fill(canvas.Layer(0, 1), red);
    canvas.Fill(canvas.Layer(second, 0), red);
    canvas.Fill(canvas.Layer(second, 1), red);
    canvas.editor->currentImage = second;
    canvas.editor->currentLayer = 1;

    bucket.OnFirstTouch({2, 2});

    const std::string allRed = AreaTestCanvas::Join(Art(4, "rrrrr"));
    EXPECT_EQ(canvas.Draw(canvas.Layer(second, 1), kLegend), AreaTestCanvas::Join(Art(4, "*****")));
    EXPECT_EQ(canvas.Draw(canvas.Layer(second, 0), kLegend), allRed);
    EXPECT_EQ(canvas.Draw(canvas.Layer(0, 0), kLegend), allRed);
    EXPECT_EQ(canvas.Draw(canvas.Layer(0, 1), kLegend), allRed);
    EXPECT_EQ(canvas.editor->PreviewTex().bytes(),
              StoredBytes(std::vector<Rgba>(canvas.Count(), kTransparent)));
}

// The same tool fills again from scratch: nothing queued by one fill leaks into the next.
TEST(BucketTool, SecondFillStartsAfresh) {
    AreaTestCanvas canvas({20, 20});
    BucketTool& bucket = canvas.AddTool<BucketTool>();
    std::vector<Rgba> layout = SerpentineLayout({20, 20}, kGreen, kBlue);
    canvas.Fill(layout);
    canvas.SetCurrentColor(kRed);
    bucket.OnFirstTouch({0, 0});
    std::vector<Rgba> afterFirst = canvas.CurrentLayer().tex->GetPixels();
    canvas.SetCurrentColor(kBlack);

    bucket.OnFirstTouch({0, 1});

    EXPECT_EQ(canvas.CurrentLayer().tex->bytes(),
              StoredBytes(FloodFill(afterFirst, {20, 20}, {0, 1}, kBlack)));
}

TEST(BucketTool, MatchesAPlainFloodFillOnRandomLayouts) {
    std::mt19937 rng(20240611);
    const std::vector<Rgba> colors = {
        kRed, kGreen, kTransparent, kClearWhite, {0.2f, 0.4f, 0.6f, 0.5f}};
    for (int round = 0; round < 300; ++round) {
        Int2 size{static_cast<int32_t>(1 + rng() % 48), static_cast<int32_t>(1 + rng() % 48)};
        std::vector<Rgba> palette = {colors[rng() % colors.size()], colors[rng() % colors.size()],
                                     colors[rng() % colors.size()]};
        std::vector<Rgba> layout = RandomLayout(rng, size, palette, 40 + rng() % 60);
        Int2 tap{static_cast<int32_t>(rng() % size.x), static_cast<int32_t>(rng() % size.y)};
        Rgba current = colors[rng() % colors.size()];
        SCOPED_TRACE("round " + std::to_string(round) + ", size " + PairKey(size.x, size.y) +
                     ", tap " + PairKey(tap.x, tap.y));

        AreaTestCanvas canvas(size);
        BucketTool& bucket = canvas.AddTool<BucketTool>();
        canvas.Fill(layout);
        std::vector<Rgba> before = canvas.CurrentLayer().tex->GetPixels();
        canvas.SetCurrentColor(current);

        bucket.OnFirstTouch(tap);

        ASSERT_EQ(canvas.CurrentLayer().tex->bytes(),
                  StoredBytes(FloodFill(before, size, tap, current)));
    }
}

class BucketLarge : public testing::TestWithParam<LargeCase> {};

// Whole-frame areas on a small stack: the runs' budget must keep the recursion shallow.
TEST_P(BucketLarge, MatchesAPlainFloodFillOnASmallStack) {
    const LargeCase& c = GetParam();
    AreaTestCanvas canvas({256, 256});
    BucketTool& bucket = canvas.AddTool<BucketTool>();
    canvas.Fill(c.layout());
    std::vector<Rgba> before = canvas.CurrentLayer().tex->GetPixels();
    canvas.SetCurrentColor(kRed);

    RunOnSmallStack([&] { bucket.OnFirstTouch(c.tap); });

    EXPECT_EQ(canvas.CurrentLayer().tex->bytes(),
              StoredBytes(FloodFill(before, {256, 256}, c.tap, kRed)));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BucketLarge,
    testing::Values(
        LargeCase{"Uniform", [] { return std::vector<Rgba>(256 * 256, kGreen); }, {128, 128}},
        LargeCase{"Serpentine",
                  [] {
                      return SerpentineLayout({256, 256}, kGreen, kBlue);
                  },
                  {0, 0}},
        LargeCase{"SerpentineFromTheMiddle",
                  [] {
                      return SerpentineLayout({256, 256}, kGreen, kBlue);
                  },
                  {100, 128}},
        LargeCase{"Spiral",
                  [] {
                      return SpiralLayout({256, 256}, kGreen, kBlue);
                  },
                  {0, 0}},
        LargeCase{"AroundTheSpiral",
                  [] {
                      return SpiralLayout({256, 256}, kGreen, kBlue);
                  },
                  {1, 1}}),
    LargeCaseName());

}  // namespace
}  // namespace bw
