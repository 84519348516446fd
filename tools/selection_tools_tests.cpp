// The selection tools through the host a stroke gives them: the area each makes, the mode it
// hands over, a stroke on the selection that moves it, and a stroke taken back.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "raster/line_walks.h"
#include "tools/bucket_tool.h"
#include "tools/lasso_tool.h"
#include "tools/magic_wand_tool.h"
#include "tools/rect_select_tool.h"
#include "tools/tool_test_host.h"

namespace bw {
namespace {

using test::Art;
using test::Legend;
using test::StrokeDriver;
using test::ToolTestHost;

constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kGreen{0, 1, 0, 1};
const Legend kLegend{{'.', kTransparent}, {'r', kRed}, {'g', kGreen}, {'*', kBlack}};

// A mask as art, top row first: '#' inside.
std::string Draw(const std::vector<uint8_t>& mask, Int2 size) {
    std::string out;
    for (int32_t y = size.y - 1; y >= 0; --y) {
        for (int32_t x = 0; x < size.x; ++x)
            out += mask[static_cast<size_t>(y) * size.x + x] ? '#' : '.';
        if (y > 0) out += '\n';
    }
    return out;
}

void Awaken(PixelTool& tool) {
    tool.Awake();
}

TEST(SelectionToolTest, TheRectangleFollowsTheFingerAndIsHandedOverAtTheRelease) {
    for (bool reversed : {false, true}) {
        ToolTestHost host({6, 5});
        RectSelectTool tool;
        Awaken(tool);
        StrokeDriver d(tool, host);
        d.Begin(reversed ? Int2{4, 3} : Int2{1, 1});
        EXPECT_EQ(Draw(host.shownArea, host.frameSize),
                  reversed ? "......\n....#.\n......\n......\n......"
                           : "......\n......\n......\n.#....\n......");
        d.DragTo(reversed ? Int2{1, 1} : Int2{4, 3});
        const std::string want = "......\n.####.\n.####.\n.####.\n......";
        EXPECT_EQ(Draw(host.shownArea, host.frameSize), want) << "shown as it goes";
        EXPECT_TRUE(host.calls.empty()) << "nothing is selected before the release";
        d.Release();
        EXPECT_EQ(host.calls, std::vector<std::string>{"Select(0)"});
        EXPECT_EQ(Draw(host.selectedArea, host.frameSize), want);
        EXPECT_TRUE(host.shownArea.empty()) << "the outline of the area goes";
    }
}

TEST(SelectionToolTest, TheModeSettingSaysHowTheAreaMeetsTheSelection) {
    const std::pair<float, const char*> modes[] = {
        {0, "Select(0)"}, {1, "Select(1)"}, {2, "Select(2)"}};
    for (auto [value, call] : modes) {
        ToolTestHost host({4, 4});
        // Something is selected under the stroke: adding and taking away still make an area.
        host.selected.assign(16, 1);
        RectSelectTool tool;
        Awaken(tool);
        ASSERT_EQ(tool.settings.size(), 1u);
        EXPECT_EQ(tool.settings[0].choices,
                  (std::vector<std::string>{"Replace", "Add", "Subtract"}));
        tool.currentValues[0] = value;
        test::PlayStroke(tool, host, {{0, 0}, {1, 1}});
        if (value == 0) {
            EXPECT_EQ(host.calls, (std::vector<std::string>{"Move(1,1)", "EndMove(keep)"}))
                << "replacing, a stroke on the selection moves it";
        } else {
            EXPECT_EQ(host.calls, std::vector<std::string>{call});
        }
    }
}

TEST(SelectionToolTest, AStrokeOnTheSelectionMovesItByWholePixelsFromWhereItWasGrabbed) {
    ToolTestHost host({8, 8});
    host.selected.assign(64, 0);
    host.selected[host.Index(2, 2)] = 1;
    RectSelectTool tool;
    Awaken(tool);
    StrokeDriver d(tool, host);
    d.Begin({2, 2});
    d.DragTo({3, 2});
    // The finger may leave the selection once the move has begun.
    d.DragTo({7, 0});
    d.Release();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"Move(1,0)", "Move(5,-2)", "EndMove(keep)"}));
    EXPECT_TRUE(host.shownArea.empty()) << "a move shows no area";

    // Confirmed after the finger moved on: the grabbed pixel catches up at once.
    host.calls.clear();
    StrokeDriver late(tool, host);
    late.Begin({2, 2}, {4, 2});
    late.Release();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"Move(2,0)", "EndMove(keep)"}));
}

TEST(SelectionToolTest, AStrokeTakenBackLeavesTheSelectionAsItWas) {
    ToolTestHost host({8, 8});
    host.selected.assign(64, 0);
    host.selected[host.Index(2, 2)] = 1;
    LassoTool lasso;
    Awaken(lasso);
    StrokeDriver d(lasso, host);
    d.Begin({5, 5});
    d.DragTo({6, 6});
    lasso.OnCancel(host, {6, 6});
    EXPECT_TRUE(host.calls.empty()) << "no area handed over";
    EXPECT_TRUE(host.shownArea.empty());
    StrokeDriver m(lasso, host);
    m.Begin({2, 2});
    m.DragTo({3, 3});
    lasso.OnCancel(host, {3, 3});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"Move(1,1)", "EndMove(drop)"}));
    // A release after that is one without a first touch: harmless.
    host.calls.clear();
    lasso.OnRelease(host, {3, 3});
    EXPECT_TRUE(host.calls.empty());
}

