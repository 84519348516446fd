#pragma once

// The pieces the work file and its journal are both made of: little-endian values, the settings
// block, frame records and packed pixel blocks, checked before anything is made from them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "storage/float_bits.h"
#include "storage/work_file.h"

namespace bw::work_codec {

inline constexpr uint16_t kAllSlots = (1u << StoredImage::kLayerSlots) - 1;

uint32_t Crc32(const uint8_t* data, size_t size);

inline constexpr uint8_t kWorkSignature[8] = {0x89, 'B', 'W', 'K', 0x0D, 0x0A, 0x1A, 0x0A};

class Writer {
public:
    explicit Writer(Bytes& out) : out_(out) {}
    void U8(uint32_t v) { out_.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) {
        U8(v & 0xff);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            U8((v >> (8 * i)) & 0xff);
    }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    void F32(float v) { U32(FloatBits(v)); }
    void Block(const Bytes& b) {
        U32(static_cast<uint32_t>(b.size()));
        out_.insert(out_.end(), b.begin(), b.end());
    }

private:
    Bytes& out_;
};

void PutVarint(Bytes& out, uint32_t v);

// Reads little-endian values; past the end it reads zeros and remembers that it ran out.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool Has(size_t n) const { return static_cast<size_t>(end_ - p_) >= n; }
    size_t left() const { return static_cast<size_t>(end_ - p_); }
    bool short_() const { return short_read_; }

    uint32_t U8() {
        if (!Has(1)) return Short();
        return *p_++;
    }
    uint32_t U16() {
        if (!Has(2)) return Short();
        uint32_t v = p_[0] | (uint32_t{p_[1]} << 8);
        p_ += 2;
        return v;
    }
    uint32_t U32() {
        if (!Has(4)) return Short();
        uint32_t v =
            p_[0] | (uint32_t{p_[1]} << 8) | (uint32_t{p_[2]} << 16) | (uint32_t{p_[3]} << 24);
        p_ += 4;
        return v;
    }
    float F32() { return BitsFloat(U32()); }
    // A block's bytes, or null when the block runs past the end.
    const uint8_t* Take(size_t n) {
        if (!Has(n)) {
            Short();
            return nullptr;
        }
        const uint8_t* at = p_;
        p_ += n;
        return at;
    }

private:
    uint32_t Short() {
        short_read_ = true;
        p_ = end_;
        return 0;
    }
    const uint8_t* p_;
    const uint8_t* end_;
    bool short_read_ = false;
};

// A count or index as the editor holds it; anything above 2^31 - 1 becomes -1, which no check
// accepts.
int32_t AsIndex(uint32_t v);
bool IsSide(int64_t v);
std::string SizeText(int64_t w, int64_t h);
Error Damaged(const std::string& why);
// The rules both sides keep, so that every file written is read back.
std::optional<std::string> CheckSettings(const WorkSettings& s, size_t frameCount);

void WriteText(Writer& w, const std::string& text);
// The settings block of the version written, the frame count first.
void WriteSettings(Writer& w, const WorkSettings& s, size_t frameCount);
// A frame record's first 16 bytes, given the slots that hold a layer.
void WriteFrameHeader(Writer& w, const PackedFrame& f, uint32_t present);
// A frame record with its pixel blocks.
void WriteFrame(Writer& w, const PackedFrame& f);

std::string ReadText(Reader& r);
// The settings block of each version, the frame count it begins with included; gives that
// count.
Result<uint32_t> ReadSettings1(Reader& r, WorkSettings& s);
Result<uint32_t> ReadSettings2(Reader& r, WorkSettings& s);
Result<uint32_t> ReadSettings3(Reader& r, WorkSettings& s);
Result<uint32_t> ReadSettings(Reader& r, WorkSettings& s, uint32_t version);

// Walks a block's packets, handing each to `packet` as (first pixel, pixel count, whether it is a
// run, its bytes: one pixel for a run, count pixels for a literal stretch); false when the packets
// are not sound or do not give exactly `pixelCount`, and then only sound packets were handed.
template <typename Packet>
bool WalkPackets(const uint8_t* data, size_t size, size_t pixelCount, Packet&& packet) {
    size_t at = 0, done = 0;
    while (at < size) {
        uint32_t v = 0;
        int shift = 0;
        for (;;) {
            if (at >= size || shift > 28) return false;
            uint8_t b = data[at++];
            if (shift == 28 && b > 0x0f) return false;  // beyond 32 bits
            v |= uint32_t{b & 0x7fu} << shift;
            if (!(b & 0x80)) break;
            shift += 7;
        }
        const size_t count = (v >> 1) + size_t{1};
        if (count > pixelCount - done) return false;
        const bool run = v & 1;
        const size_t bytes = run ? 4 : count * 4;
        if ((size - at) < bytes) return false;
        packet(done, count, run, data + at);
        at += bytes;
        done += count;
    }
    return done == pixelCount;
}

// Counts the pixels a block's packets give, without unpacking them; false when the packets are
// not sound or do not give exactly `pixelCount`.
bool BlockGives(const uint8_t* data, size_t size, size_t pixelCount);

