/*
 * Checks that the work file codec gives back what it was given and refuses what it must not
 * accept. Most round trips start from Sample, which PackWork and EncodeWork turn into bytes and
 * DecodeWork turns back, with ExpectSameFrames comparing the pictures. The refusal tests work on
 * such bytes: they cut them, change them at computed offsets, or use Patch to renew the checksum
 * so that the checks behind it are reached. Versions 1 and 2 are built byte by byte by their own
 * writers, because EncodeWork cannot supply them. A change to the layout therefore has to be
 * matched in the offsets here, while the two old writers must stay as they are.
 */
#include "storage/work_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace bw {
namespace {

using namespace work_file;

// Where the body begins. Offsets in the tests count from here, and the checksum covers the bytes
// from here to the end, so a header field can be changed without renewing it.
constexpr size_t kBody = kHeaderBytes;

// ---- A work with something of every kind -------------------------------------------------------

ImagePtr Frame(Int2 size, uint32_t seed, bool blank, std::vector<int> slots) {
    // The seed fixes the picture: std::mt19937 gives the same numbers on every platform, so a
    // failure can be repeated. One generator runs through the slots in the order given, so adding
    // a slot before another changes the pixels of the later one.
    auto f = std::make_shared<StoredImage>();
    f->size = size;
    f->blank = blank;
    std::mt19937 rng(seed);
    for (int k : slots) {
        auto layer = std::make_shared<ImageLayer>(size);
        // The first factor is widened before the multiplication, so the byte count is worked out
        // in size_t. The zero fill makes the pixels that the loop skips transparent, about four in
        // five.
        std::vector<uint8_t> bytes(static_cast<size_t>(size.x) * size.y * 4, 0);
        // Long runs with scattered single pixels, as pixel art has.
        for (size_t i = 0; i < bytes.size() / 4; ++i)
            if (rng() % 5 == 0)
                for (int c = 0; c < 4; ++c)
                    bytes[i * 4 + c] = static_cast<uint8_t>(rng());
        layer->tex->SetBytes(bytes);
        layer->tex->Apply();
        f->layers[k] = std::move(layer);
    }
    return f;
}

// Values sit on the limits where there is one to meet: the last swatch of 24, the longest timing,
// eight settings for one tool and a layer name of 96 bytes. The tags reach frame 3 and the current
// frame is 2, so a work using these settings unchanged needs at least four frames.
WorkSettings Settings(int tools = 11) {
    WorkSettings s;
    s.currentImage = 2;
    s.currentLayer = 3;
    // Neither tool is among the ids added below. The file has to keep the current and previous
    // tool even when no settings are stored for them.
    s.currentTool = "paste";
    s.prevTool = "copy";
    s.currentCol = 23;
    s.timing = 9999;
    s.grid = false;
    s.onion = true;
    s.colors.resize(24);
    // Many of these fractions have no exact binary form, and the settings are compared with ==, so
    // a colour that was rounded to bytes on the way would fail. Red runs from 0 to exactly 1, both
    // ends of the allowed range.
    for (size_t i = 0; i < s.colors.size(); ++i)
        s.colors[i] = {i / 23.0f, 0.54f, 1 - i / 24.0f, i % 2 ? 1.0f : 0.0f};
    for (int i = 0; i < tools; ++i)
        s.tools.push_back({"tool-" + std::to_string(i), {}});
    // The guards let Settings(0) give an empty tool list. The other tools keep no values, so an
    // empty list of settings is covered as well.
    if (tools > 0) s.tools[0].values = {3};
    if (tools > 1) s.tools[1].values = {0.25f, 7, -2.5f, 1, 2, 3, 4, 5};
    s.layers[2] = {"Lines \u00c5\u00b2", false, true, 45};
    s.layers[9].name = std::string(kMaxLayerNameBytes, 'x');
    s.name = "Cat \u00c5";
    s.tags = {{"walk", 0, 2, FrameTag::Direction::Forward},
              {"", 3, 3, FrameTag::Direction::Reverse},
              {std::string(Document::kMaxNameBytes, 'j'), 1, 3, FrameTag::Direction::PingPong}};
    s.currentTag = 2;
    return s;
}

// Four frames that differ in what could go wrong: a single pixel, a 7 by 3 frame that would show
// swapped sides, layers with gaps between their slots, and the largest side allowed. Offsets and
// frame numbers in the tests below count on there being four.
struct Sample {
    WorkSettings settings = Settings();
    std::vector<ImagePtr> frames = {Frame({16, 16}, 1, false, {0}), Frame({1, 1}, 2, true, {0}),
                                    Frame({7, 3}, 3, false, {0, 3, 9}),
                                    Frame({256, 256}, 4, false, {0})};
    TexturePtr copy = [] {
        TexturePtr t = MakeTexture(3, 2);
        for (int i = 0; i < 6; ++i)
            t->SetPixel(i % 3, i / 3, {0.1f * i, 1, 0, 1});
        t->Apply();
        return t;
    }();
    // Runs after the member initialisers, so the frames exist by now. One hidden layer in slot 3
    // tests the visibility mask apart from the presence mask, and the durations include both
    // limits, 1 and 9999.
    Sample() {
        frames[2]->layers[3]->visible = false;
        const int32_t durations[] = {1, 250, 9999, 40};
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i]->duration = durations[i];
    }

