#include "platform/pixel_texture.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstring>

#include "platform/numeric.h"

namespace bw {
namespace {
std::atomic<uint64_t> nextTextureId{1};

size_t ByteCount(int32_t width, int32_t height) {
    return static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4;
}

// RoundHalfToEven(channel * 255) for a channel already clamped to 0..1. The product is never
// negative, so truncation is the floor; this keeps the library floor, a call on plain x86-64,
// out of the whole-texture writes.
inline uint8_t ClampedToByte(float clamped) {
    float v = clamped * 255.0f;
    int whole = static_cast<int>(v);
    float frac = v - static_cast<float>(whole);
    if (frac == 0.5f) return static_cast<uint8_t>(whole % 2 == 0 ? whole : whole + 1);
    float sum = v + 0.5f;
    return static_cast<uint8_t>(static_cast<int>(sum));
}

// Gives a vector's memory back. (`v = {}` would assign an empty list and keep the capacity.)
template <typename V>
void Release(V& v) {
    V().swap(v);
}

inline float Clamp01(float channel) {
    // NaN fails both comparisons and lands on 0.
    return channel >= 1.0f ? 1.0f : (channel > 0.0f ? channel : 0.0f);
}
}  // namespace

PixelTexture::PixelTexture(int32_t width, int32_t height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bytes_(ByteCount(width, height), 0),
      written_((bytes_.size() / kChunkBytes + 64) / 64, 0),
      id_(nextTextureId++) {}

PixelTexture::PixelTexture(int32_t width, int32_t height, std::vector<uint8_t> bytes)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bytes_(std::move(bytes)),
      id_(nextTextureId++) {
    bytes_.resize(ByteCount(width, height), 0);
    bytes_.shrink_to_fit();
    written_.assign((bytes_.size() / kChunkBytes + 64) / 64, 0);
    appliedVersion_ = 1;
    rowHistory_.push_back({appliedVersion_, {0, height_}, 0, width_});
}

uint8_t PixelTexture::ToByte(float channel) {
    return ClampedToByte(Clamp01(channel));
}

Rgba PixelTexture::GetPixel(int32_t x, int32_t y) const {
    if (!Contains(x, y)) return Rgba{0, 0, 0, 0};
    const uint8_t* p = &bytes_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), ToFloat(p[3])};
}

void PixelTexture::SetPixel(int32_t x, int32_t y, const Rgba& color) {
    // A write outside the picture would land in another allocation; drop it in every build.
    if (!Contains(x, y)) return;
    assert(!frozen_);
    size_t at = (static_cast<size_t>(y) * width_ + x) * 4;
    WillWrite(at);
    NoteColumns(x, x + 1);
    uint8_t* p = &bytes_[at];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

void PixelTexture::FillSpan(int32_t y, int32_t x0, int32_t x1, uint32_t pixel) {
    assert(!frozen_);
    if (y < 0 || y >= height_) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    if (x1 <= x0) return;
    size_t from = (static_cast<size_t>(y) * width_ + x0) * 4;
    size_t to = (static_cast<size_t>(y) * width_ + x1) * 4;
    // Each block the span touches keeps what it showed before its first write.
    for (size_t chunk = from / kChunkBytes; chunk * kChunkBytes < to; ++chunk)
        WillWrite(std::max(from, chunk * kChunkBytes));
    NoteColumns(x0, x1);
    uint8_t* p = bytes_.data() + from;
    for (size_t at = from; at < to; at += 4, p += 4)
        std::memcpy(p, &pixel, 4);
}

void PixelTexture::SetRows(int32_t firstRow, int32_t rows, const uint8_t* rgba) {
    assert(!frozen_);
    if (firstRow < 0 || rows <= 0 || firstRow + rows > height_) return;
    const size_t from = static_cast<size_t>(firstRow) * static_cast<size_t>(width_) * 4;
    const size_t to = from + static_cast<size_t>(rows) * static_cast<size_t>(width_) * 4;
    for (size_t chunk = from / kChunkBytes; chunk * kChunkBytes < to; ++chunk)
        WillWrite(std::max(from, chunk * kChunkBytes));
    std::memcpy(bytes_.data() + from, rgba, to - from);
}

std::vector<Rgba> PixelTexture::GetPixels() const {
    // The same quotients as ToFloat, looked up rather than divided for every channel.
    static const auto kFloats = [] {
        std::array<float, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<size_t>(b)] = ToFloat(static_cast<uint8_t>(b));
        return t;
    }();
    std::vector<Rgba> out(static_cast<size_t>(width_) * height_);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = &bytes_[i * 4];
        out[i] = {kFloats[p[0]], kFloats[p[1]], kFloats[p[2]], kFloats[p[3]]};
    }
    return out;
}