// Where one picture's packed pixels lie in the file.
struct BlockSpan {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

struct FrameSpans {
    Int2 size;
    bool blank = false;
    int32_t duration = 100;
    uint32_t present = 0;
    uint32_t hidden = 0;
    std::array<BlockSpan, StoredImage::kLayerSlots> blocks{};
};

// The smallest frame record: its 16 bytes, one block's length and one packet of a run.
constexpr size_t kSmallestFrame = 16 + 4 + 1 + 4;

// The first pass over the pictures: every size, count and block is checked, and the pixels are
// counted against the budget, before any memory is taken for them.
struct PictureCheck {
    Reader& r;
    uint64_t maxPixels;
    // The file's version, and its one time per frame, which frames of versions 1 and 2 take.
    uint32_t version = work_file::kVersion;
    int32_t timing = 100;
    uint64_t pixels = 0;

    bool Budget(Int2 size) {
        const uint64_t count = static_cast<uint64_t>(size.x) * static_cast<uint64_t>(size.y);
        if (pixels + count > maxPixels) return false;
        pixels += count;
        return true;
    }

    Result<BlockSpan> Block(Int2 size, const std::string& what) {
        const uint32_t length = r.U32();
        const uint8_t* packed = r.Take(length);
        if (!packed) return Damaged("it is cut short");
        const size_t count = static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
        if (!BlockGives(packed, length, count))
            return Damaged("the pixels of " + what + " do not fit its size");
        return BlockSpan{packed, length};
    }

    Result<std::optional<std::pair<Int2, BlockSpan>>> Copy() {
        const uint32_t copyW = r.U32(), copyH = r.U32();
        if (r.short_()) return Damaged("it is cut short");
        if (copyW == 0 && copyH == 0) return std::optional<std::pair<Int2, BlockSpan>>{};
        if (!IsSide(copyW) || !IsSide(copyH))
            return Damaged("its copy buffer is " + SizeText(copyW, copyH));
        const Int2 size{static_cast<int32_t>(copyW), static_cast<int32_t>(copyH)};
        if (!Budget(size)) return Damaged("it holds too many pixels");
        Result<BlockSpan> block = Block(size, "the copy buffer");
        if (!block) return block.error();
        return std::optional<std::pair<Int2, BlockSpan>>{std::pair{size, *block}};
    }

    // A frame record's first 16 bytes: its size, flags and slots.
    Result<FrameSpans> FrameHeader(const std::string& name) {
        FrameSpans f;
        const uint32_t w = r.U32(), h = r.U32();
        if (r.short_()) return Damaged("it is cut short");
        if (!IsSide(w) || !IsSide(h)) return Damaged(name + " is " + SizeText(w, h) + " pixels");
        const uint32_t blank = r.U8(), reserved = r.U8();
        f.present = r.U16();
        f.hidden = r.U16();
        // The frame's own time since version 3; before it, two bytes of nothing.
        const uint32_t duration = r.U16();
        if (blank > 1 || reserved != 0 || (version < 3 && duration != 0))
            return Damaged(name + " has a flag that is neither on nor off");
        if (version >= 3 &&
            (duration < 1 || duration > static_cast<uint32_t>(work_file::kMaxTiming)))
            return Damaged(name + " shows for " + std::to_string(duration) + " ms");
        f.duration = version >= 3 ? static_cast<int32_t>(duration) : timing;
        if (!(f.present & 1) || (f.present & ~uint32_t{kAllSlots}) || (f.hidden & ~f.present))
            return Damaged(name + " has layer slots that cannot be");
        f.size = {static_cast<int32_t>(w), static_cast<int32_t>(h)};
        f.blank = blank == 1;
        return f;
    }

    Result<FrameSpans> Frame(uint32_t i) {
        const std::string name = "frame " + std::to_string(i + 1);
        Result<FrameSpans> f = FrameHeader(name);
        if (!f) return f.error();
        for (int k = 0; k < StoredImage::kLayerSlots; ++k) {
            if (!(f->present & (1u << k))) continue;
            if (!Budget(f->size)) return Damaged("it holds too many pixels");
            Result<BlockSpan> block = Block(f->size, "a layer of " + name);
            if (!block) return block.error();
            f->blocks[static_cast<size_t>(k)] = *block;
        }
        return f;
    }
};

// A work as it lies in the bytes of a file (and of a journal after it): every size, count and
// block checked, no picture made yet. The spans point into those bytes.
struct WorkSpans {
    uint32_t version = 0;
    WorkSettings settings;
    std::optional<std::pair<Int2, BlockSpan>> copy;
    std::vector<FrameSpans> frames;
};

struct WorkBody {
    const uint8_t* data;
    uint64_t size;
    uint32_t version;
};
// Checks a work file's header; gives its body, or why the file is not a good one.
Result<WorkBody> ReadWorkHeader(const Bytes& file, const DecodeOptions& options);

// The body of a work file of a version, checked whole.
Result<WorkSpans> ParseBody(const uint8_t* data, size_t size, uint32_t version, uint64_t maxPixels);
// The second pass: a texture for each picture, straight from its packed bytes; with
// `firstFrameOnly` the other frames and the copy buffer are not made.
RestoredWork MakeWork(const WorkSpans& spans, bool firstFrameOnly = false);

}  // namespace bw::work_codec
