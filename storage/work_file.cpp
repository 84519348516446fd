#include "storage/work_file.h"
#include "storage/float_bits.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace bw {
namespace {

using namespace work_file;

constexpr uint8_t kSignature[8] = {0x89, 'B', 'W', 'K', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint16_t kAllSlots = (1u << StoredImage::kLayerSlots) - 1;

uint32_t Crc32(const uint8_t* data, size_t size) {
    return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), data, size));
}

uint32_t LoadPixel(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// ---- Writing -----------------------------------------------------------------------------------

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

void PutVarint(Bytes& out, uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

// ---- Reading -----------------------------------------------------------------------------------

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
int32_t AsIndex(uint32_t v) {
    return v > 0x7fffffffu ? -1 : static_cast<int32_t>(v);
}

bool IsChannel(float v) {
    return v >= 0.0f && v <= 1.0f;  // NaN fails both
}

// The rules both sides keep, so that every file written is read back.
std::optional<std::string> CheckSettings(const WorkSettings& s, size_t frameCount) {
    if (frameCount < 1 || frameCount > kMaxFrames)
        return "it holds " + std::to_string(frameCount) + " frames";
    if (s.currentImage < 0 || static_cast<size_t>(s.currentImage) >= frameCount)
        return "its current frame " + std::to_string(s.currentImage) + " is not one of them";
    if (s.toolValues.empty() || s.toolValues.size() > kMaxTools)
        return "it has settings for " + std::to_string(s.toolValues.size()) + " tools";
    auto isTool = [&](int32_t t) { return t >= 0 && static_cast<size_t>(t) < s.toolValues.size(); };
    if (!isTool(s.currentTool) || !isTool(s.prevTool)) return "its tool is not one of them";
    for (const std::vector<float>& values : s.toolValues) {
        if (values.size() > kMaxSettings) return "a tool has more than three settings";
        for (float v : values)
            if (!std::isfinite(v)) return "a tool setting is not a number";
    }
    if (s.currentCol < 0 || s.currentCol >= kSwatches)
        return "its selected swatch is off the palette";
    if (s.timing < 1 || s.timing > kMaxTiming) return "its time per frame is out of range";
    for (const Rgba& c : s.colors)
        if (!IsChannel(c.r) || !IsChannel(c.g) || !IsChannel(c.b) || !IsChannel(c.a))
            return "a palette colour is out of range";
    return std::nullopt;
}

bool IsSide(int64_t v) {
    return v >= 1 && v <= kMaxSide;
}

std::string SizeText(int64_t w, int64_t h) {
    return std::to_string(w) + " \u00d7 " + std::to_string(h);
}

Error Damaged(const std::string& why) {
    return Error{"the work file is damaged: " + why};
}

}  // namespace

// ---- Pixels ------------------------------------------------------------------------------------

PackedPixels PackPixels(const uint8_t* rgba, size_t n) {
    auto out = std::make_shared<Bytes>();
    out->reserve(n / 8 + 16);
    // Counts are kept below 2^31 so that (count - 1) << 1 | kind fits the 32-bit varint.
    constexpr size_t kMaxCount = size_t{1} << 31;
    size_t i = 0;
    while (i < n) {
        uint32_t v = LoadPixel(rgba + i * 4);
        size_t j = i + 1;
        while (j < n && j - i < kMaxCount && LoadPixel(rgba + j * 4) == v)
            ++j;
        if (j - i >= 2) {
            PutVarint(*out, static_cast<uint32_t>((j - i - 1) << 1 | 1));
            out->insert(out->end(), rgba + i * 4, rgba + i * 4 + 4);
            i = j;
            continue;
        }
        // A literal stretch ends where two equal pixels begin a run.
        j = i + 1;
        while (j < n && j - i < kMaxCount &&
               !(j + 1 < n && LoadPixel(rgba + j * 4) == LoadPixel(rgba + (j + 1) * 4)))
            ++j;
        PutVarint(*out, static_cast<uint32_t>((j - i - 1) << 1));
        out->insert(out->end(), rgba + i * 4, rgba + j * 4);
        i = j;
    }
    out->shrink_to_fit();
    return out;
}

PackedPixels PackPixels(const PixelTexture& texture) {
    const std::vector<uint8_t>& bytes = texture.appliedBytes();
    return PackPixels(bytes.data(), bytes.size() / 4);
}

bool UnpackPixels(const uint8_t* data, size_t size, uint8_t* out, size_t pixelCount) {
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
        size_t count = (v >> 1) + size_t{1};
        if (count > pixelCount - done) return false;
        if (v & 1) {
            if (size - at < 4) return false;
            uint8_t* to = out + done * 4;
            for (size_t k = 0; k < count; ++k)
                std::memcpy(to + k * 4, data + at, 4);
            at += 4;
        } else {
            if ((size - at) / 4 < count) return false;
            std::memcpy(out + done * 4, data + at, count * 4);
            at += count * 4;
        }
        done += count;
    }
    return done == pixelCount;
}

