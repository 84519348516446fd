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

bool IsToolId(const std::string& id) {
    if (id.empty() || id.size() > kMaxToolIdBytes) return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

// The rules both sides keep, so that every file written is read back.
std::optional<std::string> CheckSettings(const WorkSettings& s, size_t frameCount) {
    if (frameCount < 1 || frameCount > kMaxFrames)
        return "it holds " + std::to_string(frameCount) + " frames";
    if (s.currentImage < 0 || static_cast<size_t>(s.currentImage) >= frameCount)
        return "its current frame " + std::to_string(s.currentImage) + " is not one of them";
    if (s.currentLayer < 0 || s.currentLayer >= StoredImage::kLayerSlots)
        return "its current layer is not a slot";
    if (s.colors.size() < kMinColors || s.colors.size() > kMaxColors)
        return "its palette has " + std::to_string(s.colors.size()) + " colours";
    if (s.currentCol < 0 || static_cast<size_t>(s.currentCol) >= s.colors.size())
        return "its selected swatch is off the palette";
    if (s.timing < 1 || s.timing > kMaxTiming) return "its time per frame is out of range";
    for (const Rgba& c : s.colors)
        if (!IsChannel(c.r) || !IsChannel(c.g) || !IsChannel(c.b) || !IsChannel(c.a))
            return "a palette colour is out of range";
    if (!IsToolId(s.currentTool) || !IsToolId(s.prevTool)) return "its tool is not named";
    if (s.tools.size() > kMaxTools)
        return "it has settings for " + std::to_string(s.tools.size()) + " tools";
    for (const ToolValues& t : s.tools) {
        if (!IsToolId(t.id)) return "a tool is not named";
        if (t.values.size() > kMaxSettings) return "a tool has too many settings";
        for (float v : t.values)
            if (!std::isfinite(v)) return "a tool setting is not a number";
    }
    for (const LayerInfo& l : s.layers) {
        if (l.name.size() > kMaxLayerNameBytes) return "a layer's name is too long";
        if (l.opacity < 0 || l.opacity > 100) return "a layer's opacity is out of range";
    }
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

std::array<LayerInfo, StoredImage::kLayerSlots> WorkSettings::DefaultLayers() {
    std::array<LayerInfo, StoredImage::kLayerSlots> layers;
    for (int32_t k = 0; k < StoredImage::kLayerSlots; ++k)
        layers[static_cast<size_t>(k)].name = Document::DefaultLayerName(k);
    return layers;
}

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
    size_t length = kHeaderBytes + 2048 + (work.copy ? 4 + work.copy->size() : 0) +
                    16 * work.settings.colors.size();
    for (const ToolValues& t : work.settings.tools)
        length += 8 + t.id.size() + 4 * t.values.size();
    for (const PackedFrame& f : work.frames) {
        length += 16;
        for (const auto& layer : f.layers)
            if (layer) length += 4 + layer->pixels->size();
    }
    return length;
}

void WriteText(Writer& w, const std::string& text) {
    w.U8(static_cast<uint32_t>(text.size()));
    for (char c : text)
        w.U8(static_cast<uint8_t>(c));
}

void WriteSettings(Writer& w, const WorkSettings& s, size_t frameCount) {
    w.U32(static_cast<uint32_t>(frameCount));
    w.U32(static_cast<uint32_t>(s.currentImage));
    w.U32(static_cast<uint32_t>(s.currentLayer));
    w.U32(static_cast<uint32_t>(s.currentCol));
    w.U32(static_cast<uint32_t>(s.timing));
    w.U8(s.grid ? 1 : 0);
    w.U8(s.onion ? 1 : 0);
    w.U16(0);
    w.U32(static_cast<uint32_t>(s.colors.size()));
    for (const Rgba& c : s.colors) {
        w.F32(c.r);
        w.F32(c.g);
        w.F32(c.b);
        w.F32(c.a);
    }
    WriteText(w, s.currentTool);
    WriteText(w, s.prevTool);
    w.U32(static_cast<uint32_t>(s.tools.size()));
    for (const ToolValues& t : s.tools) {
        WriteText(w, t.id);
        w.U32(static_cast<uint32_t>(t.values.size()));
        for (float v : t.values)
            w.F32(v);
    }
    for (const LayerInfo& l : s.layers) {
        w.U8((l.visible ? 1u : 0u) | (l.locked ? 2u : 0u));
        w.U8(static_cast<uint32_t>(l.opacity));
        w.U16(0);
        WriteText(w, l.name);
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

struct Body {
    const uint8_t* data;
    uint64_t size;
    uint32_t version;
};

// Checks the header; gives the body, or why the file is not a good one.
Result<Body> ReadHeader(const Bytes& file, const DecodeOptions& options) {
    if (file.empty()) return Damaged("it is empty");
    if (file.size() < kHeaderBytes || std::memcmp(file.data(), kSignature, 8) != 0)
        return Damaged("it does not start as a work file does");
    Reader head(file.data() + 8, kHeaderBytes - 8);
    const uint32_t version = head.U32();
    const uint32_t crc = head.U32();
    const uint64_t bodyLow = head.U32();
    const uint64_t body = bodyLow | uint64_t{head.U32()} << 32;
    if (version != 1 && version != kVersion)
        return Error{"the work file has version " + std::to_string(version) +
                     ", which this Brackwen does not read"};
    if (body != file.size() - kHeaderBytes)
        return Damaged(body > file.size() - kHeaderBytes ? "it is cut short"
                                                         : "it has bytes after its end");
    const uint8_t* data = file.data() + kHeaderBytes;
    if (options.verifyChecksum && Crc32(data, body) != crc)
        return Damaged("its checksum does not match");
    return Body{data, body, version};
}

std::string ReadText(Reader& r) {
    const uint32_t n = r.U8();
    const uint8_t* at = r.Take(n);
    return at ? std::string(reinterpret_cast<const char*>(at), n) : std::string();
}

// Version 1's settings: a palette of 20, the tools by their place in the old list.
Result<uint32_t> ReadSettings1(Reader& r, WorkSettings& s) {
    const uint32_t frameCount = r.U32();
    if (frameCount < 1 || frameCount > kMaxFrames)
        return Damaged("it claims " + std::to_string(frameCount) + " frames");
    s.currentImage = AsIndex(r.U32());
    const int32_t currentTool = AsIndex(r.U32());
    const int32_t prevTool = AsIndex(r.U32());
    s.currentCol = AsIndex(r.U32());
    s.timing = AsIndex(r.U32());
    const uint32_t grid = r.U8(), onion = r.U8();
    if (grid > 1 || onion > 1 || r.U16() != 0) return Damaged("a flag is neither on nor off");
    s.grid = grid == 1;
    s.onion = onion == 1;
    s.colors.assign(20, kTransparent);
    for (Rgba& c : s.colors) {
        c.r = r.F32();
        c.g = r.F32();
        c.b = r.F32();
        c.a = r.F32();
    }
    const uint32_t toolCount = r.U32();
    if (toolCount < 1 || toolCount > 32)
        return Damaged("it claims " + std::to_string(toolCount) + " tools");
    s.tools.clear();
    for (uint32_t i = 0; i < toolCount; ++i) {
        const uint32_t n = r.U32();
        if (n > 3) return Damaged("a tool claims " + std::to_string(n) + " settings");
        std::vector<float> values(n);
        for (float& v : values)
            v = r.F32();
        // Tools the old list did not have are nobody's now.
        if (i < std::size(kVersion1Tools))
            s.tools.push_back({kVersion1Tools[i], std::move(values)});
    }
    if (r.short_()) return Damaged("it is cut short");
    auto isTool = [&](int32_t t) { return t >= 0 && static_cast<uint32_t>(t) < toolCount; };
    if (!isTool(currentTool) || !isTool(prevTool)) return Damaged("its tool is not one of them");
    auto name = [](int32_t t) {
        return static_cast<size_t>(t) < std::size(kVersion1Tools) ? kVersion1Tools[t] : "pencil";
    };
    s.currentTool = name(currentTool);
    s.prevTool = name(prevTool);
    s.currentLayer = 0;
    s.layers = WorkSettings::DefaultLayers();
    if (auto why = CheckSettings(s, frameCount)) return Damaged(*why);
    return frameCount;
}

Result<uint32_t> ReadSettings2(Reader& r, WorkSettings& s) {
    const uint32_t frameCount = r.U32();
    if (frameCount < 1 || frameCount > kMaxFrames)
        return Damaged("it claims " + std::to_string(frameCount) + " frames");
    s.currentImage = AsIndex(r.U32());
    s.currentLayer = AsIndex(r.U32());
    s.currentCol = AsIndex(r.U32());
    s.timing = AsIndex(r.U32());
    const uint32_t grid = r.U8(), onion = r.U8();
    if (grid > 1 || onion > 1 || r.U16() != 0) return Damaged("a flag is neither on nor off");
    s.grid = grid == 1;
    s.onion = onion == 1;
    const uint32_t colorCount = r.U32();
    if (colorCount < kMinColors || colorCount > kMaxColors || !r.Has(size_t{colorCount} * 16))
        return Damaged("it claims " + std::to_string(colorCount) + " colours");
    s.colors.assign(colorCount, kTransparent);
    for (Rgba& c : s.colors) {
        c.r = r.F32();
        c.g = r.F32();
        c.b = r.F32();
        c.a = r.F32();
    }
    s.currentTool = ReadText(r);
    s.prevTool = ReadText(r);
    const uint32_t toolCount = r.U32();
    if (toolCount > kMaxTools) return Damaged("it claims " + std::to_string(toolCount) + " tools");
    s.tools.assign(toolCount, {});
    for (ToolValues& t : s.tools) {
        t.id = ReadText(r);
        const uint32_t n = r.U32();
        if (n > kMaxSettings) return Damaged("a tool claims " + std::to_string(n) + " settings");
        t.values.resize(n);
        for (float& v : t.values)
            v = r.F32();
    }
    for (LayerInfo& l : s.layers) {
        const uint32_t flags = r.U8();
        const uint32_t opacity = r.U8();
        if (flags > 3 || r.U16() != 0) return Damaged("a layer has a flag that cannot be");
        l.visible = flags & 1;
        l.locked = flags & 2;
        l.opacity = static_cast<int32_t>(opacity);
        l.name = ReadText(r);
    }
    if (r.short_()) return Damaged("it is cut short");
    if (auto why = CheckSettings(s, frameCount)) return Damaged(*why);
    return frameCount;
}

// Counts the pixels a block's packets give, without unpacking them; false when the packets are
// not sound or do not give exactly `pixelCount`.
bool BlockGives(const uint8_t* data, size_t size, size_t pixelCount) {
    size_t at = 0, done = 0;
    while (at < size) {
        uint32_t v = 0;
        int shift = 0;
        for (;;) {
            if (at >= size || shift > 28) return false;
            uint8_t b = data[at++];
            if (shift == 28 && b > 0x0f) return false;
            v |= uint32_t{b & 0x7fu} << shift;
            if (!(b & 0x80)) break;
            shift += 7;
        }
        const size_t count = (v >> 1) + size_t{1};
        if (count > pixelCount - done) return false;
        const size_t bytes = v & 1 ? 4 : count * 4;
        if (size - at < bytes) return false;
        at += bytes;
        done += count;
    }
    return done == pixelCount;
}

// Where one picture's packed pixels lie in the file.
struct BlockSpan {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

struct FrameSpans {
    Int2 size;
    bool blank = false;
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

    Result<FrameSpans> Frame(uint32_t i) {
        const std::string name = "frame " + std::to_string(i + 1);
        FrameSpans f;
        const uint32_t w = r.U32(), h = r.U32();
        if (r.short_()) return Damaged("it is cut short");
        if (!IsSide(w) || !IsSide(h)) return Damaged(name + " is " + SizeText(w, h) + " pixels");
        const uint32_t blank = r.U8(), reserved = r.U8();
        f.present = r.U16();
        f.hidden = r.U16();
        const uint32_t reserved2 = r.U16();
        if (blank > 1 || reserved != 0 || reserved2 != 0)
            return Damaged(name + " has a flag that is neither on nor off");
        if (!(f.present & 1) || (f.present & ~uint32_t{kAllSlots}) || (f.hidden & ~f.present))
            return Damaged(name + " has layer slots that cannot be");
        f.size = {static_cast<int32_t>(w), static_cast<int32_t>(h)};
        f.blank = blank == 1;
        for (int k = 0; k < StoredImage::kLayerSlots; ++k) {
            if (!(f.present & (1u << k))) continue;
            if (!Budget(f.size)) return Damaged("it holds too many pixels");
            Result<BlockSpan> block = Block(f.size, "a layer of " + name);
            if (!block) return block.error();
            f.blocks[static_cast<size_t>(k)] = *block;
        }
        return f;
    }
};

// The second pass: a texture for each picture, straight from its packed bytes.
TexturePtr MakePicture(Int2 size, const BlockSpan& block, Bytes& scratch, RestoredWork& work) {
    const size_t count = static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
    scratch.resize(count * 4);
    UnpackPixels(block.data, block.size, scratch.data(), count);
    TexturePtr t = MakeTexture(size.x, size.y);
    t->SetBytes(scratch);
    t->Apply();
    work.packed.push_back({t->id(), t->appliedVersion(),
                           std::make_shared<const Bytes>(block.data, block.data + block.size)});
    return t;
}

Result<RestoredWork> Decode(const Bytes& file, const DecodeOptions& options) {
    auto body = ReadHeader(file, options);
    if (!body) return body.error();
    Reader r(body->data, body->size);
    RestoredWork work;
    work.version = body->version;
    Result<uint32_t> frameCount =
        body->version == 1 ? ReadSettings1(r, work.settings) : ReadSettings2(r, work.settings);
    if (!frameCount) return frameCount.error();

    PictureCheck check{r, options.maxPixels};
    auto copy = check.Copy();
    if (!copy) return copy.error();
    // A file cannot hold more frames than records fit in what is left of it.
    if (r.left() / kSmallestFrame < *frameCount) return Damaged("it is cut short");
    std::vector<FrameSpans> frames;
    frames.reserve(*frameCount);
    for (uint32_t i = 0; i < *frameCount; ++i) {
        Result<FrameSpans> f = check.Frame(i);
        if (!f) return f.error();
        frames.push_back(*f);
    }
    if (r.short_()) return Damaged("it is cut short");
    if (r.left() != 0) return Damaged("it has bytes after its last frame");

    Bytes scratch;
    if (*copy) work.copy = MakePicture((*copy)->first, (*copy)->second, scratch, work);
    work.frames.reserve(frames.size());
    for (const FrameSpans& f : frames) {
        auto frame = std::make_shared<StoredImage>();
        frame->size = f.size;
        frame->blank = f.blank;
        for (int k = 0; k < StoredImage::kLayerSlots; ++k) {
            if (!(f.present & (1u << k))) continue;
            auto layer = std::make_shared<ImageLayer>(f.size);
            layer->tex = MakePicture(f.size, f.blocks[static_cast<size_t>(k)], scratch, work);
            layer->visible = !(f.hidden & (1u << k));
            frame->layers[static_cast<size_t>(k)] = std::move(layer);
        }
        work.frames.push_back(std::move(frame));
    }
    return work;
}

}  // namespace

bool LooksWhole(const Bytes& file) {
    return ReadHeader(file, {}).ok();
}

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