void PixelTexture::SetPixels(const std::vector<Rgba>& pixels) {
    assert(!frozen_);
    size_t count = std::min(pixels.size(), static_cast<size_t>(width_) * height_);
    // Whole-texture writes are mostly runs of one colour (a preview's backdrop), so a colour
    // equal to the one before reuses its bytes; and they mostly restore what is stored, so only
    // pixels that change count as written.
    // Two colours remembered: areas often alternate between a fill and its border.
    Rgba seen[2];
    uint8_t seenBytes[2][4] = {};
    bool have[2] = {false, false};
    int next = 0;
    for (size_t i = 0; i < count; ++i) {
        const Rgba& c = pixels[i];
        const uint8_t* bytes;
        if (have[0] && std::memcmp(&c, &seen[0], sizeof(Rgba)) == 0) {
            bytes = seenBytes[0];
        } else if (have[1] && std::memcmp(&c, &seen[1], sizeof(Rgba)) == 0) {
            bytes = seenBytes[1];
        } else {
            uint8_t* b = seenBytes[next];
            b[0] = ToByte(c.r);
            b[1] = ToByte(c.g);
            b[2] = ToByte(c.b);
            b[3] = ToByte(c.a);
            seen[next] = c;
            have[next] = true;
            bytes = b;
            next ^= 1;
        }
        uint8_t* p = &bytes_[i * 4];
        if (std::memcmp(p, bytes, 4) != 0) {
            WillWrite(i * 4);
            NotePixels(i, i);
            std::memcpy(p, bytes, 4);
        }
    }
}

void PixelTexture::FillMaskedAndApply(const PixelMask& mask, uint32_t pixel) {
    if (frozen_ || mask.size() != size()) return;
    const std::vector<uint64_t>& words = mask.words();
    uint8_t* bytes = bytes_.data();
    for (size_t w = 0; w < words.size(); ++w) {
        uint64_t bits = words[w];
        if (!bits) continue;
        for (size_t b = 0; b < 4; ++b)
            if ((bits >> (b * 16)) & 0xffff) {
                const size_t chunk = w * 4 + b;
                written_[chunk / 64] |= uint64_t{1} << (chunk % 64);
            }
        if (bits == ~uint64_t{0}) {
            uint8_t* p = bytes + w * 64 * 4;
            for (size_t j = 0; j < 64; ++j)
                std::memcpy(p + j * 4, &pixel, 4);
            continue;
        }
        for (; bits; bits &= bits - 1)
            std::memcpy(bytes + (w * 64 + static_cast<size_t>(std::countr_zero(bits))) * 4, &pixel,
                        4);
    }
    appliedCacheValid_ = false;
    Apply();
}

void PixelTexture::SaveChunk(size_t chunk) {
    // A write over much of the picture: keep what is shown whole, in one copy, until Apply.
    if ((saved_.size() + 1) * kChunkBytes * 4 > bytes_.size() && bytes_.size() >= 4096) {
        savedWhole_ = bytes_;
        for (const SavedChunk& c : saved_) {
            size_t from = c.chunk * kChunkBytes;
            std::memcpy(savedWhole_.data() + from, c.bytes,
                        std::min(kChunkBytes, bytes_.size() - from));
        }
        saved_.clear();
        allWritten_ = true;
        return;
    }
    SavedChunk c;
    c.chunk = chunk;
    size_t from = chunk * kChunkBytes;
    std::memcpy(c.bytes, bytes_.data() + from, std::min(kChunkBytes, bytes_.size() - from));
    saved_.push_back(c);
}

const std::vector<uint8_t>& PixelTexture::appliedBytes() const {
    if (rawAccess_) return applied_;
    if (!allWritten_ && saved_.empty()) return bytes_;
    if (!appliedCacheValid_) {
        if (allWritten_) {
            appliedCache_ = savedWhole_;
        } else {
            appliedCache_ = bytes_;
            for (const SavedChunk& c : saved_) {
                size_t from = c.chunk * kChunkBytes;
                std::memcpy(appliedCache_.data() + from, c.bytes,
                            std::min(kChunkBytes, bytes_.size() - from));
            }
        }
        appliedCacheValid_ = true;
    }
    return appliedCache_;
}

uint8_t* PixelTexture::mutableBytes() {
    assert(!frozen_);
    if (!rawAccess_) {
        applied_ = appliedBytes();
        rawAccess_ = true;
        Release(saved_);
        Release(savedWhole_);
        Release(appliedCache_);
        appliedCacheValid_ = false;
    }
    return bytes_.data();
}

void PixelTexture::SetBytes(const std::vector<uint8_t>& bytes) {
    assert(!frozen_);
    // Mostly a snapshot that differs from what is stored in a few places (an undo): only the
    // blocks that change count as written.
    size_t count = std::min(bytes.size(), bytes_.size());
    for (size_t from = 0; from < count; from += kChunkBytes) {
        size_t n = std::min(kChunkBytes, count - from);
        if (std::memcmp(bytes_.data() + from, bytes.data() + from, n) == 0) continue;
        WillWrite(from);
        NotePixels(from / 4, (from + n - 1) / 4);
        std::memcpy(bytes_.data() + from, bytes.data() + from, n);
    }
}

