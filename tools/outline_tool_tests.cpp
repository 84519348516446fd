#include "tools/outline_tool.h"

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

// '*' is the outline colour; the tests draw with red.
const Legend kLegend{{'.', kTransparent}, {'1', kClearWhite}, {'g', kGreen}, {'b', kBlue},
                     {'w', kWhite},       {'k', kBlack},      {'*', kRed}};

// Straight from the definition: the shape is every non-zero-alpha pixel 4-connected to the tap;
// each zero-alpha pixel beside the shape takes the colour, and nothing else changes.
std::vector<Rgba> OutlineOf(const std::vector<Rgba>& pixels, Int2 size, Int2 pos, Rgba color) {
    auto at = [&](int32_t x, int32_t y) { return static_cast<size_t>(y) * size.x + x; };
    auto inside = [&](Int2 p) { return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y; };
    if (pixels[at(pos.x, pos.y)].a == 0.0f) return pixels;
    std::vector<uint8_t> shape(pixels.size(), 0);
    std::deque<Int2> open{pos};
    shape[at(pos.x, pos.y)] = 1;
    while (!open.empty()) {
        Int2 p = open.front();
        open.pop_front();
        const Int2 next[4] = {{p.x, p.y + 1}, {p.x, p.y - 1}, {p.x - 1, p.y}, {p.x + 1, p.y}};
        for (Int2 n : next) {
            if (!inside(n) || shape[at(n.x, n.y)] || pixels[at(n.x, n.y)].a == 0.0f) continue;
            shape[at(n.x, n.y)] = 1;
            open.push_back(n);
        }
    }
    std::vector<Rgba> out = pixels;
    for (int32_t y = 0; y < size.y; ++y) {
        for (int32_t x = 0; x < size.x; ++x) {
            if (pixels[at(x, y)].a != 0.0f) continue;
            const Int2 next[4] = {{x, y + 1}, {x, y - 1}, {x - 1, y}, {x + 1, y}};
            for (Int2 n : next)
                if (inside(n) && shape[at(n.x, n.y)]) out[at(x, y)] = color;
        }
    }
    return out;
}

struct ArtCase {
    const char* name;
    Int2 tap;
    Art before;
    Art after;
};
void PrintTo(const ArtCase& c, std::ostream* os) {
    *os << c.name;
}

class OutlineArt : public testing::TestWithParam<ArtCase> {};

