/*
 * Checks OutlineTool by painting a small layer from text, tapping it and comparing the entire
 * layer with expected text, so a stray write fails as surely as a missing one. Three parameterised
 * suites cover the shapes, taps on clear pixels and the choice of colour. Two single tests cover a
 * repeated tap and a shape too large for one run of the tool.
 */
#include "tools/outline_tool.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tools/tool_test_host.h"

namespace bw {
namespace {

using test::Art;
using test::Legend;
using test::ToolTestHost;

constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kGreen{0, 1, 0, 1};
constexpr Rgba kBlue{0, 0, 1, 1};
// Has a letter of its own in the legend, so the drawings can tell clear pixels that kept their
// colour from plain transparent ones.
constexpr Rgba kClearWhite{1, 1, 1, 0};

// '*' is the outline colour; the tests draw with red.
const Legend kLegend{{'.', kTransparent}, {'1', kClearWhite}, {'g', kGreen}, {'b', kBlue},
                     {'w', kWhite},       {'k', kBlack},      {'*', kRed}};

// The art lists the top row first, while y counts up from the bottom. In "LeftAndBottomEdges" the
// tap {0, 0} therefore means the first letter of the last string, "gg..", and not of the first,
// "....".
struct ArtCase {
    const char* name;
    Int2 tap;
    Art before;
    Art after;
};
// googletest finds this overload through the argument's namespace and prints the case's name
// instead of the struct's raw bytes.
void PrintTo(const ArtCase& c, std::ostream* os) {
    *os << c.name;
}

class OutlineArt : public testing::TestWithParam<ArtCase> {};

TEST_P(OutlineArt, OutlinesTheTappedShape) {
    const ArtCase& c = GetParam();
    // The width comes from the first row, so a case needs at least one row, and rows of equal
    // length.
    Int2 size{static_cast<int32_t>(c.before[0].size()), static_cast<int32_t>(c.before.size())};
    ToolTestHost host(size);
    OutlineTool outline;
    host.Paint(c.before, kLegend);
    host.color = kRed;

    outline.OnFirstTouch(host, c.tap);

    EXPECT_EQ(host.Draw(kLegend), ToolTestHost::Join(c.after));
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits or underscores.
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
    ToolTestHost host({4, 3});
    OutlineTool outline;
    const Art before = {"1.g.", ".gg1", "11.."};
    host.Paint(before, kLegend);
    host.color = kRed;
    // Taken after Paint, so only the tool can change it from here on. The drawing alone would also
    // match if the tool wrote the same pixels back.
    uint64_t version = host.Layer().appliedVersion();

    outline.OnFirstTouch(host, GetParam());

    EXPECT_EQ(host.Layer().appliedVersion(), version) << "the layer was written";
    EXPECT_EQ(host.Draw(kLegend), ToolTestHost::Join(before));
}

// With y counted from the bottom, {1, 2} is the '.' in "1.g."; the other three taps each land on a
// '1'.
INSTANTIATE_TEST_SUITE_P(Taps, OutlineClearTap,
                         testing::Values(Int2{1, 2}, Int2{0, 2}, Int2{3, 1}, Int2{0, 0}));

// `current` is what the host offers when the tap comes, `drawn` what the four outline pixels must
// then hold.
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
    ToolTestHost host({3, 3});
    OutlineTool outline;
    host.Paint({"...", ".g.", "..."}, kLegend);
    host.color = c.current;

    outline.OnFirstTouch(host, {1, 1});

    // Built for each case, because '#' stands for that case's expected colour.
    Legend legend{{'.', kTransparent}, {'g', kGreen}, {'#', c.drawn}};
    EXPECT_EQ(host.Draw(legend), ToolTestHost::Join({".#.", "#g#", ".#."}));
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
    // One tool object takes both taps, so anything left over from the first outline would show in
    // the second. Blue then red keeps the two apart: four blue pixels join the green one, and
    // eight red ones surround those five.
    ToolTestHost host({7, 7});
    OutlineTool outline;
    host.Paint({".......", ".......", ".......", "...g...", ".......", ".......", "......."},
               kLegend);
    host.color = kBlue;
    outline.OnFirstTouch(host, {3, 3});
    host.color = kRed;

    outline.OnFirstTouch(host, {3, 3});

    EXPECT_EQ(host.Draw(kLegend), ToolTestHost::Join({".......", "...*...", "..*b*..", ".*bgb*.",
                                                      "..*b*..", "...*...", "......."}));
}

// 400 pixels, so the outline needs many runs and the queue.
TEST(OutlineTool, OutlinesAShapeLargerThanOneRun) {
    // The 20 × 20 square has 80 outline pixels, so 480 positions are handled in all; at 128 a run
    // that takes at least four runs.
    ToolTestHost host({24, 24});
    OutlineTool outline;
    std::vector<Rgba> layout(host.Count(), kTransparent);
    for (int32_t y = 2; y < 22; ++y)
        for (int32_t x = 2; x < 22; ++x)
            layout[host.Index(x, y)] = kGreen;
    host.Fill(layout);
    host.color = kRed;

    outline.OnFirstTouch(host, {10, 10});

    Art expected(24, std::string(24, '.'));
    // The outline lies in rows and columns 1 and 22. Its loop starts at 2 and ends at 21, so the
    // four corners, such as (1, 1), stay clear: they touch the square only diagonally.
    for (size_t i = 2; i < 22; ++i) {
        expected[i][1] = '*';
        expected[i][22] = '*';
        expected[1][i] = '*';
        expected[22][i] = '*';
        for (size_t j = 2; j < 22; ++j)
            expected[i][j] = 'g';
    }
    EXPECT_EQ(host.Draw(kLegend), ToolTestHost::Join(expected));
}

}  // namespace
}  // namespace bw