size_t PixelTexture::memoryBytes() const {
    return bytes_.capacity() + written_.capacity() * sizeof(uint64_t) +
           saved_.capacity() * sizeof(SavedChunk) + savedWhole_.capacity() + applied_.capacity() +
           appliedCache_.capacity() + rowHistory_.capacity() * sizeof(AppliedRows);
}

void PixelTexture::NotePixels(size_t first, size_t last) {
    const size_t w = static_cast<size_t>(width_);
    if (w == 0) return;
    if (first / w != last / w)
        NoteColumns(0, width_);
    else
        NoteColumns(static_cast<int32_t>(first % w), static_cast<int32_t>(last % w) + 1);
}

PixelTexture::Area PixelTexture::AreaChangedSince(uint64_t version) const {
    RowRange rows = RowsChangedSince(version);
    if (rows.last <= rows.first) return {};
    if (rowHistory_.empty() || rowHistory_.front().version > version + 1)
        return {0, rows.first, width_, rows.last};
    int32_t x0 = width_, x1 = 0;
    for (const AppliedRows& a : rowHistory_) {
        if (a.version <= version || a.rows.last <= a.rows.first) continue;
        x0 = std::min(x0, a.x0);
        x1 = std::max(x1, a.x1);
    }
    if (x1 <= x0) return {};
    return {x0, rows.first, x1, rows.last};
}

PixelTexture::RowRange PixelTexture::RowsChangedSince(uint64_t version) const {
    if (version >= appliedVersion_) return {};
    if (rowHistory_.empty() || rowHistory_.front().version > version + 1) return {0, height_};
    RowRange r{height_, 0};
    for (const AppliedRows& a : rowHistory_) {
        if (a.version <= version || a.rows.last <= a.rows.first) continue;
        r.first = std::min(r.first, a.rows.first);
        r.last = std::max(r.last, a.rows.last);
    }
    if (r.last <= r.first) return {};
    return r;
}

void PixelTexture::Freeze() {
    Apply();
    // Nothing is written any more, so what is shown is the stored bytes: no second copy.
    rawAccess_ = false;
    Release(applied_);
    Release(savedWhole_);
    Release(appliedCache_);
    appliedCacheValid_ = false;
    frozen_ = true;
}

void PixelTexture::Apply() {
    if (frozen_) return;
    RowRange changed{height_, 0};
    size_t rowBytes = static_cast<size_t>(width_) * 4;
    if (rawAccess_) {
        std::copy(bytes_.begin(), bytes_.end(), applied_.begin());
        changed = {0, height_};
        NoteColumns(0, width_);
    } else if (rowBytes > 0) {
        // Rows grow with the block, so the first and the last block written give the range.
        size_t w = 0;
        while (w < written_.size() && written_[w] == 0)
            ++w;
        if (w < written_.size()) {
            size_t last = written_.size() - 1;
            while (written_[last] == 0)
                --last;
            const size_t first = w * 64 + static_cast<size_t>(std::countr_zero(written_[w]));
            const size_t final =
                last * 64 + 63 - static_cast<size_t>(std::countl_zero(written_[last]));
            const size_t from = first * kChunkBytes;
            const size_t to = std::min(final * kChunkBytes + kChunkBytes, bytes_.size());
            if (from < bytes_.size() && to > from) {
                changed.first = static_cast<int32_t>(from / rowBytes);
                changed.last = static_cast<int32_t>((to - 1) / rowBytes + 1);
            }
        }
    }
    std::fill(written_.begin(), written_.end(), 0);
    allWritten_ = false;
    // What was shown before is no longer needed.
    saved_.clear();
    // Keep room for the next edit's blocks, but only a small part of the picture's size.
    if (saved_.capacity() * sizeof(SavedChunk) > bytes_.size() / 16) Release(saved_);
    Release(savedWhole_);
    Release(appliedCache_);
    appliedCacheValid_ = false;
    ++appliedVersion_;
    if (changed.last <= changed.first) changed = {};
    // Rows written without a column noted (none should be) count all their columns.
    int32_t x0 = columnsFrom_, x1 = columnsTo_;
    if (changed.last > changed.first && x1 <= x0) x0 = 0, x1 = width_;
    columnsFrom_ = std::numeric_limits<int32_t>::max();
    columnsTo_ = 0;
    if (rowHistory_.size() == kRowHistory) rowHistory_.erase(rowHistory_.begin());
    rowHistory_.push_back({appliedVersion_, changed, x0, x1});
}

}  // namespace bw