    // A failed encode is recorded as a test failure and gives empty bytes. ASSERT cannot be used
    // here because it returns without a value, so a caller goes on with an empty file and should
    // expect further failures from it.
    Bytes Encode() const {
        Result<Bytes> file = EncodeWork(PackWork(settings, frames, copy.get()));
        EXPECT_TRUE(file) << (file ? "" : file.error().message);
        return file ? *file : Bytes{};
    }
};

// A failed ASSERT leaves only this helper, and the calling test goes on. The count is asserted
// first because the loop indexes both lists by the length of want.
void ExpectSameFrames(const std::vector<ImagePtr>& got, const std::vector<ImagePtr>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(got[i]->size, want[i]->size);
        EXPECT_EQ(got[i]->blank, want[i]->blank);
        EXPECT_EQ(got[i]->duration, want[i]->duration);
        for (int k = 0; k < StoredImage::kLayerSlots; ++k) {
            // Presence has to agree before anything is read through the pointers. This also
            // catches a layer that appears in a slot where none was written.
            ASSERT_EQ(got[i]->layers[k] != nullptr, want[i]->layers[k] != nullptr) << k;
            if (!want[i]->layers[k]) continue;
            const ImageLayer& g = *got[i]->layers[k];
            EXPECT_EQ(g.tex->bytes(), want[i]->layers[k]->tex->bytes()) << k;
            // The decoder must leave its textures applied. Pixels that were set but not applied
            // would pass the comparison above and fail here.
            EXPECT_EQ(g.tex->appliedBytes(), g.tex->bytes()) << "applied, slot " << k;
            EXPECT_EQ(g.visible, want[i]->layers[k]->visible) << k;
            EXPECT_EQ(g.size, want[i]->size);
        }
    }
}

TEST(WorkFileTest, EverythingComesBackAsItWasWritten) {
    Sample sample;
    Bytes file = sample.Encode();
    Result<RestoredWork> back = DecodeWork(file);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(back->settings, sample.settings);
    ExpectSameFrames(back->frames, sample.frames);
    ASSERT_TRUE(back->copy);
    EXPECT_EQ(back->copy->size(), Int2(3, 2));
    EXPECT_EQ(back->copy->bytes(), sample.copy->bytes());
    // Mostly-empty pixel art packs well below its raw size.
    EXPECT_LT(file.size(), 256u * 256 * 4);
}

TEST(WorkFileTest, NoCopyBufferAndTheFewestToolsComeBackToo) {
    Sample sample;
    sample.copy = nullptr;
    // Settings(0) still points at swatch 23 of 24, so the palette and the current swatch have to
    // shrink together: with two colours the highest swatch is 1.
    sample.settings = Settings(0);
    sample.settings.colors.resize(kMinColors);
    sample.settings.currentCol = 1;
    Result<RestoredWork> back = DecodeWork(sample.Encode());
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_FALSE(back->copy);
    EXPECT_EQ(back->settings, sample.settings);
}

