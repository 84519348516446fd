#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "raster/ellipse.h"
#include "raster/lines.h"
#include "raster/pixel_writes.h"
#include "raster/raster_test_support.h"

namespace bw {
namespace {

using test::kRed;
using test::Picture;
using test::RasterCanvas;
using test::Rows;

struct CircleCase {
    Int2 pos2;  // the box runs from (0, 0) to pos2
    std::string picture;
};

// Outline pixels '#', markers 'g' (circle) and 'r' (ellipse), rows from the top.
const CircleCase kCircleCases[] = {
    {{0, 0}, Rows({"#"})},
    {{1, 0}, Rows({"##"})},
    {{1, 1}, Rows({"##", "##"})},
    {{2, 2}, Rows({"###", "#.#", "###"})},
    {{3, 3}, Rows({"g##g", "#..#", "#..#", "g##g"})},
    {{5, 5}, Rows({"g.##.g", ".#..#.", "#....#", "#....#", ".#..#.", "g.##.g"})},
    {{7, 7},
     Rows({"g..##..g", ".##..##.", ".#....#.", "#......#", "#......#", ".#....#.", ".##..##.",
           "g..##..g"})},
    {{9, 9},
     Rows({"g..####..g", "..#....#..", ".#......#.", "#........#", "#........#", "#........#",
           "#........#", ".#......#.", "..#....#..", "g..####..g"})},
    {{6, 3}, Rows({"r#####r", "#.....#", "#.....#", "r#####r"})},
    {{2, 5}, Rows({".#.", "#.#", "#.#", "#.#", "#.#", ".#."})},
};

std::string BoxName(Int2 a, Int2 b) {
    return "box (" + std::to_string(a.x) + "," + std::to_string(a.y) + ")-(" + std::to_string(b.x) +
           "," + std::to_string(b.y) + ")";
}

// On a frame exactly the size of the box, so that the thinning's reads meet the frame's edges.
TEST(GCircle, DrawsTheListedOutlines) {
    for (const CircleCase& c : kCircleCases) {
        SCOPED_TRACE(BoxName({0, 0}, c.pos2));
        RasterCanvas canvas({c.pos2.x + 1, c.pos2.y + 1});
        raster::GCircle(canvas.Target(), {0, 0}, c.pos2, kRed);
        EXPECT_EQ(Picture(canvas.Layer()), c.picture);
    }
}

// The same boxes away from the frame's corner, drawn into the active preview.
TEST(GCircle, DrawsTheListedOutlinesAnywhereInTheFrame) {
    const Int2 offset{3, 2};
    for (const CircleCase& c : kCircleCases) {
        SCOPED_TRACE(BoxName(offset, {offset.x + c.pos2.x, offset.y + c.pos2.y}));
        RasterCanvas canvas({16, 16});
        canvas.ShowPreview(true);
        Int2 max{offset.x + c.pos2.x, offset.y + c.pos2.y};
        raster::GCircle(canvas.Target(), offset, max, kRed);
        EXPECT_EQ(Picture(canvas.Preview(), kRed, offset, max), c.picture);
        int inside = 0;
        for (char ch : c.picture)
            inside += ch != '.' && ch != '\n';
        EXPECT_EQ(test::NonTransparentPixels(canvas.Preview()).size(), static_cast<size_t>(inside))
            << "pixels outside the box\n"
            << Picture(canvas.Preview());
        EXPECT_EQ(test::NonTransparentPixels(canvas.Layer()), std::vector<Int2>{});
    }
}

TEST(GCircle, AppliesOnceAtTheEnd) {
    RasterCanvas canvas({16, 16});
    uint64_t before = canvas.Layer().appliedVersion();
    raster::GCircle(canvas.Target(), {1, 2}, {12, 13}, kRed);
    EXPECT_EQ(canvas.Layer().appliedVersion(), before + 1);
    EXPECT_EQ(canvas.Layer().appliedBytes(), canvas.Layer().bytes());
}

// Every box up to 12 x 12: the four ways of naming it by two opposite corners draw the same.
TEST(GCircle, CornerOrderDoesNotMatter) {
    RasterCanvas canvas({16, 16});
    const Int2 origin{2, 1};
    for (int w = 1; w <= 12; ++w) {
        for (int h = 1; h <= 12; ++h) {
            Int2 lo = origin, hi{origin.x + w - 1, origin.y + h - 1};
            const Int2 orders[4][2] = {
                {lo, hi}, {hi, lo}, {{lo.x, hi.y}, {hi.x, lo.y}}, {{hi.x, lo.y}, {lo.x, hi.y}}};
            std::vector<uint8_t> first;
            for (const auto& order : orders) {
                test::Fill(canvas.Layer(), kTransparent);
                raster::GCircle(canvas.Target(), order[0], order[1], kRed);
                if (first.empty()) {
                    first = canvas.Layer().bytes();
                } else {
                    ASSERT_EQ(canvas.Layer().bytes(), first) << BoxName(order[0], order[1]) << "\n"
                                                             << Picture(canvas.Layer());
                }
            }
        }
    }
}

// Markers only when both semi-axes are at least 2 (boxes of 4 x 4 and more); green for a
// square box, red otherwise; always in the four corners and nowhere else.
TEST(GCircle, MarkersTellACircleFromAnEllipse) {
    struct MarkerCase {
        Int2 size;
        char marker;  // 0 for none
    };
    const MarkerCase cases[] = {
        {{1, 1}, 0},   {{2, 2}, 0},   {{3, 3}, 0},   {{3, 8}, 0},    {{8, 3}, 0},
        {{4, 4}, 'g'}, {{9, 9}, 'g'}, {{4, 5}, 'r'}, {{12, 4}, 'r'}, {{5, 11}, 'r'},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.y);
        RasterCanvas canvas({16, 16});
        Int2 hi{c.size.x - 1, c.size.y - 1};
        raster::GCircle(canvas.Target(), {0, 0}, hi, kRed);
        std::vector<Int2> green = test::PixelsOf(canvas.Layer(), test::kGreenMarker);
        std::vector<Int2> red = test::PixelsOf(canvas.Layer(), test::kRedMarker);
        std::vector<Int2> corners = test::Sorted({{0, 0}, {hi.x, 0}, {0, hi.y}, hi});
        EXPECT_EQ(green, c.marker == 'g' ? corners : std::vector<Int2>{});
        EXPECT_EQ(red, c.marker == 'r' ? corners : std::vector<Int2>{});
    }
    // The rule over all boxes up to 12 x 12.
    RasterCanvas canvas({16, 16});
    for (int w = 1; w <= 12; ++w) {
        for (int h = 1; h <= 12; ++h) {
            test::Fill(canvas.Layer(), kTransparent);
            raster::GCircle(canvas.Target(), {0, 0}, {w - 1, h - 1}, kRed);
            size_t markers = test::PixelsOf(canvas.Layer(), test::kGreenMarker).size() +
                             test::PixelsOf(canvas.Layer(), test::kRedMarker).size();
            size_t expected = (w >= 4 && h >= 4) ? 4 : 0;
            ASSERT_EQ(markers, expected) << w << " x " << h;
        }
    }
}

// The outline itself (markers left out) is one unbroken 8-connected ring for every box up to
// 12 x 12, and symmetric across both centre lines.
TEST(GCircle, OutlineIsUnbrokenAndSymmetric) {
    RasterCanvas canvas({16, 16});
    for (int w = 1; w <= 12; ++w) {
        for (int h = 1; h <= 12; ++h) {
            test::Fill(canvas.Layer(), kTransparent);
            raster::GCircle(canvas.Target(), {0, 0}, {w - 1, h - 1}, kRed);
            std::vector<Int2> outline = test::PixelsOf(canvas.Layer(), kRed);
            std::string message = std::to_string(w) + " x " + std::to_string(h) + "\n" +
                                  Picture(canvas.Layer(), kRed, {0, 0}, {w - 1, h - 1});
            ASSERT_TRUE(test::EightConnected(outline)) << message;
            for (Int2 p : outline) {
                ASSERT_TRUE(test::Contains(outline, {w - 1 - p.x, p.y})) << message;
                ASSERT_TRUE(test::Contains(outline, {p.x, h - 1 - p.y})) << message;
            }
        }
    }
}

TEST(CalculateCircleY, IsTheHalfHeightOfTheEllipse) {
    struct YCase {
        float x, a, b, y;
    };
    const YCase cases[] = {
        {0, 3, 2, 2},           {3, 3, 2, 0},
        {-3, 3, 2, 0},          {1.5f, 3, 2, std::sqrt(3.0f)},  // 4 · (1 − 2.25 / 9) = 3 exactly
        {-2, 2.5f, 2.5f, 1.5f},                                 // 6.25 · (1 − 4 / 6.25) = 2.25
    };
    for (const YCase& c : cases) {
        EXPECT_EQ(raster::CalculateCircleY(c.x, c.a, c.b), c.y) << c.x << " " << c.a << " " << c.b;
    }
}

// The 10 x 10 circle before thinning, with its doubled steps, thins to the listed outline.
TEST(Symmetrize, RemovesTheInnerCornersOfDoubledSteps) {
    const std::string unthinned = Rows({
        "g..####..g",
        "..##..##..",
        ".#......#.",
        "##......##",
        "#........#",
        "#........#",
        "##......##",
        ".#......#.",
        "..##..##..",
        "g..####..g",
    });
    RasterCanvas canvas({10, 10});
    PixelTexture& layer = canvas.Layer();
    int row = 9;
    int col = 0;
    for (char ch : unthinned) {
        if (ch == '\n') {
            --row;
            col = 0;
            continue;
        }
        if (ch == '#') layer.SetPixel(col, row, kRed);
        if (ch == 'g') layer.SetPixel(col, row, test::kGreenMarker);
        ++col;
    }
    ASSERT_EQ(Picture(layer), unthinned);
    uint64_t before = layer.appliedVersion();
    raster::Symmetrize(canvas.Target(), {0, 0}, {9, 9}, 5, kRed);
    EXPECT_EQ(Picture(layer), kCircleCases[7].picture);
    EXPECT_EQ(layer.appliedVersion(), before) << "applied";
}

TEST(Symmetrize, DoesNothingForANegativeRegion) {
    RasterCanvas canvas({6, 6});
    raster::GCircle(canvas.Target(), {0, 0}, {5, 5}, kRed);
    // A doubled step that a region of size 0 or more would thin.
    canvas.Layer().SetPixel(1, 5, kRed);
    std::vector<uint8_t> drawn = canvas.Layer().bytes();
    raster::Symmetrize(canvas.Target(), {0, 0}, {5, 5}, -1, kRed);
    EXPECT_EQ(canvas.Layer().bytes(), drawn);
    raster::Symmetrize(canvas.Target(), {0, 0}, {5, 5}, 3, kRed);
    EXPECT_NE(canvas.Layer().bytes(), drawn);
}

// In erase mode the circle is drawn in (0, 0, 0, 0) over the dimmed backdrop; the thinning acts
// on that cut-out, so it holds exactly the pixels that the same circle outlines outside erase
// mode, and the backdrop around it stays dimmed.
TEST(GCircle, EraseModeCutsOutTheSameOutline) {
    for (int w = 1; w <= 12; ++w) {
        for (int h = 1; h <= 12; ++h) {
            RasterCanvas canvas({14, 14});
            canvas.ShowPreview(true);
            Int2 lo{1, 1}, hi{w, h};
            raster::GCircle(canvas.Target(), lo, hi, kRed);
            std::vector<Int2> outline = test::PixelsOf(canvas.Preview(), kRed);
            std::vector<Int2> markers = test::NonTransparentPixels(canvas.Preview());

            canvas.Preview().SetPixels(raster::GetEmptyColors(canvas.size(), kTransparent));
            raster::GCircle(canvas.Target(), lo, hi, kTransparent);
            std::string message =
                std::to_string(w) + " x " + std::to_string(h) + "\n" + Picture(canvas.Preview());
            ASSERT_EQ(test::PixelsOf(canvas.Preview(), kTransparent), outline) << message;
            size_t dimmed = test::PixelsOf(canvas.Preview(), test::kDimmed).size();
            size_t markerCount = markers.size() - outline.size();
            ASSERT_EQ(dimmed + outline.size() + markerCount, 14u * 14u) << message;
        }
    }
}

}  // namespace
}  // namespace bw
