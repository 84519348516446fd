#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "platform/numeric.h"
#include "platform/pixel_texture.h"

namespace bw {
namespace {

// The rounding the description gives, written with the library floor.
uint8_t ReferenceByte(float channel) {
    float clamped = channel >= 1.0f ? 1.0f : (channel > 0.0f ? channel : 0.0f);
    return static_cast<uint8_t>(RoundHalfToEven(clamped * 255.0f));
}

TEST(PixelTextureRounding, StoresTheNearestMultipleOf1Over255) {
    struct Case {
        float channel;
        int byte;
    };
    const Case cases[] = {
        {0, 0},
        {1, 255},
        {-0.0f, 0},
        {-0.5f, 0},
        {1.5f, 255},
        {std::numeric_limits<float>::infinity(), 255},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        // Products that are exact halves go to the even byte.
        {0.5f, 128},  // 127.5
        {0.3f, 76},   // 76.5
        {0.1f, 26},   // 25.5
        {0.7f, 178},  // 178.5
        {0.9f, 230},  // 229.5
        {0.54f, 138},
        {0.2f, 51},
        // 0x3b008080 times 255 is 0.49999997, and 0.49999997 + 0.5 rounds to 1 in single
        // precision, so this stores 1 where rounding to nearest would give 0.
        {std::bit_cast<float>(0x3b008080u), 1},
        {std::bit_cast<float>(0x3b00807fu), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PixelTexture::ToByte(c.channel), c.byte) << c.channel;
    }
}

// A sample of every 509th float from 0 to 1 and beyond, against the written-out rounding.
TEST(PixelTextureRounding, MatchesTheWrittenOutRounding) {
    for (uint32_t bits = 0; bits <= 0x3F900000u; bits += 509) {
        float channel = std::bit_cast<float>(bits);
        ASSERT_EQ(PixelTexture::ToByte(channel), ReferenceByte(channel))
            << std::hexfloat << channel;
        ASSERT_EQ(PixelTexture::ToByte(-channel), 0) << std::hexfloat << -channel;
    }
}

// The whole-array write reuses the bytes of a repeated colour; every entry must still store
// what a single-pixel write of it stores.
TEST(PixelTextureRounding, WholeArrayWriteMatchesSinglePixelWrites) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Rgba> pixels = {
        {0, 0, 0, 0.3f},   {0, 0, 0, 0.3f},   {0, 0, 0, 0.3f},          {1, 0, 0, 1},
        {1, 0, 0, 1},      {0, 0, 0, 0.3f},   {-0.0f, 0, 0, 0},         {0, 0, 0, 0},
        {nan, 0.5f, 0, 1}, {nan, 0.5f, 0, 1}, {0.2f, 0.4f, 0.6f, 0.8f}, {0.2f, 0.4f, 0.6f, 0.81f},
    };
    PixelTexture whole(4, 3);
    PixelTexture single(4, 3);
    whole.SetPixels(pixels);
    for (size_t i = 0; i < pixels.size(); ++i)
        single.SetPixel(static_cast<int>(i % 4), static_cast<int>(i / 4), pixels[i]);
    EXPECT_EQ(whole.bytes(), single.bytes());
    EXPECT_EQ(whole.GetPixel(3, 2).a, 207.0f / 255.0f);  // 206.55
}

// A shorter array leaves the rest as it was.
TEST(PixelTextureRounding, ShortArrayWritesItsLengthOnly) {
    PixelTexture tex(2, 2);
    tex.SetPixels(std::vector<Rgba>(4, Rgba{0, 0, 1, 1}));
    tex.SetPixels({Rgba{1, 0, 0, 1}});
    EXPECT_EQ(tex.GetPixel(0, 0), (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(tex.GetPixel(1, 1), (Rgba{0, 0, 1, 1}));
}

// Apply copies only what was written since the last Apply. Random writes of every kind, on sizes
// that do and do not fill whole copy chunks, must show exactly the stored bytes after each Apply
// and leave the shown bytes alone before it.
TEST(PixelTextureApply, ShowsExactlyTheStoredBytesAfterEachApply) {
    std::mt19937 random(20240611);
    const Int2 sizes[] = {{1, 1}, {3, 5}, {17, 3}, {16, 16}, {33, 31}, {256, 2}};
    for (Int2 size : sizes) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        PixelTexture tex(size.x, size.y);
        std::uniform_int_distribution<int> px(0, size.x - 1), py(0, size.y - 1), op(0, 9);
        std::uniform_int_distribution<int> level(0, 4);
        auto color = [&] {
            auto c = [&] { return static_cast<float>(level(random)) * 0.25f; };
            return Rgba{c(), c(), c(), c()};
        };
        bool raw = false;
        for (int step = 0; step < 400; ++step) {
            std::vector<uint8_t> shown = tex.appliedBytes();
            int kind = op(random);
            if (kind <= 4) {
                tex.SetPixel(px(random), py(random), color());
            } else if (kind == 5) {
                std::vector<Rgba> pixels(static_cast<size_t>(size.x) * size.y, color());
                for (int n = 0; n < 3; ++n)
                    pixels[static_cast<size_t>(px(random))] = color();
                tex.SetPixels(pixels);
            } else if (kind == 6) {
                std::vector<uint8_t> bytes = tex.bytes();
                bytes[static_cast<size_t>(px(random)) * 4] ^= 0x5a;
                tex.SetBytes(bytes);
            } else if (kind == 7 && step > 300) {
                tex.mutableBytes()[0] ^= 0x33;
                raw = true;
            } else {
                tex.Apply();
                ASSERT_EQ(tex.appliedBytes(), tex.bytes()) << "step " << step;
                continue;
            }
            ASSERT_EQ(tex.appliedBytes(), shown) << "shown before Apply, step " << step;
            if (raw) tex.mutableBytes()[tex.bytes().size() - 1] ^= 0x11;
        }
        tex.Apply();
        EXPECT_EQ(tex.appliedBytes(), tex.bytes());
    }
}

// A position outside the picture must not reach memory, whatever the build type: each case
// would land inside the byte array (or just past it) if the bounds were not checked.
TEST(PixelTextureBounds, IgnoresWritesAndReadsOutsideThePicture) {
    PixelTexture tex(8, 4);
    tex.SetPixels(std::vector<Rgba>(32, Rgba{0.2f, 0.4f, 0.6f, 1}));
    tex.Apply();
    const std::vector<uint8_t> before = tex.bytes();
    const Int2 outside[] = {{8, 0},  {0, 4},  {-1, 0},      {0, -1},      {8, 3},
                            {15, 1}, {-8, 1}, {1 << 30, 0}, {0, 1 << 30}, {-2147483647 - 1, 0}};
    for (Int2 p : outside) {
        EXPECT_FALSE(tex.Contains(p.x, p.y)) << p.x << "," << p.y;
        tex.SetPixel(p.x, p.y, Rgba{1, 0, 0, 1});
        EXPECT_EQ(tex.GetPixel(p.x, p.y), Rgba(0, 0, 0, 0)) << p.x << "," << p.y;
    }
    tex.Apply();
    EXPECT_EQ(tex.bytes(), before);
    EXPECT_EQ(tex.appliedBytes(), before);
    EXPECT_TRUE(tex.Contains(7, 3));
    EXPECT_TRUE(tex.Contains(0, 0));
}

TEST(PixelTextureFreeze, PublishesPendingWritesAndKeepsOneCopy) {
    PixelTexture tex(5, 3);
    tex.SetPixel(0, 0, {1, 0, 0, 1});
    tex.Apply();
    tex.SetPixel(4, 2, {0, 0.5f, 1, 0.25f});  // not applied yet
    std::vector<uint8_t> written = tex.bytes();
    tex.Freeze();
    EXPECT_TRUE(tex.frozen());
    EXPECT_EQ(tex.appliedBytes(), written);
    EXPECT_EQ(tex.bytes(), written) << "reads see the one copy left";
    EXPECT_EQ(&tex.bytes(), &tex.appliedBytes());
    EXPECT_EQ(tex.GetPixel(4, 2).a, PixelTexture::ToFloat(64));
    EXPECT_EQ(tex.GetPixels()[0].r, 1.0f);
    uint64_t version = tex.appliedVersion();
    tex.Apply();  // nothing left to publish
    EXPECT_EQ(tex.appliedVersion(), version);
    EXPECT_EQ(tex.appliedBytes(), written);
}

// One copy of the pixels: once applied, what is shown is the stored bytes themselves, and the
// rows each apply changed are remembered for the renderer.
TEST(PixelTextureApply, KeepsOneCopyAndTellsWhichRowsChanged) {
    PixelTexture tex(16, 16);
    EXPECT_EQ(&tex.appliedBytes(), &tex.bytes()) << "nothing waits: no second copy";
    uint64_t start = tex.appliedVersion();
    tex.SetPixel(3, 5, kWhite);
    EXPECT_NE(&tex.appliedBytes(), &tex.bytes()) << "a write waits for Apply";
    EXPECT_EQ(tex.appliedBytes()[(5 * 16 + 3) * 4], 0) << "and is not shown yet";
    tex.SetPixel(9, 11, kWhite);
    tex.Apply();
    EXPECT_EQ(&tex.appliedBytes(), &tex.bytes());
    PixelTexture::RowRange rows = tex.RowsChangedSince(start);
    EXPECT_EQ(rows.first, 5);
    EXPECT_EQ(rows.last, 12);
    uint64_t seen = tex.appliedVersion();
    EXPECT_EQ(tex.RowsChangedSince(seen).last, 0) << "nothing since";
    tex.SetPixel(0, 0, kWhite);  // the same colour twice: only the first write changes
    tex.Apply();
    tex.SetPixels(tex.GetPixels());  // writes nothing new
    tex.Apply();
    rows = tex.RowsChangedSince(seen);
    EXPECT_EQ(rows.first, 0);
    EXPECT_EQ(rows.last, 1);
    for (int i = 0; i < 20; ++i)
        tex.Apply();
    rows = tex.RowsChangedSince(seen);
    EXPECT_EQ(rows.first, 0) << "too far back to remember: all of it";
    EXPECT_EQ(rows.last, 16);
}

// A span write keeps what was shown until Apply, is clipped to the picture, and reports its
// rows as changed.
TEST(PixelTextureFillSpan, WritesThePixelsOfOneRowAndAppliesLikeAnyWrite) {
    PixelTexture t(40, 6);
    t.Apply();
    const uint64_t before = t.appliedVersion();
    const uint8_t bytes[4] = {10, 20, 30, 40};
    uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    t.FillSpan(2, 5, 30, pixel);
    t.FillSpan(4, -10, 3, pixel);  // clipped on the left
    t.FillSpan(5, 38, 99, pixel);  // clipped on the right
    t.FillSpan(6, 0, 40, pixel);   // no such row
    t.FillSpan(-1, 0, 40, pixel);  // nor this
    t.FillSpan(3, 20, 20, pixel);  // empty
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            bool written = (y == 2 && x >= 5 && x < 30) || (y == 4 && x < 3) || (y == 5 && x >= 38);
            const uint8_t* p = &t.bytes()[(static_cast<size_t>(y) * 40 + x) * 4];
            EXPECT_EQ(p[0], written ? 10 : 0) << x << "," << y;
            EXPECT_EQ(p[3], written ? 40 : 0) << x << "," << y;
            EXPECT_EQ(t.appliedBytes()[(static_cast<size_t>(y) * 40 + x) * 4], 0)
                << "not shown before Apply";
        }
    t.Apply();
    EXPECT_EQ(t.appliedBytes(), t.bytes());
    PixelTexture::RowRange rows = t.RowsChangedSince(before);
    EXPECT_EQ(rows.first, 2);
    EXPECT_EQ(rows.last, 6);
}

// Whatever a write keeps of the shown picture goes at Apply: a texture that is not being
// written holds its pixels and little else.
TEST(PixelTextureMemory, NothingButThePixelsIsKeptOnceApplied) {
    constexpr int32_t kSide = 256;
    const size_t pixels = size_t{kSide} * kSide * 4;
    struct Case {
        const char* name;
        std::function<void(PixelTexture&)> write;
    };
    std::vector<uint8_t> noise(pixels);
    std::mt19937 random(5);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(random());
    const std::vector<Case> cases = {
        {"every byte", [&](PixelTexture& t) { t.SetBytes(noise); }},
        {"every pixel one by one",
         [](PixelTexture& t) {
             for (int32_t y = 0; y < kSide; ++y)
                 for (int32_t x = 0; x < kSide; ++x)
                     t.SetPixel(x, y, {0.5f, 0.25f, 1, 1});
         }},
        {"a fifth of the rows",
         [&](PixelTexture& t) {
             for (int32_t y = 0; y < kSide / 5; ++y)
                 t.FillSpan(y, 0, kSide, 0x11223344u);
         }},
        {"a short stroke",
         [](PixelTexture& t) {
             for (int32_t i = 0; i < 40; ++i)
                 t.SetPixel(i, i, {1, 0, 0, 1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelTexture t(kSide, kSide);
        t.Apply();
        for (int round = 0; round < 3; ++round) {
            c.write(t);
            EXPECT_LE(t.memoryBytes(), pixels * 23 / 10) << "while writes wait: one copy more";
            t.Apply();
            EXPECT_LE(t.memoryBytes(), pixels * 107 / 100) << "once applied, round " << round;
        }
    }
}

TEST(PixelTextureFromBytes, IsShownAtOnceWithoutACopy) {
    std::vector<uint8_t> bytes(4 * 3 * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> expected = bytes;
    const uint8_t* storage = bytes.data();
    PixelTexture t(4, 3, std::move(bytes));
    EXPECT_EQ(t.bytes().data(), storage) << "taken over, not copied";
    EXPECT_EQ(t.bytes(), expected);
    EXPECT_EQ(t.appliedBytes(), expected) << "shown without an Apply";
    EXPECT_GT(t.appliedVersion(), 0u);
    PixelTexture::RowRange rows = t.RowsChangedSince(0);
    EXPECT_EQ(rows.first, 0);
    EXPECT_EQ(rows.last, 3) << "a renderer that saw nothing uploads it all";
    EXPECT_LE(t.memoryBytes(), expected.size() + 256);

    // Written afterwards like any texture.
    t.SetPixel(1, 2, {1, 1, 1, 1});
    EXPECT_EQ(t.appliedBytes(), expected) << "the write waits for Apply";
    t.Apply();
    EXPECT_EQ(t.GetPixel(1, 2), (Rgba{1, 1, 1, 1}));
    PixelTexture::RowRange written = t.RowsChangedSince(t.appliedVersion() - 1);
    EXPECT_LE(written.first, 2);
    EXPECT_GT(written.last, 2);

    // Short bytes are transparent past their end; long ones are cut.
    PixelTexture shortOne(2, 2, std::vector<uint8_t>(6, 9));
    EXPECT_EQ(shortOne.bytes(),
              (std::vector<uint8_t>{9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    PixelTexture longOne(1, 1, std::vector<uint8_t>(40, 3));
    EXPECT_EQ(longOne.bytes(), (std::vector<uint8_t>(4, 3)));
    PixelTexture none(0, 5, std::vector<uint8_t>(8, 1));
    EXPECT_TRUE(none.bytes().empty());
}

// The area an apply reports: the written columns exactly, the rows by the blocks they lie in,
// and the whole picture for a version further back than the texture remembers.
TEST(PixelTextureArea, ReportsTheWrittenColumnsAndRows) {
    struct Case {
        const char* name;
        std::function<void(PixelTexture&)> write;
        int32_t x0, x1;
    };
    const std::vector<Case> cases = {
        {"one pixel",
         [](PixelTexture& t) {
             t.SetPixel(37, 20, {1, 0, 0, 1});
         },
         37, 38},
        {"two pixels",
         [](PixelTexture& t) {
             t.SetPixel(5, 3, {1, 0, 0, 1});
             t.SetPixel(60, 40, {1, 0, 0, 1});
         },
         5, 61},
        {"a span", [](PixelTexture& t) { t.FillSpan(9, 10, 20, 0xff0000ffu); }, 10, 20},
        {"colours over the whole",
         [](PixelTexture& t) {
             std::vector<Rgba> px = t.GetPixels();
             px[static_cast<size_t>(12 * 64 + 44)] = {0, 1, 0, 1};
             t.SetPixels(px);
         },
         44, 45},
        {"bytes over the whole, one changed",
         [](PixelTexture& t) {
             std::vector<uint8_t> b = t.bytes();
             b[(static_cast<size_t>(30) * 64 + 17) * 4] = 200;
             t.SetBytes(b);
         },
         16, 32},  // the 64-byte block of 16 pixels it lies in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelTexture t(64, 48);
        t.Apply();
        const uint64_t before = t.appliedVersion();
        c.write(t);
        t.Apply();
        PixelTexture::Area a = t.AreaChangedSince(before);
        PixelTexture::RowRange rows = t.RowsChangedSince(before);
        EXPECT_EQ(a.x0, c.x0);
        EXPECT_EQ(a.x1, c.x1);
        EXPECT_EQ(a.y0, rows.first);
        EXPECT_EQ(a.y1, rows.last);
        EXPECT_TRUE(t.AreaChangedSince(t.appliedVersion()).empty()) << "nothing since";
    }
    PixelTexture t(64, 48);
    for (int i = 0; i < 40; ++i) {
        t.SetPixel(i, 0, {1, 1, 1, 1});
        t.Apply();
    }
    PixelTexture::Area old = t.AreaChangedSince(0);
    EXPECT_EQ(old.x0, 0);
    EXPECT_EQ(old.x1, 64) << "beyond what is remembered: all of it";
    EXPECT_EQ(old.y1, 48);
}

}  // namespace
}  // namespace bw