// The header as docs/work-file.md gives it, read with plain arithmetic.
TEST(WorkFileTest, HeaderIsAsDocumented) {
    Bytes file = Sample().Encode();
    ASSERT_GE(file.size(), kHeaderBytes);
    const uint8_t signature[8] = {0x89, 'B', 'W', 'K', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_EQ(std::memcmp(file.data(), signature, 8), 0);
    // Puts four bytes together from the lowest up, whatever the host's byte order. The last byte
    // is widened to uint32_t first, since shifting a promoted int by 24 could reach its sign bit.
    auto u32 = [&](size_t at) {
        return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t{file[at + 3]} << 24;
    };
    // The number is spelled out instead of using kVersion, so raising the constant makes this test
    // fail until the expected header is looked at again.
    EXPECT_EQ(u32(8), 3u) << "version";
    EXPECT_EQ(u32(12), static_cast<uint32_t>(
                           crc32(0, file.data() + kBody, static_cast<uInt>(file.size() - kBody))));
    // The length leaves out the 24 header bytes. The four bytes after it are expected to be zero.
    EXPECT_EQ(u32(16), file.size() - kBody);
    EXPECT_EQ(u32(20), 0u);
    EXPECT_EQ(u32(kBody), 4u) << "frame count";
    EXPECT_EQ(u32(kBody + 4), 2u) << "current frame";
}

// ---- Packed pixels -----------------------------------------------------------------------------

TEST(PackedPixelsTest, PacketsAreAsDocumented) {
    // Three transparent pixels: one run packet, (3 - 1) << 1 | 1 = 5, then the pixel.
    std::vector<uint8_t> three(12, 0);
    EXPECT_EQ(*PackPixels(three.data(), 3), (Bytes{5, 0, 0, 0, 0}));
    // Two different pixels: one literal packet, (2 - 1) << 1 = 2, then both pixels.
    std::vector<uint8_t> two = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(*PackPixels(two.data(), 2), (Bytes{2, 1, 2, 3, 4, 5, 6, 7, 8}));
    // 65,536 equal pixels: a run whose count needs a three-byte varint.
    std::vector<uint8_t> layer(65536 * 4, 9);
    // The count is (65,536 - 1) << 1 | 1 = 131,071, which is seventeen one bits. In groups of
    // seven from the low end these are 7f, 7f and 07, and the first two get the high bit that says
    // another byte follows.
    EXPECT_EQ(*PackPixels(layer.data(), 65536), (Bytes{0xff, 0xff, 0x07, 9, 9, 9, 9}));
}

// Patterns that pull the packer between runs and literals. In "pair then single" the pixels go 0,
// 0, 1, 2, 2, 3, so a run of two keeps meeting a lone pixel, while "all different" has no run at
// all.
TEST(PackedPixelsTest, EveryPatternUnpacksExactly) {
    std::mt19937 rng(5);
    struct Case {
        const char* name;
        std::function<uint32_t(size_t)> pixel;
        size_t count;
    };
    const Case cases[] = {
        {"one pixel", [](size_t) { return 7u; }, 1},
        {"all equal", [](size_t) { return 0u; }, 65536},
        {"all different", [](size_t i) { return static_cast<uint32_t>(i); }, 4099},
        {"pairs", [](size_t i) { return static_cast<uint32_t>(i / 2); }, 1001},
        {"pair then single",
         [](size_t i) { return static_cast<uint32_t>(i / 3 * 2 + (i % 3 == 2)); }, 3000},
        {"noise", [&](size_t) { return static_cast<uint32_t>(rng() % 3); }, 20000},
        {"runs of 127 to 129", [](size_t i) { return static_cast<uint32_t>(i / (127 + i % 3)); },
         9000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> raw(c.count * 4);
        for (size_t i = 0; i < c.count; ++i) {
            // Called once for each pixel and stored, because the noise case draws a new number at
            // each call. A second pass over the function would give another picture to compare
            // with.
            uint32_t v = c.pixel(i);
            std::memcpy(&raw[i * 4], &v, 4);
        }
        PackedPixels packed = PackPixels(raw.data(), c.count);
        // Five bytes is the longest varint for a 32-bit count, so the packed form may cost at most
        // one such count over the raw pixels. For 4,099 different pixels, one literal needs 2
        // bytes for the count 8,196 and then the 16,396 raw bytes.
        EXPECT_LE(packed->size(), raw.size() + 5) << c.name;
        // Filled with a value that differs from the zero pixels of "all equal", so that pixels
        // left unwritten cannot pass as unpacked ones.
        std::vector<uint8_t> back(raw.size(), 0xee);
        EXPECT_TRUE(UnpackPixels(packed->data(), packed->size(), back.data(), c.count)) << c.name;
        EXPECT_EQ(back, raw) << c.name;
        // One pixel more or less than was packed is refused.
        std::vector<uint8_t> other((c.count + 1) * 4);
        EXPECT_FALSE(UnpackPixels(packed->data(), packed->size(), other.data(), c.count + 1))
            << c.name;
        EXPECT_FALSE(UnpackPixels(packed->data(), packed->size(), other.data(), c.count - 1))
            << c.name;
    }
}

TEST(PackedPixelsTest, BrokenPacketsAreRefused) {
    uint8_t out[64 * 4];
    // Each entry is unpacked as 64 pixels. The low bit of the count tells a run from a literal and
    // the rest is the count less one: 0x7d is 125, so 62 + 1 = 63 equal pixels, and 0x7f gives 64.
    // In the second entry four groups of seven bits and the five bits of 0x1f make 33 bits, one
    // too many.
    const std::vector<Bytes> broken = {
        {0x80},                                // a varint that never ends
        {0xff, 0xff, 0xff, 0xff, 0x1f, 0},     // a varint beyond 32 bits
        {0x01},                                // a run without its pixel
        {0x02, 1, 2, 3, 4},                    // a literal of two with one pixel
        {0x7d, 0, 0, 0, 0},                    // a run of 63: one pixel short
        {0x7f, 0, 0, 0, 0, 0x00, 0, 0, 0, 0},  // a run of 64, then one pixel too many
    };
    for (const Bytes& b : broken)
        EXPECT_FALSE(UnpackPixels(b.data(), b.size(), out, 64)) << b.size() << " bytes";
    // The counterpart to the refusals: the same target of 64 pixels is accepted when the run fills
    // it exactly.
    const Bytes whole = {0x7f, 1, 2, 3, 4};
    EXPECT_TRUE(UnpackPixels(whole.data(), whole.size(), out, 64)) << "a run of exactly 64";
}

// ---- Damaged and hostile files -----------------------------------------------------------------

// Writes v at a body offset and puts a checksum over the result, as a hostile writer would.
Bytes Patch(Bytes file, size_t offset, std::vector<uint8_t> v) {
    // Overwrites in place and does not change the length, so the header's body length still holds.
    // The offset and the bytes must lie inside the file, as nothing checks them here. The file is
    // taken by value, which leaves the caller's good copy untouched for the next case.
    std::copy(v.begin(), v.end(), file.begin() + static_cast<std::ptrdiff_t>(kBody + offset));
    uint32_t crc = static_cast<uint32_t>(
        crc32(0, file.data() + kBody, static_cast<uInt>(file.size() - kBody)));
    for (int i = 0; i < 4; ++i)
        file[12 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return file;
}

// Lowest byte first, as the file keeps its numbers: 10,000 is 0x2710 and becomes 10 27 00 00.
std::vector<uint8_t> U32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

std::vector<uint8_t> F32(float v) {
    uint32_t bits;
    // Copies the bits instead of converting the value, so NaN and infinity can be put into a file
    // too.
    std::memcpy(&bits, &v, 4);
    return U32(bits);
}

TEST(WorkFileTest, EveryShorterFileIsRefused) {
    Sample sample;
    sample.frames.pop_back();  // small enough to cut at every length
    // Without the fourth frame, tags that end at frame 3 would point past the end and EncodeWork
    // would refuse the work. Only "walk", frames 0 to 2, remains, so the current tag has to move
    // from 2 to 0.
    std::erase_if(sample.settings.tags, [](const FrameTag& t) { return t.to >= 3; });
    sample.settings.currentTag = 0;
    const Bytes file = sample.Encode();
    for (size_t n = 0; n < file.size(); ++n) {
        Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        Result<RestoredWork> r = DecodeWork(cut);
        ASSERT_FALSE(r) << n;
        EXPECT_FALSE(r.error().message.empty());
        // Without the header's length and checksum to catch it, the body's own checks do.
        if (n > kHeaderBytes) {
            // Writes the shortened body length over header bytes 16 to 23, lowest byte first, so
            // the length agrees with the cut file. With the checksum switched off as well, the
            // refusal has to come from reading the body.
            for (int i = 0; i < 8; ++i)
                cut[16 + i] = static_cast<uint8_t>(static_cast<uint64_t>(n - kBody) >> (8 * i));
            ASSERT_FALSE(DecodeWork(cut, {.verifyChecksum = false})) << n;
        }
    }
}

TEST(WorkFileTest, AnyChangedByteIsCaughtByTheChecksum) {
    const Bytes file = Sample().Encode();
    std::mt19937 rng(11);
    for (int i = 0; i < 300; ++i) {
        Bytes bad = file;
        // Picks a place in the body only, since a changed header could be refused for another
        // reason than the checksum. The mask is 1 to 255, so the byte really changes.
        size_t at = kHeaderBytes + rng() % (file.size() - kHeaderBytes);
        bad[at] ^= static_cast<uint8_t>(1 + rng() % 255);
        Result<RestoredWork> r = DecodeWork(bad);
        ASSERT_FALSE(r) << at;
        EXPECT_NE(r.error().message.find("checksum"), std::string::npos) << r.error().message;
    }
}

TEST(WorkFileTest, SoundChecksumsOverUnsoundContentAreRefused) {
    Sample sample;
    const Bytes file = sample.Encode();
    // Writes the frame count that is already there. If this failed, the refusals below would prove
    // nothing about the fields they change.
    ASSERT_TRUE(DecodeWork(Patch(file, 0, U32(4)))) << "the patching itself keeps a good file";
    // Offsets in the body: the fixed part, the palette, the tools, the layers, the copy buffer
    // and the frames.
    const WorkSettings& s = sample.settings;
    // The fixed part is five numbers, four bytes of flags and the palette's length: 20 + 4 + 4 =
    // 28. With 24 colours of 16 bytes the current tool's id starts at 412, and after "paste" and
    // "copy" with their length bytes the tool count is at 423.
    const size_t colors = 28;
    const size_t currentTool = colors + 16 * s.colors.size();
    const size_t tools = currentTool + 1 + s.currentTool.size() + 1 + s.prevTool.size();
    size_t layers = tools + 4;
    // A tool takes a length byte, its id, a four-byte count and four bytes for each value. These
    // sums repeat the layout by hand, so a field added to the format must be added here, or later
    // cases change the wrong bytes.
    for (const ToolValues& t : s.tools)
        layers += 1 + t.id.size() + 4 + 4 * t.values.size();
    size_t name = layers;
    for (const LayerInfo& l : s.layers)
        name += 4 + 1 + l.name.size();
    const size_t currentTag = name + 1 + s.name.size();
    const size_t tags = currentTag + 4;
    size_t copy = tags + 4;
    // A tag has nine fixed bytes, its first frame, its last frame and its direction, followed by a
    // length byte and the name.
    for (const FrameTag& t : s.tags)
        copy += 9 + 1 + t.name.size();
    const size_t tag1 = tags + 4 + 9 + 1 + s.tags[0].name.size();  // the second tag
    const size_t copyBlock = copy + 8;
    uint32_t copyLength;
    // The packed size of the copy buffer depends on its pixels, so it is taken from the file
    // itself to find where the frames begin.
    std::memcpy(&copyLength, &file[kBody + copyBlock], 4);
    const size_t first = copyBlock + 4 + copyLength;  // frame 1's record

    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // Each case changes one field of the good file. Numbers are lowest byte first: the layer mask
    // 01 04 is 0x0401, slots 0 and 10, and the time 10 27 is 10,000 ms. Some values are allowed by
    // themselves and fail against other data: a width of 17 asks for 17 * 16 = 272 pixels where
    // 256 are packed, and the second tag covers only frame 3, so ending it at 2 puts its end
    // before its start.
    const Case cases[] = {
        {"no frames", 0, U32(0)},
        {"too many frames", 0, U32(kMaxFrames + 1)},
        {"more frames than written", 0, U32(5)},
        {"more frames than the file could hold", 0, U32(kMaxFrames)},
        {"fewer frames than written", 0, U32(3)},
        {"current frame past the end", 4, U32(4)},
        {"current frame above 2^31", 4, U32(0x80000001u)},
        {"current layer 10", 8, U32(10)},
        {"swatch past the palette", 12, U32(24)},
        {"timing 0", 16, U32(0)},
        {"timing 10000", 16, U32(10000)},
        {"grid 2", 20, {2}},
        {"onion 255", 21, {255}},
        {"reserved flags", 22, {1, 0}},
        {"one colour", 24, U32(1)},
        {"257 colours", 24, U32(257)},
        {"more colours than written", 24, U32(200)},
        {"NaN colour", colors + 4, F32(std::numeric_limits<float>::quiet_NaN())},
        {"colour above 1", colors, F32(1.5f)},
        {"negative colour", colors + 76, F32(-0.25f)},
        {"a tool id of no letters", currentTool, {0}},
        {"a tool id with a capital", currentTool + 1, {'P'}},
        {"65 tools", tools, U32(65)},
        {"nine settings", tools + 4 + 1 + s.tools[0].id.size(), U32(9)},
        {"endless setting", tools + 4 + 1 + s.tools[0].id.size() + 4,
         F32(std::numeric_limits<float>::infinity())},
        {"a layer flag that cannot be", layers, {4}},
        {"opacity 101", layers + 1, {101}},
        {"layer reserved word", layers + 2, {0, 1}},
        {"a name longer than 96 bytes", name, {97}},
        {"current tag past the tags", currentTag, U32(3)},
        {"current tag -2", currentTag, U32(0xfffffffeu)},
        {"257 tags", tags, U32(257)},
        {"more tags than written", tags, U32(40)},
        {"a tag's first frame past the frames", tag1, U32(4)},
        {"a tag that ends before it begins", tag1 + 4, U32(2)},
        {"a tag past the last frame", tag1 + 4, U32(4)},
        {"a tag's first frame above 2^31", tag1, U32(0x80000000u)},
        {"a direction that is none", tag1 + 8, {3}},
        {"copy buffer 0 wide", copy, U32(0)},
        {"copy buffer 257 high", copy + 4, U32(257)},
        {"copy pixels too long", copyBlock, U32(copyLength + 1)},
        {"copy pixels past the end", copyBlock, U32(0xffffffffu)},
        {"frame 0 wide", first, U32(0)},
        {"frame 257 high", first + 4, U32(257)},
        {"frame wider than its pixels", first, U32(17)},
        {"blank 2", first + 8, {2}},
        {"frame reserved byte", first + 9, {1}},
        {"no first layer", first + 10, {0x08, 0}},
        {"layer slot 10", first + 10, {0x01, 0x04}},
        {"hidden slot without a layer", first + 12, {0x02, 0}},
        {"frame shown for 0 ms", first + 14, {0, 0}},
        {"frame shown for 10000 ms", first + 14, {0x10, 0x27}},
        {"layer pixels too short", first + 16, U32(1)},
    };
    for (const Case& c : cases) {
        Result<RestoredWork> r = DecodeWork(Patch(file, c.offset, c.bytes));
        // The case's name tells which field was let through, as the offset alone would not. The
        // test stops at the first such case.
        ASSERT_FALSE(r) << c.what;
        EXPECT_FALSE(r.error().message.empty()) << c.what;
    }

    Bytes longer = file;
    longer.push_back(0);
    EXPECT_FALSE(DecodeWork(longer)) << "a byte after the end";
    Bytes newer = file;
    // The version lies in the header, outside the checksum, so no renewal is needed. The message
    // has to name the version, which lets a reader tell a newer file from a damaged one.
    newer[8] = 4;
    Result<RestoredWork> r = DecodeWork(newer);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("version 4"), std::string::npos) << r.error().message;
}

// ---- Version 1 ---------------------------------------------------------------------------------

// Version 1's layout, written here by hand: a palette of 20, the tools by their place in the old
// list of eleven, no current layer and no layer names.
struct Version1 {
    // Tools are places in kVersion1Tools here: 10 is "paste" and 9 is "copy". The frame number
    // starts at 1, so a work needs at least two frames unless it is changed.
    uint32_t currentImage = 1, currentTool = 10, prevTool = 9, currentCol = 4, timing = 250;
    bool grid = false, onion = true;
    std::array<Rgba, 20> colors{};
    std::vector<std::vector<float>> toolValues;
    std::vector<ImagePtr> frames;

    Bytes Encode() const {
        // The body is built first because the header holds its length and checksum, neither of
        // which is known before the last byte is written.
        Bytes body;
        auto u8 = [&](uint32_t v) { body.push_back(static_cast<uint8_t>(v)); };
        auto u32 = [&](uint32_t v) {
            for (uint8_t b : U32(v))
                body.push_back(b);
        };
        auto f32 = [&](float v) {
            for (uint8_t b : F32(v))
                body.push_back(b);
        };
        // The order differs from later versions: both tools come before the swatch, and there is
        // no current layer.
        for (uint32_t v : {static_cast<uint32_t>(frames.size()), currentImage, currentTool,
                           prevTool, currentCol, timing})
            u32(v);
        u8(grid), u8(onion), u8(0), u8(0);
        for (const Rgba& c : colors)
            f32(c.r), f32(c.g), f32(c.b), f32(c.a);
        u32(static_cast<uint32_t>(toolValues.size()));
        for (const auto& values : toolValues) {
            u32(static_cast<uint32_t>(values.size()));
            for (float v : values)
                f32(v);
        }
        // A size of 0 by 0 stands for an empty copy buffer, and no pixel length follows it. The
        // frame records begin directly after these eight bytes.
        u32(0), u32(0);  // nothing copied
        for (const ImagePtr& f : frames) {
            u32(static_cast<uint32_t>(f->size.x)), u32(static_cast<uint32_t>(f->size.y));
            u8(f->blank), u8(0);
            uint32_t present = 0, hidden = 0;
            for (int k = 0; k < StoredImage::kLayerSlots; ++k)
                if (f->layers[k]) {
                    // Bit k stands for slot k. Layers in slots 0 and 4 give present 0x11, and
                    // hiding slot 4 gives hidden 0x10; a hidden bit is set only where the layer
                    // exists.
                    present |= 1u << k;
                    if (!f->layers[k]->visible) hidden |= 1u << k;
                }
            // Two masks of two bytes, low byte first, then two reserved bytes. The pixels follow
            // in slot order for the slots that are present, so the reader needs the mask to know
            // whose they are.
            u8(present & 0xff), u8(present >> 8), u8(hidden & 0xff), u8(hidden >> 8), u8(0), u8(0);
            for (const auto& layer : f->layers) {
                if (!layer) continue;
                PackedPixels packed = PackPixels(*layer->tex);
                u32(static_cast<uint32_t>(packed->size()));
                body.insert(body.end(), packed->begin(), packed->end());
            }
        }
        Bytes file = {0x89, 'B', 'W', 'K', 0x0D, 0x0A, 0x1A, 0x0A};
        for (uint8_t b : U32(1))
            file.push_back(b);
        for (uint8_t b :
             U32(static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())))))
            file.push_back(b);
        for (uint8_t b : U32(static_cast<uint32_t>(body.size())))
            file.push_back(b);
        for (int i = 0; i < 4; ++i)
            file.push_back(0);
        file.insert(file.end(), body.begin(), body.end());
        return file;
    }
};

