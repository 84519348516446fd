/*
 * Checks GifEncoder by writing small GIFs and reading them back with the test support's reader,
 * and PngRowEncoder by comparing its output with that of the whole-picture encoder. Encode and
 * EncodeByRows drive the encoders in the order they need: Start, then StartFrame and AddPixels for
 * each GIF frame or WriteRow for each PNG row, and Finish last. Both helpers stop at the first
 * step that fails and return its error. The refusal tests call the steps out of turn or with sizes
 * out of range, then go on with the same object, so a refused call must not spoil a later valid
 * one.
 */
#include "platform/gif_codec.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gif_test_support.h"
#include "platform/picture_codec.h"

namespace bw {
namespace {

using testing::DecodeGif;

const std::vector<GifEncoder::Rgb> kColors = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {9, 8, 7}};

// Writes frames of w × h indices (top row first), in rows of `piece` pixels at a time.
Result<Bytes> Encode(Int2 size, const std::vector<std::vector<uint8_t>>& frames,
                     const std::vector<int>& delays, int transparent, size_t piece) {
    GifEncoder gif;
    if (Status s = gif.Start(size, kColors, transparent); !s) return s.error();
    for (size_t f = 0; f < frames.size(); ++f) {
        // `delays` is indexed by frame without a check, so it needs at least as many entries as
        // `frames`.
        if (Status s = gif.StartFrame(delays[f]); !s) return s.error();
        // AddPixels may mask the indices in place, so it gets a copy; the caller encodes the same
        // frames twice and compares the files.
        std::vector<uint8_t> pixels = frames[f];
        // `piece` must be above 0 or the loop never ends. Six pixels in pieces of 4 go in as 4 and
        // 2, so the first piece ends one pixel into the second row of a picture 3 wide.
        for (size_t at = 0; at < pixels.size(); at += piece)
            if (Status s = gif.AddPixels(pixels.data() + at, std::min(piece, pixels.size() - at));
                !s)
                return s.error();
    }
    return gif.Finish();
}

TEST(GifEncoder, WritesFramesGiflibReadsBackWithTimingLoopAndTransparency) {
    const Int2 size{3, 2};
    const std::vector<std::vector<uint8_t>> frames = {{1, 2, 3, 0, 1, 2}, {3, 3, 0, 2, 2, 1}};
    // Pieces that cut rows, and whole frames at once, give the same file.
    Result<Bytes> gif = Encode(size, frames, {7, 250}, 0, 4);
    ASSERT_TRUE(gif) << gif.error().message;
    Result<Bytes> whole = Encode(size, frames, {7, 250}, 0, 6);
    ASSERT_TRUE(whole);
    EXPECT_EQ(*gif, *whole);
    EXPECT_EQ(std::string(gif->begin(), gif->begin() + 6), "GIF89a");

    // This is the reader from the test support, which takes the bytes alone; the DecodeGif that
    // takes limits has its own tests.
    std::optional<testing::ReadGif> read = DecodeGif(*gif);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 3);
    EXPECT_EQ(read->height, 2);
    EXPECT_EQ(read->loops, 0) << "loops for ever";
    // Four colours are a power of two already, so no padding is expected here.
    ASSERT_EQ(read->colors.size(), 4u);
    EXPECT_EQ(read->colors[3], (std::array<uint8_t, 3>{9, 8, 7}));
    ASSERT_EQ(read->frames.size(), 2u);
    EXPECT_EQ(read->frames[0].delayHundredths, 7);
    EXPECT_EQ(read->frames[1].delayHundredths, 250);
    for (const auto& f : read->frames) {
        EXPECT_EQ(f.transparent, 0);
        EXPECT_EQ(f.disposal, DISPOSE_BACKGROUND)
            << "a see-through pixel never shows the last frame";
        EXPECT_EQ(f.width, 3);
        EXPECT_EQ(f.height, 2);
    }
    // Index 0 is see-through; the second frame's top-right pixel is clear, not the first's 3.
    const std::vector<uint8_t>& second = read->frames[1].screen;
    // The screen is RGBA from the top row, so bytes 8 to 11 are pixel 2 of the top row: index 3 in
    // the first frame, index 0 in the second.
    EXPECT_EQ(std::vector<uint8_t>(second.begin() + 8, second.begin() + 12),
              (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(second.begin(), second.begin() + 4),
              (std::vector<uint8_t>{9, 8, 7, 255}));
}

TEST(GifEncoder, WithoutATransparentIndexEveryPixelShows) {
    Result<Bytes> gif = Encode({2, 1}, {{0, 1}}, {10}, -1, 2);
    ASSERT_TRUE(gif);
    std::optional<testing::ReadGif> read = DecodeGif(*gif);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->frames[0].transparent, NO_TRANSPARENT_COLOR);
    // Index 0 comes out as opaque black here, where the same index was see-through in the test
    // above.
    EXPECT_EQ(read->frames[0].screen, (std::vector<uint8_t>{0, 0, 0, 255, 255, 0, 0, 255}));
}

