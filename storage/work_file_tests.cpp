#include "storage/work_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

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

constexpr size_t kBody = kHeaderBytes;

// ---- A work with something of every kind -------------------------------------------------------

ImagePtr Frame(Int2 size, uint32_t seed, bool blank, std::vector<int> slots) {
    auto f = std::make_shared<StoredImage>();
    f->size = size;
    f->blank = blank;
    std::mt19937 rng(seed);
    for (int k : slots) {
        auto layer = std::make_unique<ImageLayer>(size);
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

WorkSettings Settings(int tools = 11) {
    WorkSettings s;
    s.currentImage = 2;
    s.currentTool = 10;
    s.prevTool = 9;
    s.currentCol = 19;
    s.timing = 9999;
    s.grid = false;
    s.onion = true;
    for (int i = 0; i < kSwatches; ++i)
        s.colors[i] = {i / 19.0f, 0.54f, 1 - i / 20.0f, i % 2 ? 1.0f : 0.0f};
    s.toolValues.assign(tools, {});
    s.toolValues[0] = {3};
    if (tools > 1) s.toolValues[1] = {0.25f, 7, -2.5f};
    return s;
}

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
    Sample() { frames[2]->layers[3]->visible = false; }

    Bytes Encode() const {
        Result<Bytes> file = EncodeWork(PackWork(settings, frames, copy.get()));
        EXPECT_TRUE(file) << (file ? "" : file.error().message);
        return file ? *file : Bytes{};
    }
};

void ExpectSameFrames(const std::vector<ImagePtr>& got, const std::vector<ImagePtr>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(got[i]->size, want[i]->size);
        EXPECT_EQ(got[i]->blank, want[i]->blank);
        for (int k = 0; k < StoredImage::kLayerSlots; ++k) {
            ASSERT_EQ(got[i]->layers[k] != nullptr, want[i]->layers[k] != nullptr) << k;
            if (!want[i]->layers[k]) continue;
            const ImageLayer& g = *got[i]->layers[k];
            EXPECT_EQ(g.tex->bytes(), want[i]->layers[k]->tex->bytes()) << k;
            EXPECT_EQ(g.tex->appliedBytes(), g.tex->bytes()) << "applied, slot " << k;
            EXPECT_EQ(g.visible, want[i]->layers[k]->visible) << k;
            EXPECT_EQ(g.size, want[i]->size);
            EXPECT_TRUE(g.prevTex.empty());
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
    sample.settings = Settings(1);
    sample.settings.currentTool = sample.settings.prevTool = 0;
    sample.settings.toolValues[0] = {};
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
    auto u32 = [&](size_t at) {
        return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t{file[at + 3]} << 24;
    };
    EXPECT_EQ(u32(8), 1u) << "version";
    EXPECT_EQ(u32(12), static_cast<uint32_t>(
                           crc32(0, file.data() + kBody, static_cast<uInt>(file.size() - kBody))));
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
    EXPECT_EQ(*PackPixels(layer.data(), 65536), (Bytes{0xff, 0xff, 0x07, 9, 9, 9, 9}));
}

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
            uint32_t v = c.pixel(i);
            std::memcpy(&raw[i * 4], &v, 4);
        }
        PackedPixels packed = PackPixels(raw.data(), c.count);
        EXPECT_LE(packed->size(), raw.size() + 5) << c.name;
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
    const Bytes whole = {0x7f, 1, 2, 3, 4};
    EXPECT_TRUE(UnpackPixels(whole.data(), whole.size(), out, 64)) << "a run of exactly 64";
}

// ---- Damaged and hostile files -----------------------------------------------------------------

// Writes v at a body offset and puts a checksum over the result, as a hostile writer would.
Bytes Patch(Bytes file, size_t offset, std::vector<uint8_t> v) {
    std::copy(v.begin(), v.end(), file.begin() + static_cast<std::ptrdiff_t>(kBody + offset));
    uint32_t crc = static_cast<uint32_t>(
        crc32(0, file.data() + kBody, static_cast<uInt>(file.size() - kBody)));
    for (int i = 0; i < 4; ++i)
        file[12 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return file;
}

std::vector<uint8_t> U32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

std::vector<uint8_t> F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
}

