/*
 * Checks the colour conversions in both directions, first against fixed values and then by round
 * trips. The HsvToRgb cases cover the sectors, the early returns and inputs past 1, and the
 * RgbToHsv cases cover which channel wins a tie. The two grids feed one function's result to the
 * other, so a mistake shared by both could pass there and needs the fixed values to show it.
 */
#include "ui/hsv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bw {
namespace {

// Alpha is compared exactly because HsvToRgb writes a literal 1, while the computed channels get a
// small tolerance.
void ExpectRgb(const Rgba& got, float r, float g, float b, const char* what) {
    EXPECT_NEAR(got.r, r, 1e-5f) << what;
    EXPECT_NEAR(got.g, g, 1e-5f) << what;
    EXPECT_NEAR(got.b, b, 1e-5f) << what;
    EXPECT_EQ(got.a, 1.0f) << what;
}

// With S = 0.5, V = 0.8 and f = 0.25 in every sector: p = 0.4, q = 0.7, t = 0.5.
TEST(HsvTest, EachSectorTakesItsRowOfTheTable) {
    struct Case {
        float sector;
        float r, g, b;
    } cases[] =
        {
            {0, 0.8f, 0.5f, 0.4f},  {1, 0.7f, 0.8f, 0.4f}, {2, 0.4f, 0.8f, 0.5f},
            {3, 0.4f, 0.7f, 0.8f},  {4, 0.5f, 0.4f, 0.8f}, {5, 0.8f, 0.4f, 0.7f},
            {6, 0.8f, 0.5f, 0.4f},   // a hue past 1 wraps to red's sector
            {-1, 0.8f, 0.4f, 0.7f},  // a hue just below 0 is sector 5's
            {7, 0, 0, 0},            // anything else is black
            {-2, 0, 0, 0},
        };
    for (const Case& c : cases) {
        // A quarter into the sector, clear of its edges: sector -1 gives h = -0.125, so 6h =
        // -0.75, with floor -1 and f = 0.25.
        float h = (c.sector + 0.25f) / 6;
        std::string what = "sector " + std::to_string(static_cast<int>(c.sector));
        ExpectRgb(HsvToRgb(h, 0.5f, 0.8f), c.r, c.g, c.b, what.c_str());
    }
}

TEST(HsvTest, GreysAndBlackComeBeforeTheSectors) {
    ExpectRgb(HsvToRgb(0.3f, 0, 0.6f), 0.6f, 0.6f, 0.6f, "no saturation");
    // A hue of 12 would land in sector 72 and come out black if the saturation test did not return
    // first.
    ExpectRgb(HsvToRgb(12, 0, 0.6f), 0.6f, 0.6f, 0.6f, "a grey ignores even a wild hue");
    ExpectRgb(HsvToRgb(0.3f, 0.7f, 0), 0, 0, 0, "no value");
    // NaN equals no sector number, so the last return gives black.
    ExpectRgb(HsvToRgb(std::numeric_limits<float>::quiet_NaN(), 1, 1), 0, 0, 0, "NaN hue");
}

TEST(HsvTest, ResultsAreNotClamped) {
    // A marker at 499 of a 500-unit region with 5-unit cells: 499 / 5 / 99, a little above 1.
    float h = 499.0f / 5.0f / 99.0f;
    ASSERT_GT(h, 1.0f);
    Rgba c = HsvToRgb(h, 1, 1);
    EXPECT_EQ(c.r, 1.0f);
    // With s = 1 and v = 1 the green channel t reduces to f, which in sector 6 is 6h - 6, about
    // 0.048.
    EXPECT_NEAR(c.g, 6 * h - 6, 1e-5f) << "sector 6: a red with a hint of green";
    EXPECT_EQ(c.b, 0.0f);
    ExpectRgb(HsvToRgb(1, 1, 1), 1, 0, 0, "a hue of exactly 1 is red");

    float v = 499.0f / 5.0f / 99.0f;
    Rgba bright = HsvToRgb(0, 0, v);
    EXPECT_GT(bright.r, 1.0f) << "a value past 1 gives channels past 1";
    EXPECT_EQ(bright.r, v);
    Rgba over = HsvToRgb(0.5f, v, 1);  // saturation past 1 makes p negative
    EXPECT_LT(over.r, 0.0f);
}

TEST(HsvTest, DominantChannelTiesGoToRedThenGreen) {
    struct Case {
        Rgba rgb;
        float h, s, v;
        const char* what;
    } cases[] = {
        {{0, 0, 0, 1}, 0, 0, 0, "black"},
        {{0.49f, 0.49f, 0.49f, 1}, 0, 0, 0.49f, "grey: red rule, no spread"},
        {{1, 0, 0, 1}, 0, 1, 1, "red"},
        {{1, 1, 0, 1}, 1.0f / 6, 1, 1, "yellow: green ties red, red wins"},
        {{0, 1, 0, 1}, 2.0f / 6, 1, 1, "green"},
        {{0.2f, 0.8f, 0.8f, 1}, 0.5f, 0.75f, 0.8f, "cyan-ish: blue ties green, green wins"},
        {{0, 0, 1, 1}, 4.0f / 6, 1, 1, "blue"},
        {{1, 0, 1, 1}, 5.0f / 6, 1, 1, "magenta: blue ties red, red wins, hue wraps"},
        {{0.5f, 0.25f, 0.75f, 0},
         (4 + (0.5f - 0.25f) / 0.5f) / 6,
         0.5f / 0.75f,
         0.75f,
         "purple, alpha ignored"},
    };
    // The purple case by hand: blue leads, so offset is 4 and d = 0.75 - 0.25 = 0.5, giving h = (4
    // + 0.5) / 6 = 0.75.
    for (const Case& c : cases) {
        Hsv got = RgbToHsv(c.rgb);
        EXPECT_NEAR(got.h, c.h, 1e-6f) << c.what;
        EXPECT_NEAR(got.s, c.s, 1e-6f) << c.what;
        EXPECT_EQ(got.v, c.v) << c.what;
    }
}

TEST(HsvTest, RgbRoundTripsOverAGrid) {
    const float steps[] = {0, 0.13f, 0.25f, 0.5f, 0.66f, 0.75f, 1};
    for (float r : steps)
        for (float g : steps)
            for (float b : steps) {
                Hsv hsv = RgbToHsv({r, g, b, 1});
                EXPECT_GE(hsv.h, 0.0f);
                EXPECT_LT(hsv.h, 1.0f);
                Rgba back = HsvToRgb(hsv.h, hsv.s, hsv.v);
                EXPECT_NEAR(back.r, r, 2e-6f) << r << " " << g << " " << b;
                EXPECT_NEAR(back.g, g, 2e-6f) << r << " " << g << " " << b;
                EXPECT_NEAR(back.b, b, 2e-6f) << r << " " << g << " " << b;
            }
}

TEST(HsvTest, HsvRoundTripsOverAGrid) {
    // Four hues a sector, edges included. Saturation and value start above 0, since a grey or
    // black would come back with hue 0 whatever went in.
    for (int hi = 0; hi < 24; ++hi)
        for (float s : {0.1f, 0.5f, 1.0f})
            for (float v : {0.2f, 0.7f, 1.0f}) {
                float h = static_cast<float>(hi) / 24;
                Hsv back = RgbToHsv(HsvToRgb(h, s, v));
                // Hue is a circle: 0 and a hair under 1 are neighbours.
                float dh = std::fabs(back.h - h);
                // If 0 comes back as 0.999999, dh is 0.999999 but the distance round the circle is
                // 0.000001.
                EXPECT_LT(std::fmin(dh, 1 - dh), 1e-5f) << h << " " << s << " " << v;
                EXPECT_NEAR(back.s, s, 1e-5f) << h << " " << s << " " << v;
                EXPECT_NEAR(back.v, v, 1e-6f) << h << " " << s << " " << v;
            }
}

}  // namespace
}  // namespace bw
