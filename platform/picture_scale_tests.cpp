#include "platform/picture_scale.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(FittedSize, KeepsTheShapeAndTheLongerSideBecomesTheLimit) {
    struct Case {
        Int2 size;
        int32_t maxSide;
        Int2 fitted;
    };
    const Case cases[] = {
        {{16, 16}, 105, {16, 16}},  // small enough already
        {{105, 105}, 105, {105, 105}}, {{256, 256}, 105, {105, 105}},
        {{256, 128}, 105, {105, 53}},  // 52.5 rounds up
        {{100, 256}, 105, {41, 105}},  // 41.02
        {{256, 1}, 64, {64, 1}},       // never thinner than a pixel
        {{3, 2}, 2, {2, 1}},           {{0, 5}, 10, {0, 0}},
        {{5, 5}, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size.x << "x" << c.size.y << " in " << c.maxSide);
        EXPECT_EQ(FittedSize(c.size, c.maxSide), c.fitted);
    }
}

// Each pixel of the picture holds its own coordinates, so the sampled position can be read back.
TexturePtr Coordinates(int32_t w, int32_t h) {
    TexturePtr t = MakeTexture(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = t->mutableBytes() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[3] = 255;
        }
    t->Apply();
    return t;
}

TEST(ScaledToFit, TakesThePixelUnderEachNewPixelsCentre) {
    TexturePtr picture = Coordinates(256, 100);
    TexturePtr small = ScaledToFit(picture, 64);
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(small->size(), Int2(64, 25));
    for (int32_t y = 0; y < 25; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const uint8_t* p = &small->appliedBytes()[(static_cast<size_t>(y) * 64 + x) * 4];
            // The centre of new pixel x lies at (x + 0.5) · 4 in the source: column 4x + 2.
            ASSERT_EQ(p[0], 4 * x + 2) << x << "," << y;
            ASSERT_EQ(p[1], (2 * y + 1) * 100 / 50) << x << "," << y;
            ASSERT_EQ(p[3], 255);
        }
}

TEST(ScaledToFit, LeavesAPictureThatFitsAsItIs) {
    TexturePtr picture = Coordinates(20, 30);
    EXPECT_EQ(ScaledToFit(picture, 30), picture);
    EXPECT_EQ(ScaledToFit(picture, 0), nullptr);
    EXPECT_EQ(ScaledToFit(nullptr, 30), nullptr);
}

}  // namespace
}  // namespace bw