// ---- The file ----------------------------------------------------------------------------------

namespace {

// Why the work cannot be written as it is, if it cannot.
std::optional<std::string> WhyNotEncodable(const PackedWork& work) {
    if (auto why = CheckSettings(work.settings, work.frames.size())) return why;
    uint64_t pixels = 0;
    if (work.copy) {
        if (!IsSide(work.copySize.x) || !IsSide(work.copySize.y))
            return "the copy buffer is " + SizeText(work.copySize.x, work.copySize.y);
        pixels += static_cast<uint64_t>(work.copySize.x) * work.copySize.y;
    }
    for (const PackedFrame& f : work.frames) {
        if (!IsSide(f.size.x) || !IsSide(f.size.y))
            return "a frame is " + SizeText(f.size.x, f.size.y);
        if (!f.layers[0] || !f.layers[0]->pixels) return "a frame has no first layer";
        for (const auto& layer : f.layers) {
            if (!layer) continue;
            if (!layer->pixels) return "a layer has no pixels";
            pixels += static_cast<uint64_t>(f.size.x) * f.size.y;
        }
    }
    if (pixels > kMaxPixels) return "it is larger than " + std::to_string(kMaxPixels) + " pixels";
    return std::nullopt;
}

// Sized once: a work of 64 large frames is megabytes, and growing would copy it again.
size_t EncodedLength(const PackedWork& work) {
    size_t length = kHeaderBytes + 1024 + (work.copy ? 4 + work.copy->size() : 0);
    for (const std::vector<float>& values : work.settings.toolValues)
        length += 4 + 4 * values.size();
    for (const PackedFrame& f : work.frames) {
        length += 16;
        for (const auto& layer : f.layers)
            if (layer) length += 4 + layer->pixels->size();
    }
    return length;
}

void WriteSettings(Writer& w, const WorkSettings& s, size_t frameCount) {
    w.U32(static_cast<uint32_t>(frameCount));
    w.U32(static_cast<uint32_t>(s.currentImage));
    w.U32(static_cast<uint32_t>(s.currentTool));
    w.U32(static_cast<uint32_t>(s.prevTool));
    w.U32(static_cast<uint32_t>(s.currentCol));
    w.U32(static_cast<uint32_t>(s.timing));
    w.U8(s.grid ? 1 : 0);
    w.U8(s.onion ? 1 : 0);
    w.U16(0);
    for (const Rgba& c : s.colors) {
        w.F32(c.r);
        w.F32(c.g);
        w.F32(c.b);
        w.F32(c.a);
    }
    w.U32(static_cast<uint32_t>(s.toolValues.size()));
    for (const std::vector<float>& values : s.toolValues) {
        w.U32(static_cast<uint32_t>(values.size()));
        for (float v : values)
            w.F32(v);
    }
}

void WriteFrame(Writer& w, const PackedFrame& f) {
    w.U32(static_cast<uint32_t>(f.size.x));
    w.U32(static_cast<uint32_t>(f.size.y));
    w.U8(f.blank ? 1 : 0);
    w.U8(0);
    uint32_t present = 0, hidden = 0;
    for (int k = 0; k < StoredImage::kLayerSlots; ++k) {
        if (!f.layers[k]) continue;
        present |= 1u << k;
        if (!f.layers[k]->visible) hidden |= 1u << k;
    }
    w.U16(present);
    w.U16(hidden);
    w.U16(0);
    for (const auto& layer : f.layers)
        if (layer) w.Block(*layer->pixels);
}

}  // namespace

