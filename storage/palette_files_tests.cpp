/*
 * Checks the palette readers and writers against hand-written files, against each other, and
 * against colours gathered from pictures. A table of FileCase entries drives one parameterised
 * test through Read, covering both accepted and refused files. The remaining tests build their
 * input in code: round trips through each format and a PNG strip, exact written text, the
 * 256-colour limit, typed colours and file extensions. Expected colours are made from bytes with
 * Byte, the same conversion the readers use, so they can be compared exactly.
 */
#include "storage/palette_files.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/palette.h"
#include "platform/picture_codec.h"
#include "platform/pixel_texture.h"

namespace bw {
namespace {

using namespace palette_file;

// Arguments must be 0 to 255, since the cast to a byte would wrap others.
Rgba Byte(int r, int g, int b, int a = 255) {
    return {PixelTexture::ToFloat(static_cast<uint8_t>(r)),
            PixelTexture::ToFloat(static_cast<uint8_t>(g)),
            PixelTexture::ToFloat(static_cast<uint8_t>(b)),
            PixelTexture::ToFloat(static_cast<uint8_t>(a))};
}

// `n` distinct colours of 8-bit channels; with `alpha` every third one see-through, the first
// one wholly.
std::vector<Rgba> Distinct(int n, bool alpha) {
    std::vector<Rgba> out;
    // Red is i itself, which keeps the colours distinct for n up to 256; beyond that the channels
    // wrap. The see-through alphas stay within 1 to 254: i = 3 gives 1 + 15 = 16. Colour 0 is
    // clear yet blue, so the text formats must keep the channels of a colour that cannot be seen.
    for (int i = 0; i < n; ++i)
        out.push_back(Byte(i, (i * 7) % 256, 255 - i,
                           alpha && i % 3 == 0 ? (i == 0 ? 0 : 1 + (i * 5) % 254) : 255));
    return out;
}

std::string Lines(int n, const std::string& prefix, const std::string& end = "\n") {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += prefix + std::to_string(i % 256) + " " + std::to_string((i * 3) % 256) + " 9" + end;
    return out;
}

// ---- Files written by other tools, by hand from the formats' descriptions -------------------

struct FileCase {
    const char* name;
    Format format;
    std::string text;
    // The colours read, or empty when the file is refused with `why` in its message.
    std::vector<Rgba> colors;
    // A piece of the expected message, looked at only for files that are refused.
    const char* why = "";
};

// GoogleTest finds this by its name and prints the case's name instead of the bytes of the struct.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<FileCase> Files() {
    const Rgba red = Byte(255, 0, 0), teal = Byte(0, 128, 128), grey = Byte(17, 17, 17);
    // Must follow the same formula as Lines, whose 256 lines are expected to read as this list.
    std::vector<Rgba> many(256);
    for (int i = 0; i < 256; ++i)
        many[static_cast<size_t>(i)] = Byte(i, (i * 3) % 256, 9);
    return {
        {"GimpWithNameColumnsAndComments",
         Format::Gpl,
         "GIMP Palette\nName: Sunset\nColumns: 4\n# a comment\n255   0   0\tRed\n"
         "  0 128 128\tTeal blue\n#\n 17  17  17\n",
         {red, teal, grey}},
        {"GimpWithoutName",
         Format::Gpl,
         "GIMP Palette\n255 0 0 Red\n0 128 128 Teal\n",
         {red, teal}},
        {"GimpTabsAndCrlf",
         Format::Gpl,
         "GIMP Palette\r\nName: x\r\n255\t0\t0\r\n0\t128\t128\r\n",
         {red, teal}},
        {"GimpByteOrderMark",
         Format::Gpl,
         "\xEF\xBB\xBFGIMP Palette\n255 0 0\n0 128 128\n",
         {red, teal}},
        {"GimpRgbaChannels",
         Format::Gpl,
         "GIMP Palette\nName: glass\nChannels: RGBA\n255 0 0 255 Red\n0 128 128 64 Teal\n",
         {red, Byte(0, 128, 128, 64)}},
        {"Gimp256Colours", Format::Gpl, "GIMP Palette\n" + Lines(256, ""), many},
        {"Gimp257Colours", Format::Gpl, "GIMP Palette\n" + Lines(257, ""), {}, "more than 256"},
        {"GimpNoHeader", Format::Gpl, "255 0 0\n0 0 0\n", {}, "GIMP Palette header"},
        {"GimpNumberTooLarge", Format::Gpl, "GIMP Palette\n255 0 0\n0 256 0\n", {}, "line 3"},
        {"GimpShortLine", Format::Gpl, "GIMP Palette\n255 0\n", {}, "line 2 is not a colour"},
        {"GimpOtherChannels", Format::Gpl, "GIMP Palette\nChannels: CMYK\n1 2 3 4\n", {}, "line 2"},
        {"GimpOneColour", Format::Gpl, "GIMP Palette\n1 2 3\n", {}, "only one"},
        {"GimpNoColours", Format::Gpl, "GIMP Palette\nName: empty\n", {}, "no colours"},
        {"JascLf", Format::JascPal, "JASC-PAL\n0100\n2\n255 0 0\n0 128 128\n", {red, teal}},
        {"JascCrlf",
         Format::JascPal,
         "JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n0 128 128\r\n17 17 17\r\n",
         {red, teal, grey}},
        {"Jasc256Colours", Format::JascPal, "JASC-PAL\r\n0100\r\n256\r\n" + Lines(256, "", "\r\n"),
         many},
        {"Jasc257Colours",
         Format::JascPal,
         "JASC-PAL\n0100\n257\n" + Lines(257, ""),
         {},
         "claims 257"},
        {"JascCutShort", Format::JascPal, "JASC-PAL\n0100\n4\n1 2 3\n4 5 6\n", {}, "2 of 4"},
        {"JascWrongVersion",
         Format::JascPal,
         "JASC-PAL\n0200\n2\n1 2 3\n4 5 6\n",
         {},
         "version is not 0100"},
        {"JascFourNumbers", Format::JascPal, "JASC-PAL\n0100\n2\n1 2 3 4\n4 5 6\n", {}, "line 4"},
        {"HexPlain", Format::Hex, "ff0000\n008080\n111111\n", {red, teal, grey}},
        {"HexMixedCaseHashesBlankLines",
         Format::Hex,
         "#FF0000\r\n\r\n#008080\n  111111  \n",
         {red, teal, grey}},
        {"HexWithAlpha", Format::Hex, "ff0000\n00808040\n", {red, Byte(0, 128, 128, 64)}},
        {"HexOnlyBlankLines", Format::Hex, "\n\r\n  \n", {}, "no colours"},
        {"HexJunkLine", Format::Hex, "ff0000\nnot a colour\n", {}, "line 2 is not a colour"},
        {"HexFiveDigits", Format::Hex, "ff000\n00ff00\n", {}, "line 1"},
        {"Empty", Format::Hex, "", {}, "no colours"},
        {"EmptyGimp", Format::Gpl, "", {}, "GIMP Palette header"},
        {"EmptyJasc", Format::JascPal, "", {}, "JASC-PAL header"},
        {"BinaryJunkAsGimp",
         Format::Gpl,
         std::string("GIMP Palette\n\x89PNG\0\x01\x02", 20),
         {},
         "not a text file"},
        {"BinaryJunkAsHex",
         Format::Hex,
         std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         {},
         "not a text file"},
        {"TooLong", Format::Hex, std::string(kMaxFileBytes + 1, '\n'), {}, "longer than 1 MiB"},
    };
}

class PaletteFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(PaletteFile, ParsesOrIsRefusedWithAReason) {
    const FileCase& c = GetParam();
    Result<std::vector<Rgba>> read = Read(c.format, c.text);
    // An empty list marks a refused file, which works because no reader accepts a file without
    // colours.
    if (c.colors.empty()) {
        // An ASSERT, so that the error is not asked for when the read succeeded. The size in the
        // message is evaluated only on that failure.
        ASSERT_FALSE(read.ok()) << "read " << read->size() << " colours";
        EXPECT_NE(read.error().message.find(c.why), std::string::npos) << read.error().message;
        EXPECT_EQ(read.error().message.find('\n'), std::string::npos) << "one line";
    } else {
        ASSERT_TRUE(read.ok()) << read.error().message;
        // Exact comparison of floats holds because both sides come from PixelTexture::ToFloat on
        // the same bytes.
        EXPECT_EQ(*read, c.colors);
    }
}

// GoogleTest needs each name to be unique and made of letters and digits, so a new case must be
// named that way.
INSTANTIATE_TEST_SUITE_P(OtherTools, PaletteFile, ::testing::ValuesIn(Files()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteFileTest, HexOf257ColoursIsRefused) {
    std::string text;
    for (int i = 0; i < 257; ++i) {
        char buf[8];
        // The largest value, 256 * 1000, is 3e800 in hex, so every line is six digits and a line
        // end, and buf has just enough room for the closing zero.
        std::snprintf(buf, sizeof buf, "%06x\n", i * 1000);
        text += buf;
    }
    Result<std::vector<Rgba>> read = ReadHex(text);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().message.find("more than 256"), std::string::npos);
    // Lines are 7 characters long, so this cuts off exactly the last one and leaves the largest
    // list that is accepted.
    text.resize(256 * 7);
    EXPECT_EQ(ReadHex(text)->size(), 256u);
}

// ---- Round trips -------------------------------------------------------------------------------

TEST(PaletteFileTest, EachFormatWrittenAndReadBackGivesTheSameList) {
    for (bool alpha : {false, true}) {
        // The smallest and largest accepted lists, with two sizes between.
        for (int n : {2, 20, 40, 256}) {
            SCOPED_TRACE("alpha " + std::to_string(alpha) + ", " + std::to_string(n) + " colours");
            const std::vector<Rgba> colors = Distinct(n, alpha);
            // The result is dereferenced directly, as the written file is expected to be readable.
            EXPECT_EQ(*ReadGpl(WriteGpl(colors, "round trip")), colors);
            EXPECT_EQ(*ReadHex(WriteHex(colors)), colors);
            // JASC files hold no alpha, so a list with see-through colours could not come back the
            // same.
            if (!alpha) {
                EXPECT_EQ(*ReadJascPal(WriteJascPal(colors)), colors);
            }
            // A PNG strip of the colours, one pixel each, read as a picture palette.
            auto strip = MakeTexture(n, 1);
            for (int i = 0; i < n; ++i)
                strip->SetPixel(i, 0, colors[static_cast<size_t>(i)]);
            strip->Apply();
            Result<Bytes> png = EncodePng(*strip);
            ASSERT_TRUE(png.ok());
            Result<TexturePtr> back = DecodePicture(*png, 256);
            ASSERT_TRUE(back.ok());
            palette::ColorsInOrder found;
            found.AddPicture((*back)->bytes().data(), n, 1);
            std::vector<Rgba> expected = colors;
            // See-through colours of the strip keep their channels; a fully clear one is the
            // one transparent colour.
            for (Rgba& c : expected)
                if (c.a == 0) c = kTransparent;
            // Asserted before the loop, which indexes the found colours by the expected count.
            // Only colour 0 is fully clear, so turning it into kTransparent merges no two entries
            // and the count stays n.
            ASSERT_EQ(found.colors().size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(found.colors()[i], expected[i]) << i;
        }
    }
}

TEST(PaletteFileTest, WrittenFilesLookAsTheirFormatsSay) {
    const std::vector<Rgba> colors = {Byte(255, 0, 0), Byte(1, 2, 3)};
    // The line end inside the name becomes a space; kept, it would start a second "Name:" line in
    // the file.
    EXPECT_EQ(WriteGpl(colors, "cat\nName: x"),
              "GIMP Palette\nName: cat Name: x\nColumns: 10\n#\n255   0   0\tff0000\n"
              "  1   2   3\t010203\n");
    EXPECT_EQ(WriteJascPal(colors), "JASC-PAL\r\n0100\r\n2\r\n255 0 0\r\n1 2 3\r\n");
    EXPECT_EQ(WriteHex(colors), "ff0000\n010203\n");
    // With one clear colour the GIMP file gives alpha on every line, red included, while the hex
    // file adds it only to the clear colour's line.
    const std::vector<Rgba> clear = {Byte(255, 0, 0), kTransparent};
    EXPECT_EQ(WriteGpl(clear, "p"),
              "GIMP Palette\nName: p\nColumns: 10\nChannels: RGBA\n#\n255   0   0 255\tff0000ff\n"
              "  0   0   0   0\t00000000\n");
    EXPECT_EQ(WriteHex(clear), "ff0000\n00000000\n");
}

TEST(PaletteFileTest, ColoursFromAPictureAreDistinctInReadingOrderUpTo256) {
    // Rows bottom first, as textures keep them: the top row is read first.
    const uint8_t rows[] = {
        9, 9, 9, 255, 1, 1, 1, 255, 5, 5, 5, 0,  // bottom row
        1, 1, 1, 255, 2, 2, 2, 255, 7, 7, 7, 0,  // top row: 1, 2, clear
    };
    palette::ColorsInOrder found;
    // Three pixels wide, two rows high. The top row gives 1, 2 and clear; the bottom row adds only
    // 9, since its 1 is a repeat and its clear pixel counts as the same transparent colour despite
    // other channels.
    found.AddPicture(rows, 3, 2);
    EXPECT_EQ(found.colors(),
              (std::vector<Rgba>{Byte(1, 1, 1), Byte(2, 2, 2), kTransparent, Byte(9, 9, 9)}));
    // Repeats were dropped but no new colour was, so the list is not marked as cut.
    EXPECT_FALSE(found.cut());

    std::vector<uint8_t> noise(300 * 4);
    // The low byte of i goes to red and the high byte to green, so all 300 pixels differ: pixel
    // 256 is (0, 1, 0), not a repeat of pixel 0.
    for (size_t i = 0; i < 300; ++i) {
        noise[i * 4] = static_cast<uint8_t>(i);
        noise[i * 4 + 1] = static_cast<uint8_t>(i >> 8);
        noise[i * 4 + 3] = 255;
    }
    palette::ColorsInOrder cut;
    cut.AddPicture(noise.data(), 300, 1);
    EXPECT_EQ(cut.colors().size(), 256u);
    EXPECT_TRUE(cut.cut());
    // The first 256 are kept in order, so the last one is pixel 255 and nothing from pixel 256 on
    // got in.
    EXPECT_EQ(cut.colors()[255], Byte(255, 0, 0));
}

// ---- Typed colours -------------------------------------------------------------------------

TEST(PaletteFileTest, TypedHexColours) {
    struct Typed {
        const char* text;
        std::optional<Rgba> color;
    };
    // The refused texts cover lengths of 0, 5, 7 and 9 digits, a second "#", a letter past f, a
    // leading blank and a "0x" prefix.
    const Typed cases[] = {
        {"3a7bd5", Byte(0x3a, 0x7b, 0xd5)},
        {"#3A7BD5", Byte(0x3a, 0x7b, 0xd5)},
        {"3a7Bd580", Byte(0x3a, 0x7b, 0xd5, 0x80)},
        {"#00000000", kTransparent},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"3a7bd", std::nullopt},
        {"3a7bd5f", std::nullopt},
        {"3a7bd5ff0", std::nullopt},
        {"##3a7bd5", std::nullopt},
        {"3a7bg5", std::nullopt},
        {" 3a7bd5", std::nullopt},
        {"0x3a7bd5", std::nullopt},
    };
    for (const Typed& t : cases) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(ParseHexColor(t.text), t.color);
    }
    EXPECT_EQ(HexColorText(Byte(0x3a, 0x7b, 0xd5)), "#3A7BD5");
    EXPECT_EQ(HexColorText(Byte(0x3a, 0x7b, 0xd5, 0x80)), "#3A7BD580");
    // Full floats come out as FF, and an opaque colour shows no alpha digits.
    EXPECT_EQ(HexColorText({1, 1, 1, 1}), "#FFFFFF");
}

TEST(PaletteFileTest, FormatsByExtension) {
    EXPECT_EQ(FormatOfName("a/b/Sunset.GPL"), Format::Gpl);
    EXPECT_EQ(FormatOfName("x.pal"), Format::JascPal);
    EXPECT_EQ(FormatOfName("x.Hex"), Format::Hex);
    EXPECT_EQ(FormatOfName("x.png"), std::nullopt);
    // Without a dot the whole name is no extension, even when it spells one.
    EXPECT_EQ(FormatOfName("gpl"), std::nullopt);
    EXPECT_EQ(FormatOfName("x.gpl.txt"), std::nullopt);
}

}  // namespace
}  // namespace bw