TEST_P(OutlineArt, OutlinesTheTappedShape) {
    const ArtCase& c = GetParam();
    Int2 size{static_cast<int32_t>(c.before[0].size()), static_cast<int32_t>(c.before.size())};
    AreaTestCanvas canvas(size);
    OutlineTool& outline = canvas.AddTool<OutlineTool>();
    canvas.Paint(c.before, kLegend);
    canvas.SetCurrentColor(kRed);

    outline.OnFirstTouch(c.tap);

    EXPECT_EQ(canvas.Draw(kLegend), AreaTestCanvas::Join(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutlineArt,
    testing::Values(
        ArtCase{"SinglePixelGetsFourNotEight",
                {2, 2},
                {".....", ".....", "..g..", ".....", "....."},
                {".....", "..*..", ".*g*.", "..*..", "....."}},
        ArtCase{"ColoursSideBySideAreOneShape",
                {3, 2},
                {"......", ".gbw..", "..b...", "......"},
                {".***..", "*gbw*.", ".*b*..", "..*..."}},
        ArtCase{"CornerTouchingShapesAreSeparate",
                {1, 1},
                {".....", "..b..", ".g...", "....."},
                {".....", ".*b..", "*g*..", ".*..."}},
        ArtCase{"HoleIsLined",
                {1, 1},
                {".......", ".ggggg.", ".g...g.", ".g...g.", ".g...g.", ".ggggg.", "......."},
                {".*****.", "*ggggg*", "*g***g*", "*g*.*g*", "*g***g*", "*ggggg*", ".*****."}},
        // Left of x = 0 is not the end of the row below.
        ArtCase{"LeftAndBottomEdges", {0, 0}, {"....", "g...", "gg.."}, {"*...", "g*..", "gg*."}},
        // Right of the last column is not the start of the row above.
        ArtCase{"RightAndTopEdges", {3, 2}, {"...g", "...g", "...."}, {"..*g", "..*g", "...*"}},
        ArtCase{"ClearPixelsWithColourCanBeOutline",
                {1, 1},
                {"111", "1g1", "111"},
                {"1*1", "*g*", "1*1"}},
        ArtCase{"WholeFrameShapeHasNoOutline", {0, 0}, {"gb", "wk"}, {"gb", "wk"}},
        ArtCase{"OtherShapesStay", {0, 0}, {"g..b", "...b", "g..."}, {"g..b", "*..b", "g*.."}}),
    [](const testing::TestParamInfo<ArtCase>& info) { return std::string(info.param.name); });

class OutlineClearTap : public testing::TestWithParam<Int2> {};

// '.' is clear black and '1' clear white: both have alpha 0, so neither is a shape.
TEST_P(OutlineClearTap, WritesNothing) {
    AreaTestCanvas canvas({4, 3});
    OutlineTool& outline = canvas.AddTool<OutlineTool>();
    const Art before = {"1.g.", ".gg1", "11.."};
    canvas.Paint(before, kLegend);
    canvas.SetCurrentColor(kRed);
    uint64_t version = canvas.CurrentLayer().tex->appliedVersion();

    outline.OnFirstTouch(GetParam());

    EXPECT_EQ(canvas.CurrentLayer().tex->appliedVersion(), version) << "the layer was written";
    EXPECT_EQ(canvas.Draw(kLegend), AreaTestCanvas::Join(before));
}

INSTANTIATE_TEST_SUITE_P(Taps, OutlineClearTap,
                         testing::Values(Int2{1, 2}, Int2{0, 2}, Int2{3, 1}, Int2{0, 0}));

struct ColorCase {
    const char* name;
    Rgba current;
    Rgba drawn;
};
void PrintTo(const ColorCase& c, std::ostream* os) {
    *os << c.name;
}

class OutlineColor : public testing::TestWithParam<ColorCase> {};

TEST_P(OutlineColor, UsesTheCurrentColourUnlessItsAlphaIsZero) {
    const ColorCase& c = GetParam();
    AreaTestCanvas canvas({3, 3});
    OutlineTool& outline = canvas.AddTool<OutlineTool>();
    canvas.Paint({"...", ".g.", "..."}, kLegend);
    canvas.SetCurrentColor(c.current);

    outline.OnFirstTouch({1, 1});

    Legend legend{{'.', kTransparent}, {'g', kGreen}, {'#', c.drawn}};
    EXPECT_EQ(canvas.Draw(legend), AreaTestCanvas::Join({".#.", "#g#", ".#."}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutlineColor,
    testing::Values(ColorCase{"Clear", kTransparent, kBlack},
                    ColorCase{"ClearRed", {1, 0, 0, 0}, kBlack},
                    ColorCase{"HalfRed", {1, 0, 0, 0.5f}, {1, 0, 0, 0.5f}},
                    // Only an alpha of exactly 0 is replaced, even if this one stores as 0.
                    ColorCase{"AlmostClearRed", {1, 0, 0, 0.001f}, {1, 0, 0, 0}},
                    ColorCase{"Blue", kBlue, kBlue}),
    [](const testing::TestParamInfo<ColorCase>& info) { return std::string(info.param.name); });

// The first outline is never clear, so it joins the shape; the second goes around it, corners
// included.
TEST(OutlineTool, SecondTapOutlinesTheEnlargedShape) {
    AreaTestCanvas canvas({7, 7});
    OutlineTool& outline = canvas.AddTool<OutlineTool>();
    canvas.Paint({".......", ".......", ".......", "...g...", ".......", ".......", "......."},
                 kLegend);
    canvas.SetCurrentColor(kBlue);
    outline.OnFirstTouch({3, 3});
    canvas.SetCurrentColor(kRed);

    outline.OnFirstTouch({3, 3});

    EXPECT_EQ(canvas.Draw(kLegend),
              AreaTestCanvas::Join(
                  {".......", "...*...", "..*b*..", ".*bgb*.", "..*b*..", "...*...", "......."}));
}

// 400 pixels, so the outline needs many runs and the queue.
TEST(OutlineTool, OutlinesAShapeLargerThanOneRun) {
    AreaTestCanvas canvas({24, 24});
    OutlineTool& outline = canvas.AddTool<OutlineTool>();
    std::vector<Rgba> layout(canvas.Count(), kTransparent);
    for (int32_t y = 2; y < 22; ++y)
        for (int32_t x = 2; x < 22; ++x)
            layout[canvas.Index(x, y)] = kGreen;
    canvas.Fill(layout);
    canvas.SetCurrentColor(kRed);

    outline.OnFirstTouch({10, 10});

    Art expected(24, std::string(24, '.'));
    for (size_t i = 2; i < 22; ++i) {
        expected[i][1] = '*';
        expected[i][22] = '*';
        expected[1][i] = '*';
        expected[22][i] = '*';
        for (size_t j = 2; j < 22; ++j)
            expected[i][j] = 'g';
    }
    EXPECT_EQ(canvas.Draw(kLegend), AreaTestCanvas::Join(expected));
}

TEST(OutlineTool, MatchesTheDefinitionOnRandomLayouts) {
    std::mt19937 rng(77031);
    const std::vector<Rgba> colors = {
        kTransparent, kClearWhite, kGreen, kBlue, {0.5f, 0.5f, 0.5f, 0.2f}};
    for (int round = 0; round < 300; ++round) {
        Int2 size{static_cast<int32_t>(1 + rng() % 48), static_cast<int32_t>(1 + rng() % 48)};
        std::vector<Rgba> palette = {colors[rng() % colors.size()], colors[rng() % colors.size()],
                                     colors[rng() % colors.size()]};
        std::vector<Rgba> layout = RandomLayout(rng, size, palette, 30 + rng() % 70);
        Int2 tap{static_cast<int32_t>(rng() % size.x), static_cast<int32_t>(rng() % size.y)};
        Rgba current = colors[rng() % colors.size()];
        Rgba drawn = current.a == 0.0f ? kBlack : current;
        SCOPED_TRACE("round " + std::to_string(round) + ", size " + PairKey(size.x, size.y) +
                     ", tap " + PairKey(tap.x, tap.y));

        AreaTestCanvas canvas(size);
        OutlineTool& outline = canvas.AddTool<OutlineTool>();
        canvas.Fill(layout);
        std::vector<Rgba> before = canvas.CurrentLayer().tex->GetPixels();
        canvas.SetCurrentColor(current);

        outline.OnFirstTouch(tap);

        ASSERT_EQ(canvas.CurrentLayer().tex->bytes(),
                  StoredBytes(OutlineOf(before, size, tap, drawn)));
    }
}

class OutlineLarge : public testing::TestWithParam<LargeCase> {};

TEST_P(OutlineLarge, MatchesTheDefinitionOnASmallStack) {
    const LargeCase& c = GetParam();
    AreaTestCanvas canvas({256, 256});
    OutlineTool& outline = canvas.AddTool<OutlineTool>();
    canvas.Fill(c.layout());
    std::vector<Rgba> before = canvas.CurrentLayer().tex->GetPixels();
    canvas.SetCurrentColor(kRed);

    RunOnSmallStack([&] { outline.OnFirstTouch(c.tap); });

    EXPECT_EQ(canvas.CurrentLayer().tex->bytes(),
              StoredBytes(OutlineOf(before, {256, 256}, c.tap, kRed)));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, OutlineLarge,
    testing::Values(
        LargeCase{"Disc",
                  [] {
                      return DiscLayout({256, 256}, kGreen, kTransparent);
                  },
                  {128, 128}},
        LargeCase{"Spiral",
                  [] {
                      return SpiralLayout({256, 256}, kGreen, kTransparent);
                  },
                  {0, 0}},
        LargeCase{"Serpentine",
                  [] {
                      return SerpentineLayout({256, 256}, kTransparent, kGreen);
                  },
                  {0, 1}},
        LargeCase{"WholeFrame", [] { return std::vector<Rgba>(256 * 256, kGreen); }, {255, 255}}),
    LargeCaseName());

}  // namespace
}  // namespace bw