// The even-odd rule asked of each pixel centre on its own: a ray to the right crosses the edges
// whose ends lie on either side of the centre's row (half-open), counted exactly.
std::vector<uint8_t> LassoReference(Int2 size, const std::vector<Int2>& points) {
    std::vector<uint8_t> mask(static_cast<size_t>(size.x * size.y), 0);
    const size_t n = points.size();
    for (int32_t y = 0; y < size.y; ++y)
        for (int32_t x = 0; x < size.x; ++x) {
            const int64_t cx = 2 * x + 1, cy = 2 * y + 1;
            bool inside = false;
            for (size_t i = 0; i < n; ++i) {
                const Int2 a = points[i], b = points[(i + 1) % n];
                const int64_t ax = 2 * a.x + 1, ay = 2 * a.y + 1, bx = 2 * b.x + 1,
                              by = 2 * b.y + 1;
                if ((ay > cy) == (by > cy)) continue;
                // The crossing's x is right of the centre.
                const int64_t lhs = (cx - ax) * (by - ay), rhs = (cy - ay) * (bx - ax);
                if (by > ay ? lhs < rhs : lhs > rhs) inside = !inside;
            }
            if (inside) mask[static_cast<size_t>(y * size.x + x)] = 1;
        }
    for (size_t i = 0; i < n; ++i)
        raster::WalkRounded(points[i], points[(i + 1) % n], [&](int32_t px, int32_t py) {
            if (px >= 0 && py >= 0 && px < size.x && py < size.y)
                mask[static_cast<size_t>(py * size.x + px)] = 1;
        });
    return mask;
}

TEST(SelectionToolTest, TheLassoFillsItsOutlineByTheEvenOddRuleOnPixelCentres) {
    const Int2 size{12, 10};
    // A diamond, a self-crossing bow tie (whose crossing part is outside by the rule), a
    // single pixel and a line.
    const std::vector<std::vector<Int2>> shapes = {
        {{5, 0}, {10, 5}, {5, 9}, {0, 5}},
        {{0, 0}, {11, 9}, {11, 0}, {0, 9}},
        {{3, 3}},
        {{1, 1}, {8, 6}},
    };
    for (const auto& shape : shapes)
        EXPECT_EQ(Draw(LassoMask(size, shape), size), Draw(LassoReference(size, shape), size));
    // A square outline selects its inside and its outline.
    EXPECT_EQ(Draw(LassoMask({6, 5}, {{1, 1}, {4, 1}, {4, 3}, {1, 3}}), {6, 5}),
              "......\n.####.\n.####.\n.####.\n......");
    std::mt19937 rng(5);
    for (int t = 0; t < 200; ++t) {
        std::vector<Int2> points(3 + rng() % 12);
        for (Int2& p : points)
            p = {static_cast<int32_t>(rng() % 14) - 1, static_cast<int32_t>(rng() % 12) - 1};
        ASSERT_EQ(Draw(LassoMask(size, points), size), Draw(LassoReference(size, points), size))
            << "shape " << t;
    }
}

TEST(SelectionToolTest, TheMagicWandSelectsTheAreaTheBucketWouldFill) {
    const Art art = {
        "rr..r.", "r.r.r.", ".rr...", "r..rrr", "rr.r..",
    };
    struct Case {
        float corners, every;
        const char* want;
    };
    const Case cases[] = {
        {0, 0, "......\n..#...\n.##...\n......\n......"},
        {1, 0, "##....\n#.#...\n.##...\n#..###\n##.#.."},
        {0, 1, "##..#.\n#.#.#.\n.##...\n#..###\n##.#.."},
    };
    for (const Case& c : cases) {
        ToolTestHost host({6, 5});
        host.Paint(art, kLegend);
        MagicWandTool wand;
        Awaken(wand);
        ASSERT_EQ(wand.settings.size(), 3u);
        wand.currentValues[1] = c.corners;
        wand.currentValues[2] = c.every;
        test::PlayStroke(wand, host, {{2, 2}});
        EXPECT_EQ(Draw(host.selectedArea, host.frameSize), c.want)
            << "corners " << c.corners << " every " << c.every;
    }
    // Four-connected, it is exactly what a fill of the same pixel paints, on random pictures.
    std::mt19937 rng(11);
    for (int t = 0; t < 30; ++t) {
        ToolTestHost host({20, 17});
        host.Fill(test::RandomLayout(rng, host.frameSize, {kRed, kGreen}, 60));
        const Int2 at{static_cast<int32_t>(rng() % 20), static_cast<int32_t>(rng() % 17)};
        MagicWandTool wand;
        Awaken(wand);
        test::PlayStroke(wand, host, {at});
        const std::vector<uint8_t> before = host.Layer().bytes();
        host.color = kBlack;
        BucketTool bucket;
        bucket.OnFirstTouch(host, at);
        for (size_t i = 0; i < host.Count(); ++i) {
            const bool painted =
                std::memcmp(host.Layer().bytes().data() + i * 4, before.data() + i * 4, 4) != 0;
            ASSERT_EQ(host.selectedArea[i] != 0, painted) << "picture " << t << " pixel " << i;
        }
    }
}

}  // namespace
}  // namespace bw