Result<Bytes> EncodeWork(const PackedWork& work) {
    if (auto why = WhyNotEncodable(work)) return Error{"cannot keep the work: " + *why};
    Bytes out;
    out.reserve(EncodedLength(work));
    out.resize(kHeaderBytes, 0);
    Writer w(out);
    WriteSettings(w, work.settings, work.frames.size());
    const bool hasCopy = work.copy != nullptr;
    w.U32(hasCopy ? static_cast<uint32_t>(work.copySize.x) : 0);
    w.U32(hasCopy ? static_cast<uint32_t>(work.copySize.y) : 0);
    if (hasCopy) w.Block(*work.copy);
    for (const PackedFrame& f : work.frames)
        WriteFrame(w, f);
    if (out.size() > kMaxFileBytes)
        return Error{"cannot keep the work: the file would be too long"};

    const uint64_t body = out.size() - kHeaderBytes;
    Bytes header;
    Writer h(header);
    for (uint8_t b : kSignature)
        h.U8(b);
    h.U32(kVersion);
    h.U32(Crc32(out.data() + kHeaderBytes, body));
    h.U64(body);
    std::memcpy(out.data(), header.data(), kHeaderBytes);
    return out;
}

namespace {

// Checks the header; gives the body and its length, or why the file is not a good one.
Result<std::pair<const uint8_t*, uint64_t>> ReadHeader(const Bytes& file,
                                                       const DecodeOptions& options) {
    if (file.empty()) return Damaged("it is empty");
    if (file.size() < kHeaderBytes || std::memcmp(file.data(), kSignature, 8) != 0)
        return Damaged("it does not start as a work file does");
    Reader head(file.data() + 8, kHeaderBytes - 8);
    const uint32_t version = head.U32();
    const uint32_t crc = head.U32();
    const uint64_t bodyLow = head.U32();
    const uint64_t body = bodyLow | uint64_t{head.U32()} << 32;
    if (version != kVersion)
        return Error{"the work file has version " + std::to_string(version) +
                     ", which this Brackwen does not read"};
    if (body != file.size() - kHeaderBytes)
        return Damaged(body > file.size() - kHeaderBytes ? "it is cut short"
                                                         : "it has bytes after its end");
    const uint8_t* data = file.data() + kHeaderBytes;
    if (options.verifyChecksum && Crc32(data, body) != crc)
        return Damaged("its checksum does not match");
    return std::pair{data, body};
}

// The settings block, after the frame count it begins with; gives that count.
Result<uint32_t> ReadSettings(Reader& r, WorkSettings& s) {
    const uint32_t frameCount = r.U32();
    if (frameCount < 1 || frameCount > kMaxFrames)
        return Damaged("it claims " + std::to_string(frameCount) + " frames");
    s.currentImage = AsIndex(r.U32());
    s.currentTool = AsIndex(r.U32());
    s.prevTool = AsIndex(r.U32());
    s.currentCol = AsIndex(r.U32());
    s.timing = AsIndex(r.U32());
    const uint32_t grid = r.U8(), onion = r.U8();
    if (grid > 1 || onion > 1 || r.U16() != 0) return Damaged("a flag is neither on nor off");
    s.grid = grid == 1;
    s.onion = onion == 1;
    for (Rgba& c : s.colors) {
        c.r = r.F32();
        c.g = r.F32();
        c.b = r.F32();
        c.a = r.F32();
    }
    const uint32_t toolCount = r.U32();
    if (toolCount > kMaxTools) return Damaged("it claims " + std::to_string(toolCount) + " tools");
    s.toolValues.resize(toolCount);
    for (std::vector<float>& values : s.toolValues) {
        const uint32_t n = r.U32();
        if (n > kMaxSettings) return Damaged("a tool claims " + std::to_string(n) + " settings");
        values.resize(n);
        for (float& v : values)
            v = r.F32();
    }
    if (r.short_()) return Damaged("it is cut short");
    if (auto why = CheckSettings(s, frameCount)) return Damaged(*why);
    return frameCount;
}

// The pictures of one file being read: every one is counted against the budget before its
// memory is taken.
struct PictureReader {
    Reader& r;
    RestoredWork& work;
    uint64_t maxPixels;
    uint64_t pixels = 0;
    Bytes scratch;

    bool Budget(Int2 size) {
        const uint64_t count = static_cast<uint64_t>(size.x) * static_cast<uint64_t>(size.y);
        if (pixels + count > maxPixels) return false;
        pixels += count;
        return true;
    }