TEST(WorkFileTest, AVersion1FileComesBackWithItsToolsByName) {
    Version1 v1;
    for (size_t i = 0; i < v1.colors.size(); ++i)
        v1.colors[i] = {i / 19.0f, 0.5f, 0.25f, 1};
    // Eleven lists, one for each place in the old tool list. Only places 0 and 3 hold values, so a
    // shift between tools and their settings would show.
    v1.toolValues.assign(11, {});
    v1.toolValues[0] = {5};
    v1.toolValues[3] = {2};
    v1.frames = {Frame({16, 16}, 1, false, {0}), Frame({7, 3}, 3, true, {0, 4})};
    v1.frames[1]->layers[4]->visible = false;
    // Decoded before the frames get their expected duration of 250. The version 1 writer does not
    // store a frame's own time, so that value must come from the timing field.
    Result<RestoredWork> back = DecodeWork(v1.Encode());
    // Every frame shows for the file's one time per frame.
    for (const ImagePtr& f : v1.frames)
        f->duration = 250;
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(back->version, 1u);
    const WorkSettings& s = back->settings;
    EXPECT_EQ(s.currentImage, 1);
    EXPECT_EQ(s.currentLayer, 0);
    EXPECT_EQ(s.currentTool, "paste");
    EXPECT_EQ(s.prevTool, "copy");
    EXPECT_EQ(s.currentCol, 4);
    EXPECT_EQ(s.timing, 250);
    EXPECT_FALSE(s.grid);
    EXPECT_TRUE(s.onion);
    ASSERT_EQ(s.colors.size(), 20u);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(s.colors[i], v1.colors[i]) << i;
    ASSERT_EQ(s.tools.size(), 11u);
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(s.tools[i].id, kVersion1Tools[i]);
        EXPECT_EQ(s.tools[i].values, v1.toolValues[i]) << i;
    }
    EXPECT_EQ(s.layers, WorkSettings::DefaultLayers()) << "one kind of layer: Layer 1 ...";
    ExpectSameFrames(back->frames, v1.frames);

    // Broken the version 1 way: its own limits hold.
    Version1 bad = v1;
    bad.currentTool = 11;
    EXPECT_FALSE(DecodeWork(bad.Encode())) << "a tool past its tools";
    bad = v1;
    // Four values are within the current limit of eight, so the reader has to apply a smaller
    // limit to version 1.
    bad.toolValues[2] = {1, 2, 3, 4};
    EXPECT_FALSE(DecodeWork(bad.Encode())) << "four settings";
    bad = v1;
    bad.currentCol = 20;
    EXPECT_FALSE(DecodeWork(bad.Encode())) << "swatch 20";
}

