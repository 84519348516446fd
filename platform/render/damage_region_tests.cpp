#include "platform/render/damage_region.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace bw {
namespace {

// Whether every pixel of b lies in one of the region's boxes.
bool Covers(const DamageRegion& r, const PixelBox& b) {
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            bool in = false;
            for (const PixelBox& box : r.boxes())
                in = in || (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1);
            if (!in) return false;
        }
    return true;
}

TEST(DamageRegion, NeighboursJoinAndFarApartStayApart) {
    DamageRegion r;
    r.Add({0, 0, 40, 40});
    r.Add({44, 0, 80, 40});  // a few pixels off: the union wastes less than the slack
    ASSERT_EQ(r.boxes().size(), 1u);
    EXPECT_EQ(r.boxes()[0], (PixelBox{0, 0, 80, 40}));

    r.Add({900, 2000, 960, 2060});  // a label far away
    ASSERT_EQ(r.boxes().size(), 2u) << "the bounds of both would be most of the screen";
    EXPECT_EQ(r.bounds(), (PixelBox{0, 0, 960, 2060}));
    EXPECT_EQ(r.area(), 80 * 40 + 60 * 60);

    r.Add({10, 10, 20, 20});  // inside the first
    r.Add({5, 5, 5, 50});     // empty
    EXPECT_EQ(r.boxes().size(), 2u);
    EXPECT_EQ(r.area(), 80 * 40 + 60 * 60);

    // An L joining both: its column joins the first box and its row the label, but the two
    // arms are not joined into the screen-sized bounds.
    r.Add({0, 40, 80, 2000});
    r.Add({0, 2000, 900, 2060});
    ASSERT_EQ(r.boxes().size(), 2u);
    EXPECT_EQ(r.area(), 80 * 2000 + 960 * 60);
    EXPECT_TRUE(Covers(r, {0, 0, 80, 2060}));
    EXPECT_TRUE(Covers(r, {0, 2000, 960, 2060}));
}

TEST(DamageRegion, ManyScatteredBoxesStayFewAndCoverEverything) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> at(0, 1000), side(1, 30);
    DamageRegion r;
    std::vector<PixelBox> added;
    for (int i = 0; i < 200; ++i) {
        int x = at(random), y = at(random);
        PixelBox b{x, y, x + side(random), y + side(random)};
        added.push_back(b);
        r.Add(b);
        ASSERT_LE(r.boxes().size(), DamageRegion::kMaxBoxes);
    }
    for (const PixelBox& b : added)
        EXPECT_TRUE(Covers(r, b)) << b.x0 << "," << b.y0;
}

TEST(DamageRegion, ClipCutsAndDropsWhatFallsOutside) {
    DamageRegion r;
    r.Add({-20, -20, 30, 30});
    r.Add({500, 500, 600, 600});
    r.Clip({0, 0, 400, 400});
    ASSERT_EQ(r.boxes().size(), 1u);
    EXPECT_EQ(r.boxes()[0], (PixelBox{0, 0, 30, 30}));
    r.Clip({100, 100, 200, 200});
    EXPECT_TRUE(r.empty());
}

}  // namespace
}  // namespace bw