    // Unpacks the next block into the texture, which has the block's size.
    Status Fill(PixelTexture& t, const std::string& what) {
        const uint32_t length = r.U32();
        const uint8_t* packed = r.Take(length);
        if (!packed) return Damaged("it is cut short");
        const size_t count = static_cast<size_t>(t.width()) * static_cast<size_t>(t.height());
        scratch.resize(count * 4);
        if (!UnpackPixels(packed, length, scratch.data(), count))
            return Damaged("the pixels of " + what + " do not fit its size");
        t.SetBytes(scratch);
        t.Apply();
        work.packed.push_back(
            {t.id(), t.appliedVersion(), std::make_shared<const Bytes>(packed, packed + length)});
        return {};
    }

    Status ReadCopy() {
        const uint32_t copyW = r.U32(), copyH = r.U32();
        if (copyW == 0 && copyH == 0) return {};
        if (!IsSide(copyW) || !IsSide(copyH))
            return Damaged("its copy buffer is " + SizeText(copyW, copyH));
        const Int2 size{static_cast<int32_t>(copyW), static_cast<int32_t>(copyH)};
        if (!Budget(size)) return Damaged("it holds too many pixels");
        work.copy = MakeTexture(size.x, size.y);
        return Fill(*work.copy, "the copy buffer");
    }

    Status ReadFrame(uint32_t i) {
        const std::string name = "frame " + std::to_string(i + 1);
        const uint32_t w = r.U32(), h = r.U32();
        if (r.short_()) return Damaged("it is cut short");
        if (!IsSide(w) || !IsSide(h)) return Damaged(name + " is " + SizeText(w, h) + " pixels");
        const uint32_t blank = r.U8(), reserved = r.U8();
        const uint32_t present = r.U16(), hidden = r.U16(), reserved2 = r.U16();
        if (blank > 1 || reserved != 0 || reserved2 != 0)
            return Damaged(name + " has a flag that is neither on nor off");
        if (!(present & 1) || (present & ~uint32_t{kAllSlots}) || (hidden & ~present))
            return Damaged(name + " has layer slots that cannot be");
        auto frame = std::make_shared<StoredImage>();
        frame->size = {static_cast<int32_t>(w), static_cast<int32_t>(h)};
        frame->blank = blank == 1;
        for (int k = 0; k < StoredImage::kLayerSlots; ++k) {
            if (!(present & (1u << k))) continue;
            if (!Budget(frame->size)) return Damaged("it holds too many pixels");
            auto layer = std::make_unique<ImageLayer>(frame->size);
            if (Status filled = Fill(*layer->tex, "a layer of " + name); !filled)
                return filled.error();
            layer->visible = !(hidden & (1u << k));
            frame->layers[k] = std::move(layer);
        }
        work.frames.push_back(std::move(frame));
        return {};
    }
};

Result<RestoredWork> Decode(const Bytes& file, const DecodeOptions& options) {
    auto body = ReadHeader(file, options);
    if (!body) return body.error();
    Reader r(body->first, body->second);
    RestoredWork work;
    Result<uint32_t> frameCount = ReadSettings(r, work.settings);
    if (!frameCount) return frameCount.error();
    PictureReader pictures{r, work, options.maxPixels, 0, {}};
    if (Status copied = pictures.ReadCopy(); !copied) return copied.error();
    work.frames.reserve(*frameCount);
    for (uint32_t i = 0; i < *frameCount; ++i)
        if (Status read = pictures.ReadFrame(i); !read) return read.error();
    if (r.short_()) return Damaged("it is cut short");
    if (r.left() != 0) return Damaged("it has bytes after its last frame");
    return work;
}

}  // namespace

Result<RestoredWork> DecodeWork(const Bytes& file, DecodeOptions options) {
    try {
        return Decode(file, options);
    } catch (const std::bad_alloc&) {
        return Error{"cannot read the work file: not enough memory"};
    } catch (const std::length_error&) {
        return Error{"cannot read the work file: not enough memory"};
    }
}

PackedWork PackWork(const WorkSettings& settings, const std::vector<ImagePtr>& frames,
                    const PixelTexture* copy) {
    PackedWork work;
    work.settings = settings;
    for (const ImagePtr& image : frames) {
        PackedFrame f;
        f.size = image->size;
        f.blank = image->blank;
        for (int k = 0; k < StoredImage::kLayerSlots; ++k)
            if (const ImageLayer* layer = image->layers[k].get())
                f.layers[k] = PackedLayer{layer->visible, PackPixels(*layer->tex)};
        work.frames.push_back(std::move(f));
    }
    if (copy) {
        work.copySize = copy->size();
        work.copy = PackPixels(*copy);
    }
    return work;
}

}  // namespace bw