TEST(WorkFileTest, EveryShorterFileIsRefused) {
    Sample sample;
    sample.frames.pop_back();  // small enough to cut at every length
    const Bytes file = sample.Encode();
    for (size_t n = 0; n < file.size(); ++n) {
        Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        Result<RestoredWork> r = DecodeWork(cut);
        ASSERT_FALSE(r) << n;
        EXPECT_FALSE(r.error().message.empty());
        // Without the header's length and checksum to catch it, the body's own checks do.
        if (n > kHeaderBytes) {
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
    ASSERT_TRUE(DecodeWork(Patch(file, 0, U32(4)))) << "the patching itself keeps a good file";
    // Offsets in the body: the fixed part, then the tools, the copy buffer and the frames.
    const size_t colors = 28, tools = 348;
    size_t copy = tools + 4;
    for (const auto& v : sample.settings.toolValues)
        copy += 4 + 4 * v.size();
    const size_t copyBlock = copy + 8;
    uint32_t copyLength;
    std::memcpy(&copyLength, &file[kBody + copyBlock], 4);
    const size_t first = copyBlock + 4 + copyLength;  // frame 1's record

    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"no frames", 0, U32(0)},
        {"too many frames", 0, U32(kMaxFrames + 1)},
        {"more frames than written", 0, U32(5)},
        {"fewer frames than written", 0, U32(3)},
        {"current frame past the end", 4, U32(4)},
        {"current frame above 2^31", 4, U32(0x80000001u)},
        {"tool past the tools", 8, U32(11)},
        {"previous tool past the tools", 12, U32(0xffffffffu)},
        {"swatch 20", 16, U32(20)},
        {"timing 0", 20, U32(0)},
        {"timing 10000", 20, U32(10000)},
        {"grid 2", 24, {2}},
        {"onion 255", 25, {255}},
        {"reserved flags", 26, {1, 0}},
        {"NaN colour", colors + 4, F32(std::numeric_limits<float>::quiet_NaN())},
        {"colour above 1", colors, F32(1.5f)},
        {"negative colour", colors + 76, F32(-0.25f)},
        {"no tools", tools, U32(0)},
        {"33 tools", tools, U32(33)},
        {"four settings", tools + 4, U32(4)},
        {"endless setting", tools + 8, F32(std::numeric_limits<float>::infinity())},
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
        {"frame reserved word", first + 14, {0, 1}},
        {"layer pixels too short", first + 16, U32(1)},
    };
    for (const Case& c : cases) {
        Result<RestoredWork> r = DecodeWork(Patch(file, c.offset, c.bytes));
        ASSERT_FALSE(r) << c.what;
        EXPECT_FALSE(r.error().message.empty()) << c.what;
    }

    Bytes longer = file;
    longer.push_back(0);
    EXPECT_FALSE(DecodeWork(longer)) << "a byte after the end";
    Bytes newer = file;
    newer[8] = 2;
    Result<RestoredWork> r = DecodeWork(newer);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("version 2"), std::string::npos) << r.error().message;
}

TEST(WorkFileTest, NoneOfTheseIsAWorkFile) {
    std::mt19937 rng(3);
    Bytes noise(5000);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(rng());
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
    std::vector<ImagePtr> frames(kMaxPixels / (256 * 256), full);
    PackedWork work = PackWork(s, {full}, nullptr);
    work.frames.assign(frames.size(), work.frames[0]);
    Result<Bytes> file = EncodeWork(work);
    ASSERT_TRUE(file) << "exactly the budget is allowed";
    EXPECT_LT(file->size(), 200000u) << "blank frames are a run each";

    Result<RestoredWork> small = DecodeWork(*file, {.maxPixels = 10 * 256 * 256});
    ASSERT_FALSE(small);
    EXPECT_NE(small.error().message.find("too many pixels"), std::string::npos);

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
        PackedWork w = PackWork(sample.settings, sample.frames, sample.copy.get());
        change(w);
        Result<Bytes> file = EncodeWork(w);
        EXPECT_FALSE(file) << what;
    };
    refuse("current frame", [](PackedWork& w) { w.settings.currentImage = 4; });
    refuse("tool", [](PackedWork& w) { w.settings.currentTool = 11; });
    refuse("swatch", [](PackedWork& w) { w.settings.currentCol = -1; });
    refuse("timing", [](PackedWork& w) { w.settings.timing = 0; });
    refuse("colour", [](PackedWork& w) { w.settings.colors[3].g = 2; });
    refuse("setting", [](PackedWork& w) { w.settings.toolValues[2] = {std::nanf("")}; });
    refuse("settings", [](PackedWork& w) { w.settings.toolValues[2] = {1, 2, 3, 4}; });
    refuse("size", [](PackedWork& w) { w.frames[0].size = {300, 16}; });
    refuse("first layer", [](PackedWork& w) { w.frames[0].layers[0].reset(); });
    refuse("no frames", [](PackedWork& w) { w.frames.clear(); });
}

}  // namespace
}  // namespace bw