// ---- Version 2 ---------------------------------------------------------------------------------

// Version 2's layout, written here by hand: the settings up to the ten layers, then the copy
// buffer and frame records whose last two bytes are reserved.
Bytes Version2File(const WorkSettings& s, const std::vector<ImagePtr>& frames) {
    // Takes no copy buffer, and leaves out the name, tags and frame times of the settings and
    // frames it is given. A caller that compares the result must clear or set those itself.
    Bytes body;
    auto u8 = [&](uint32_t v) { body.push_back(static_cast<uint8_t>(v)); };
    auto u16 = [&](uint32_t v) { u8(v & 0xff), u8(v >> 8); };
    auto u32 = [&](uint32_t v) {
        for (uint8_t b : U32(v))
            body.push_back(b);
    };
    auto f32 = [&](float v) {
        for (uint8_t b : F32(v))
            body.push_back(b);
    };
    auto text = [&](const std::string& t) {
        u8(static_cast<uint32_t>(t.size()));
        body.insert(body.end(), t.begin(), t.end());
    };
    for (int32_t v : {static_cast<int32_t>(frames.size()), s.currentImage, s.currentLayer,
                      s.currentCol, s.timing})
        u32(static_cast<uint32_t>(v));
    u8(s.grid), u8(s.onion), u16(0);
    u32(static_cast<uint32_t>(s.colors.size()));
    for (const Rgba& c : s.colors)
        f32(c.r), f32(c.g), f32(c.b), f32(c.a);
    text(s.currentTool), text(s.prevTool);
    u32(static_cast<uint32_t>(s.tools.size()));
    for (const ToolValues& t : s.tools) {
        text(t.id);
        u32(static_cast<uint32_t>(t.values.size()));
        for (float v : t.values)
            f32(v);
    }
    for (const LayerInfo& l : s.layers) {
        // Bit 0 is visible and bit 1 is locked, so the byte runs from 0 to 3: a locked layer that
        // is hidden gives 2.
        u8((l.visible ? 1 : 0) | (l.locked ? 2 : 0)), u8(static_cast<uint32_t>(l.opacity)), u16(0);
        text(l.name);
    }
    u32(0), u32(0);  // nothing copied
    for (const ImagePtr& f : frames) {
        u32(static_cast<uint32_t>(f->size.x)), u32(static_cast<uint32_t>(f->size.y));
        u8(f->blank), u8(0);
        uint32_t present = 0, hidden = 0;
        for (int k = 0; k < StoredImage::kLayerSlots; ++k)
            if (f->layers[k]) {
                present |= 1u << k;
                if (!f->layers[k]->visible) hidden |= 1u << k;
            }
        // The last of these three words is reserved and zero here. Version 3 keeps the frame's
        // duration in the same place, so the record stays 16 bytes long.
        u16(present), u16(hidden), u16(0);
        for (const auto& layer : f->layers) {
            if (!layer) continue;
            PackedPixels packed = PackPixels(*layer->tex);
            u32(static_cast<uint32_t>(packed->size()));
            body.insert(body.end(), packed->begin(), packed->end());
        }
    }
    Bytes file = {0x89, 'B', 'W', 'K', 0x0D, 0x0A, 0x1A, 0x0A};
    for (uint32_t v :
         {2u, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))),
          static_cast<uint32_t>(body.size()), 0u})
        for (uint8_t b : U32(v))
            file.push_back(b);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(WorkFileTest, AVersion2FileComesBackWithEveryFrameAtItsTime) {
    WorkSettings s = Settings();
    // Cleared because version 2 has no place for them. The decoder must then give the defaults, an
    // empty name, no tags and -1, for the settings to compare equal.
    s.name.clear();
    s.tags.clear();
    s.currentTag = -1;
    s.timing = 320;
    Sample sample;
    Result<RestoredWork> back = DecodeWork(Version2File(s, sample.frames));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(back->version, 2u);
    EXPECT_EQ(back->settings, s) << "no name, no tags";
    for (const ImagePtr& f : sample.frames)
        f->duration = 320;
    ExpectSameFrames(back->frames, sample.frames);

    // Its reserved word is still reserved: a version 2 file with a time in it is not sound.
    Bytes file = Version2File(s, {sample.frames[1]});
    // With one frame in the file, the current frame 2 would itself be a reason to refuse it, and
    // the reserved word would not be tested.
    s.currentImage = 0;
    file = Version2File(s, {sample.frames[1]});
    // Counted back from the end, where the frame's single layer lies. One pixel packs to a count
    // byte and four colour bytes, so the layer takes 4 + 5 = 9 bytes and the reserved word starts
    // 11 bytes before the end.
    const size_t reserved =
        file.size() - (4 + PackPixels(*sample.frames[1]->layers[0]->tex)->size()) - 2;
    file[reserved] = 100;
    // The change is made without renewing the checksum, so checking it is switched off. Otherwise
    // the file would be refused before its reserved word was read.
    EXPECT_FALSE(DecodeWork(file, {.verifyChecksum = false}));
}

