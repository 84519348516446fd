// Reading animated GIFs back: frames as a viewer shows them after each disposal, their delays,
// interlaced rows, local colour tables, and hostile files refused within the limits.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "platform/gif_codec.h"
#include "platform/picture_codec.h"

namespace bw {
namespace {

// A GIF written byte by byte. Pixels are coded as 9-bit literals with a clear code before the
// table would widen them, which every reader takes.
struct GifFrame {
    // The defaults make a 1 x 1 frame in the top left corner, so a test names only what differs.
    // The tests use designated initialisers, which must follow the order of declaration: keep new
    // fields in a matching place.
    int left = 0, top = 0, width = 1, height = 1;
    bool interlaced = false;
    int disposal = 0;  // 0 none, 1 leave, 2 clear, 3 restore
    int delay = 10;    // hundredths
    // -1 leaves the transparency flag out of the file; 0 is a real index.
    int transparent = -1;
    // Empty means the frame uses the file's global table.
    std::vector<std::array<uint8_t, 3>> localColors{};
    // Indices in the order they are stored (interlaced frames: rows in pass order).
    std::vector<uint8_t> indices{};
    // When set, written in place of the coded pixels: sub-blocks and all.
    std::optional<std::vector<uint8_t>> raw{};
};

// Codes the indices without compression: a clear code (256), each index as its own 9-bit code, and
// the end code (257). The indices {1} become the bytes 00 03 04 04.
std::vector<uint8_t> Lzw(const std::vector<uint8_t>& indices) {
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    // Packs codes with their lowest bit first, as GIF stores them. At most 7 bits wait between
    // calls, so `bits` never holds more than 16. The first clear code, 256, sends out a zero byte
    // and leaves a single 1 bit waiting.
    auto put = [&](uint32_t code) {
        bits |= code << count;
        count += 9;
        while (count >= 8) {
            out.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    put(256);
    int since = 0;
    for (uint8_t i : indices) {
        // After a clear, each literal but the first adds a table entry for the reader, from 258
        // up. 250 literals fill it to 506, short of the 512 entries at which codes would widen to
        // 10 bits. The test comes before the literal, so a run of exactly 250 gets no needless
        // clear.
        if (since == 250) {
            put(256);
            since = 0;
        }
        put(i);
        ++since;
    }
    put(257);
    // The bits left over go out as a last byte, with zeros above them.
    if (count > 0) out.push_back(static_cast<uint8_t>(bits));
    return out;
}

// Low byte first, as GIF stores its numbers: 250 becomes FA 00. Values must fit in 16 bits, since
// higher bits are cut off.
void U16(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Builds a whole file: header, global table, then for each frame its control block, descriptor,
// optional local table and pixels, and the trailer. Sizes and positions are written as given,
// without checks, so that tests can make files that contradict themselves.
Bytes Gif(int width, int height, const std::vector<GifFrame>& frames,
          const std::vector<std::array<uint8_t, 3>>& colors) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    U16(out, width), U16(out, height);
    // The top bit announces a global table and the low three bits hold 7, for 2^(7+1) = 256
    // entries. The loop below must therefore write all 256, with black after the given colours.
    out.push_back(0xF7);  // a table of 256
    out.push_back(0), out.push_back(0);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            out.push_back(static_cast<size_t>(i) < colors.size() ? colors[static_cast<size_t>(i)][c]
                                                                 : 0);
    for (const GifFrame& f : frames) {
        out.insert(out.end(), {0x21, 0xF9, 4});
        // The disposal sits above the two lowest bits, and the lowest says whether the transparent
        // index counts: disposal 2 with a transparent index gives 9.
        out.push_back(static_cast<uint8_t>((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)));
        U16(out, f.delay);
        // Without a transparent index this byte is 0, which readers ignore because the flag is
        // off.
        out.push_back(static_cast<uint8_t>(std::max(f.transparent, 0)));
        out.push_back(0);
        out.push_back(0x2C);
        U16(out, f.left), U16(out, f.top), U16(out, f.width), U16(out, f.height);
        uint8_t flags = f.interlaced ? 0x40 : 0;
        // The local table is also announced with 256 entries, so a short list is padded with black
        // below.
        if (!f.localColors.empty()) flags |= 0x80 | 7;
        out.push_back(flags);
        if (!f.localColors.empty())
            for (int i = 0; i < 256; ++i)
                for (int c = 0; c < 3; ++c)
                    out.push_back(static_cast<size_t>(i) < f.localColors.size()
                                      ? f.localColors[static_cast<size_t>(i)][c]
                                      : 0);
        // `raw` replaces the code size byte and the closing zero block as well, so it must supply
        // both itself.
        if (f.raw) {
            out.insert(out.end(), f.raw->begin(), f.raw->end());
            continue;
        }
        // A code size of 8 makes 256 the clear code and 257 the end code, which Lzw relies on.
        out.push_back(8);
        std::vector<uint8_t> data = Lzw(f.indices);
        // A sub-block's length is one byte, so data is split at 255. A 16 x 16 frame codes to 292
        // bytes and goes out as 255 and 37.
        for (size_t at = 0; at < data.size(); at += 255) {
            size_t n = std::min<size_t>(255, data.size() - at);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        // An empty sub-block ends the frame's pixels.
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

// Indices 1 to 4 are the colours of kRed, kGreen, kBlue and kWhite below, so tests can go from a
// stored index to an expected pixel.
const std::vector<std::array<uint8_t, 3>> kColors = {
    {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// The screen pixel (x, y counted from the top) of a decoded frame.
std::array<uint8_t, 4> At(const DecodedGif& gif, size_t frame, int x, int y) {
    // Decoded frames hold the bottom row first, so y is flipped: in a 3 x 2 picture, the top row
    // is row 1 and starts at byte 12.
    const size_t row = static_cast<size_t>(gif.size.y - 1 - y);
    const uint8_t* p =
        gif.frames[frame].pixels.data() + (row * static_cast<size_t>(gif.size.x) + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A clear pixel has zero colour as well as zero alpha, and comparisons check all four bytes.
constexpr std::array<uint8_t, 4> kClear{0, 0, 0, 0}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255},
    kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// Each disposal as the format gives it: a frame over a 2 x 1 screen of red, then a frame over
// its right pixel only; what the third (a see-through 2 x 1) shows is what the second left.
TEST(GifDecoder, EachDisposalLeavesWhatTheFormatSays) {
    struct Case {
        const char* what;
        int disposal;
        // The two pixels expected in the third frame.
        std::array<uint8_t, 4> left, right;
    };
    const Case cases[] = {
        {"unspecified: left as it is", 0, kRed, kGreen},
        {"leave in place", 1, kRed, kGreen},
        {"cleared to see-through", 2, kRed, kClear},
        {"put back as before", 3, kRed, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This frame keeps disposal 0, so its red stays under the next frame and is what disposal
        // 3 must bring back.
        GifFrame base{.width = 2, .indices = {1, 1}};
        GifFrame over{.left = 1, .disposal = c.disposal, .indices = {2}};
        // Both pixels are index 0, which is see-through here, so the frame draws nothing and shows
        // the canvas as it was left.
        GifFrame none{.width = 2, .transparent = 0, .indices = {0, 0}};
        Result<DecodedGif> gif = DecodeGif(Gif(2, 1, {base, over, none}, kColors), {});
        ASSERT_TRUE(gif) << gif.error().message;
        ASSERT_EQ(gif->frames.size(), 3u);
        // The second frame looks the same in every case, since its disposal takes effect only
        // after it has been shown.
        EXPECT_EQ(At(*gif, 1, 0, 0), kRed);
        EXPECT_EQ(At(*gif, 1, 1, 0), kGreen);
        EXPECT_EQ(At(*gif, 2, 0, 0), c.left);
        EXPECT_EQ(At(*gif, 2, 1, 0), c.right);
    }
}

// Two frames share one file: the first is interlaced and uses the global table, the second has
// rows in plain order, its own table and no delay.
TEST(GifDecoder, InterlacedRowsLocalColoursAndDelaysComeOutRight) {
    // Nine rows, stored 0, 8 | 4 | 2, 6 | 1, 3, 5, 7; row r holds index r % 5.
    GifFrame f{.width = 1, .height = 9, .interlaced = true, .delay = 25};
    // The value depends on the row's place on screen, not on its place in the file: row 8 is
    // stored second and holds index 3. A decoder that skipped the reordering would put it in row
    // 1.
    for (int r : {0, 8, 4, 2, 6, 1, 3, 5, 7})
        f.indices.push_back(static_cast<uint8_t>(r % 5));
    // Index 1 is {1, 2, 3} in this table but red in the global one, so using the wrong table shows
    // at once.
    GifFrame local{.width = 1, .height = 9, .delay = 0, .localColors = {{9, 9, 9}, {1, 2, 3}}};
    local.indices.assign(9, 1);
    Result<DecodedGif> gif = DecodeGif(Gif(1, 9, {f, local}, kColors), {});
    ASSERT_TRUE(gif) << gif.error().message;
    for (int r = 0; r < 9; ++r) {
        const auto& c = kColors[static_cast<size_t>(r % 5)];
        EXPECT_EQ(At(*gif, 0, 0, r), (std::array<uint8_t, 4>{c[0], c[1], c[2], 255})) << r;
        EXPECT_EQ(At(*gif, 1, 0, r), (std::array<uint8_t, 4>{1, 2, 3, 255})) << r;
    }
    // 25 hundredths are 250 milliseconds.
    EXPECT_EQ(gif->frames[0].milliseconds, 250);
    EXPECT_EQ(gif->frames[1].milliseconds, 100) << "no delay shows as a tenth, as browsers do";
}

TEST(GifDecoder, WhatTheEncoderWritesComesBack) {
    GifEncoder encoder;
    ASSERT_TRUE(encoder.Start({3, 2}, {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}}, 0));
    // The second frame is see-through at its first two pixels, where the first frame drew red and
    // blue; they must come out clear.
    const std::vector<std::vector<uint8_t>> frames = {{1, 2, 0, 0, 1, 2}, {0, 0, 2, 2, 2, 1}};
    const int delays[] = {4, 37};
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(encoder.StartFrame(delays[i]));
        std::vector<uint8_t> p = frames[i];
        ASSERT_TRUE(encoder.AddPixels(p.data(), p.size()));
    }
    Result<Bytes> bytes = encoder.Finish();
    ASSERT_TRUE(bytes);
    Result<DecodedGif> gif = DecodeGif(*bytes, {});
    ASSERT_TRUE(gif) << gif.error().message;
    ASSERT_EQ(gif->frames.size(), 2u);
    // Expected colours by index. Index 0 was given to the encoder as transparent, so it reads as
    // kClear and not as black.
    const std::array<uint8_t, 4> colors[] = {kClear, kRed, kBlue};
    for (size_t f = 0; f < 2; ++f) {
        EXPECT_EQ(gif->frames[f].milliseconds, delays[f] * 10);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(At(*gif, f, i % 3, i / 3), colors[frames[f][static_cast<size_t>(i)]])
                << "frame " << f << " pixel " << i << ": see-through ones do not show the last";
    }
    // A thumbnail is the first frame, and the header gives the size.
    Result<TexturePtr> first = DecodePicture(*bytes, 256);
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ((*first)->size(), Int2(3, 2));
    // The thumbnail must match the first decoded frame byte for byte, row order included.
    EXPECT_EQ((*first)->bytes(), gif->frames[0].pixels);
    std::optional<Int2> size = ReadPictureSize([&](uint64_t at, uint8_t* out, size_t n) {
        // The callback returns how many bytes it copied, and 0 at or past the end. This check
        // comes first so that the subtraction below cannot wrap.
        if (at >= bytes->size()) return size_t{0};
        n = std::min<size_t>(n, bytes->size() - at);
        std::memcpy(out, bytes->data() + at, n);
        return n;
    });
    EXPECT_EQ(size, Int2(3, 2));
}

// Hostile files: each is refused with a reason, and without taking memory for what it claims.
TEST(GifDecoder, HostileFilesAreRefusedWithinTheirLimits) {
    const Bytes good =
        Gif(2, 2, {GifFrame{.width = 2, .height = 2, .indices = {1, 2, 3, 4}}}, kColors);
    // The uncut file must decode, or the refusals in the loop would prove nothing.
    ASSERT_TRUE(DecodeGif(good, {}));
    // Cuts at every length, from no bytes at all to a file that lacks only its closing 0x3B byte.
    for (size_t n = 0; n < good.size(); ++n) {
        Result<DecodedGif> cut =
            DecodeGif(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), {});
        ASSERT_FALSE(cut) << "cut at " << n;
        EXPECT_FALSE(cut.error().message.empty());
    }
    struct Case {
        const char* what;
        // A function, so each file is built only when its case runs and is gone before the next.
        std::function<Bytes()> make;
        // Text the error must contain, so a file refused for some other reason fails the test.
        const char* says;
    };
    // Each file is meant to trip one check. The frame at left 3 with width 2 ends at 5 in a
    // picture 4 wide. The 65535 x 65535 frame carries no pixel data, yet must be refused for its
    // place, not as damaged. In the LZW case, 0x3C read from its low end in 3-bit codes is 4
    // (clear), then 7.
    const Case cases[] = {
        {"a picture of 65535 x 65535",
         [] { return Gif(65535, 65535, {GifFrame{.width = 1, .indices = {1}}}, kColors); },
         "65535 \u00d7 65535"},
        {"a picture of 0 x 4", [] { return Gif(0, 4, {GifFrame{.indices = {1}}}, kColors); },
         "0 \u00d7 4"},
        {"a frame outside the picture",
         [] {
             return Gif(4, 4, {GifFrame{.left = 3, .width = 2, .indices = {1, 1}}}, kColors);
         },
         "outside"},
        {"a frame of 65535 x 65535 in a small picture",
         [] {
             return Gif(
                 4, 4,
                 {GifFrame{.width = 65535, .height = 65535, .raw = std::vector<uint8_t>{8, 0}}},
                 kColors);
         },
         "outside"},
        {"LZW codes past the table",
         [] {
             // Code size 2: clear is 4, and 7 is no code yet.
             return Gif(
                 2, 2,
                 {GifFrame{.width = 2, .height = 2, .raw = std::vector<uint8_t>{2, 1, 0x3C, 0}}},
                 kColors);
         },
         "damaged"},
        {"too few pixels",
         [] { return Gif(2, 2, {GifFrame{.width = 2, .height = 2, .indices = {1}}}, kColors); },
         "damaged"},
        {"no frames", [] { return Gif(2, 2, {}, kColors); }, "no frames"},
        {"100,000 frames",
         [] { return Gif(1, 1, std::vector<GifFrame>(100000, GifFrame{.indices = {1}}), kColors); },
         "more than 4096 frames"},
        {"not a GIF", [] { return Bytes{'G', 'I', 'F', '9', '9', 'a', 1, 0, 1, 0}; }, "not a GIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // How long the refusals take is measured in bench/hostile_import_bench.cpp.
        Result<DecodedGif> gif = DecodeGif(c.make(), {});
        ASSERT_FALSE(gif);
        EXPECT_NE(gif.error().message.find(c.says), std::string::npos) << gif.error().message;
    }
    // The pixel budget holds across frames.
    Result<DecodedGif> over = DecodeGif(
        Gif(16, 16,
            std::vector<GifFrame>(
                5, GifFrame{.width = 16, .height = 16, .indices = std::vector<uint8_t>(256, 1)}),
            kColors),
        {.maxPixels = 4 * 256});
    // Five frames of 256 pixels make 1280, over the budget of 1024, although each frame alone fits
    // and four would fill it exactly. Only a running total can refuse this file.
    ASSERT_FALSE(over);
    EXPECT_NE(over.error().message.find("pixels"), std::string::npos);
}

}  // namespace
}  // namespace bw