TEST(GifEncoder, RefusesWhatAGifCannotHoldAndUnfinishedFrames) {
    GifEncoder gif;
    EXPECT_FALSE(gif.Start({0, 5}, kColors, 0));
    EXPECT_FALSE(gif.Start({65536, 5}, kColors, 0));
    EXPECT_FALSE(gif.Start({5, 5}, {}, 0));
    // 257 entries is one more than kMaxColors.
    EXPECT_FALSE(gif.Start({5, 5}, std::vector<GifEncoder::Rgb>(257), 0));
    EXPECT_FALSE(gif.Start({5, 5}, kColors, 4)) << "no such transparent entry";
    EXPECT_FALSE(gif.StartFrame(10)) << "not started";
    EXPECT_FALSE(gif.Finish());

    ASSERT_TRUE(gif.Start({2, 2}, kColors, 0));
    ASSERT_TRUE(gif.StartFrame(10));
    // A 2 x 2 frame needs 4 pixels. The refused five must not count towards it, or the 3 that
    // follow would not fit; after those, one pixel is still owed.
    std::vector<uint8_t> five(5, 1);
    EXPECT_FALSE(gif.AddPixels(five.data(), five.size())) << "more than the frame holds";
    ASSERT_TRUE(gif.AddPixels(five.data(), 3));
    EXPECT_FALSE(gif.StartFrame(10)) << "the frame still needs a pixel";
    EXPECT_FALSE(gif.Finish()) << "the frame still needs a pixel";
}

TEST(GifEncoder, PadsTheTableToAPowerOfTwo) {
    GifEncoder gif;
    // Five entries round up to 8. Index 4 is the last colour given and 5 to 7 are the black
    // padding.
    std::vector<GifEncoder::Rgb> five(5, {1, 2, 3});
    ASSERT_TRUE(gif.Start({1, 1}, five, -1));
    ASSERT_TRUE(gif.StartFrame(2));
    uint8_t pixel = 4;
    ASSERT_TRUE(gif.AddPixels(&pixel, 1));
    Result<Bytes> bytes = gif.Finish();
    ASSERT_TRUE(bytes);
    std::optional<testing::ReadGif> read = DecodeGif(*bytes);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->colors.size(), 8u);
    EXPECT_EQ(read->colors[4], (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(read->colors[7], (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(read->frames[0].screen, (std::vector<uint8_t>{1, 2, 3, 255}));
}

// ---- PNG a row at a time -----------------------------------------------------------------------

std::vector<uint8_t> Pattern(int w, int h) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    // The cast wraps at 256: byte 7 is 259 + 1 = 260, stored as 4. Alpha bytes vary like the
    // others, so an encoder that lost alpha would be noticed.
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<uint8_t>(i * 37 + i / 7);
    return p;
}

// WriteRow takes the top row first while the buffer holds the bottom row first, so the rows are
// read from the end: for 7 x 5, row 0 starts at byte 4 * 7 * 4 = 112.
Result<Bytes> EncodeByRows(const std::vector<uint8_t>& bottomUp, int w, int h, bool repeat) {
    PngRowEncoder png;
    if (Status s = png.Start(w, h, repeat); !s) return s.error();
    for (int r = 0; r < h; ++r)
        if (Status s = png.WriteRow(bottomUp.data() + static_cast<size_t>(h - 1 - r) * w * 4); !s)
            return s.error();
    return png.Finish();
}

TEST(PngRowEncoder, WritesTheSameFileAsTheWholePictureEncoder) {
    std::vector<uint8_t> pixels = Pattern(7, 5);
    Result<Bytes> whole = EncodePngRgba(pixels.data(), 7, 5);
    Result<Bytes> rows = EncodeByRows(pixels, 7, 5, false);
    ASSERT_TRUE(whole);
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, *whole);
    // With repeated rows allowed the bytes differ, the pixels do not.
    Result<Bytes> repeated = EncodeByRows(pixels, 7, 5, true);
    ASSERT_TRUE(repeated);
    Result<TexturePtr> back = DecodePicture(*repeated, 256);
    ASSERT_TRUE(back) << back.error().message;
    // The decoded texture holds its bottom row first, like `pixels`, so the two compare without a
    // flip.
    EXPECT_EQ((*back)->bytes(), pixels);
}

TEST(PngRowEncoder, RefusesSizesReadersRefuseAndRowsOutOfTurn) {
    PngRowEncoder png;
    EXPECT_FALSE(png.Start(0, 3));
    Status wide = png.Start(PngRowEncoder::kLargestSide + 1, 1);
    ASSERT_FALSE(wide);
    EXPECT_NE(wide.error().message.find("1000001x1 pixels"), std::string::npos)
        << wide.error().message;
    // Eight bytes are one RGBA row of the 2 x 1 pictures started below.
    uint8_t row[8] = {};
    EXPECT_FALSE(png.WriteRow(row)) << "not started";
    ASSERT_TRUE(png.Start(2, 1));
    EXPECT_FALSE(png.Finish()) << "a row is missing";
    // Starting again after the failed Finish must give a fresh picture with its one row still to
    // come.
    ASSERT_TRUE(png.Start(2, 1));
    ASSERT_TRUE(png.WriteRow(row));
    EXPECT_FALSE(png.WriteRow(row)) << "one row too many";
    // The refused extra row leaves the finished picture intact.
    EXPECT_TRUE(png.Finish());
}

}  // namespace
}  // namespace bw