TEST(WorkFileTest, NoneOfTheseIsAWorkFile) {
    std::mt19937 rng(3);
    Bytes noise(5000);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(rng());
    // The PNG signature differs from the work file's only in its three letters, so a comparison of
    // the first byte or of the line ending bytes alone would not tell them apart.
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
    for (const Bytes& b : {Bytes{}, Bytes(1, 0x89), Bytes(24, 0), noise, png})
        EXPECT_FALSE(DecodeWork(b)) << b.size();
}

// A file that asks for more pixels than the budget is refused before the pictures past the
// budget are made, and the writer refuses to write one.
TEST(WorkFileTest, ThePixelBudgetHoldsOnBothSides) {
    WorkSettings s = Settings();
    s.currentImage = 0;
    auto full = std::make_shared<StoredImage>();
    full->InitializeBlank({256, 256});
    // The budget of 2^25 pixels holds 512 layers of 256 by 256, which is 65,536 pixels each.
    std::vector<ImagePtr> frames(kMaxPixels / (256 * 256), full);
    PackedWork work = PackWork(s, {full}, nullptr);
    // The one packed frame is repeated, and the copies share its pixels through the pointer. The
    // work reaches the full budget without packing 512 pictures or holding their raw bytes.
    work.frames.assign(frames.size(), work.frames[0]);
    Result<Bytes> file = EncodeWork(work);
    ASSERT_TRUE(file) << "exactly the budget is allowed";
    EXPECT_LT(file->size(), 200000u) << "blank frames are a run each";

    // A budget of ten pictures against the 512 in the file. The message is checked so that a
    // refusal for another reason does not pass.
    Result<RestoredWork> small = DecodeWork(*file, {.maxPixels = 10 * 256 * 256});
    ASSERT_FALSE(small);
    EXPECT_NE(small.error().message.find("too many pixels"), std::string::npos);

    // One copied pixel brings the sum to 33,554,433. The copy buffer counts towards the same
    // budget as the layers, and the frames alone were accepted just above.
    work.copySize = {1, 1};
    work.copy = PackPixels(full->layers[0]->tex->bytes().data(), 1);
    Result<Bytes> over = EncodeWork(work);
    ASSERT_FALSE(over) << "one pixel over the budget";
    EXPECT_NE(over.error().message.find("pixels"), std::string::npos) << over.error().message;
}

// The writer refuses what the reader would refuse, so a written file is always read back.
TEST(WorkFileTest, TheWriterRefusesWhatTheReaderRefuses) {
    Sample sample;
    auto refuse = [&](const char* what, std::function<void(PackedWork&)> change) {
        // Packed anew for each case, so a change does not carry over into the next one. The
        // changes are made after packing, which leaves EncodeWork as the place that has to refuse
        // them.
        PackedWork w = PackWork(sample.settings, sample.frames, sample.copy.get());
        change(w);
        Result<Bytes> file = EncodeWork(w);
        EXPECT_FALSE(file) << what;
    };
    // Frames count from 0, so with four of them 4 is the first number past the end. The layer,
    // swatch and current tag cases use the same edge: 10, 24 and 3.
    refuse("current frame", [](PackedWork& w) { w.settings.currentImage = 4; });
    refuse("tool", [](PackedWork& w) { w.settings.currentTool = "Pencil"; });
    refuse("layer", [](PackedWork& w) { w.settings.currentLayer = 10; });
    refuse("swatch", [](PackedWork& w) { w.settings.currentCol = 24; });
    refuse("timing", [](PackedWork& w) { w.settings.timing = 0; });
    refuse("colour", [](PackedWork& w) { w.settings.colors[3].g = 2; });
    refuse("palette", [](PackedWork& w) { w.settings.colors.resize(257); });
    refuse("setting", [](PackedWork& w) { w.settings.tools[2].values = {std::nanf("")}; });
    refuse("settings", [](PackedWork& w) { w.settings.tools[2].values.resize(9); });
    refuse("tool id", [](PackedWork& w) { w.settings.tools[2].id = ""; });
    refuse("opacity", [](PackedWork& w) { w.settings.layers[1].opacity = 101; });
    refuse("layer name", [](PackedWork& w) { w.settings.layers[1].name.resize(97, 'y'); });
    refuse("work name", [](PackedWork& w) { w.settings.name.resize(97, 'y'); });
    refuse("tag name", [](PackedWork& w) { w.settings.tags[0].name.resize(97, 'y'); });
    // The second tag covers only frame 3, so an end of 4 is past the last frame. In the next case
    // the first tag still ends at 2, and a start of 3 puts it out of order although both frames
    // exist.
    refuse("tag frames", [](PackedWork& w) { w.settings.tags[1].to = 4; });
    refuse("tag order", [](PackedWork& w) { w.settings.tags[0].from = 3; });
    refuse("current tag", [](PackedWork& w) { w.settings.currentTag = 3; });
    refuse("too many tags", [](PackedWork& w) { w.settings.tags.resize(257); });
    refuse("direction", [](PackedWork& w) {
        // The cast makes a value that is none of the three directions, the same 3 that the reader
        // is tested with.
        w.settings.tags[0].direction = static_cast<FrameTag::Direction>(3);
    });
    refuse("no time", [](PackedWork& w) { w.frames[1].duration = 0; });
    refuse("too long a time", [](PackedWork& w) { w.frames[1].duration = 10000; });
    refuse("size", [](PackedWork& w) { w.frames[0].size = {300, 16}; });
    // Slot 0 must hold a layer in each frame. Clearing it leaves the first frame with no layer at
    // all, since that was its only one.
    refuse("first layer", [](PackedWork& w) { w.frames[0].layers[0].reset(); });
    refuse("no frames", [](PackedWork& w) { w.frames.clear(); });
}

}  // namespace
}  // namespace bw
