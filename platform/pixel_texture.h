#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/pixel_mask.h"
#include "platform/types.h"

namespace bw {

// A width × height picture with four 8-bit channels, rows from the bottom up (index y·w + x).
// A written colour is clamped to 0…1 and stored as the nearest multiple of 1/255 (an exact half
// goes to the even byte). Writes become visible to the renderer only at Apply(). Always drawn
// with point filtering.
//
// One copy of the pixels is kept: what was shown before a write is saved, a small block at a
// time, only for the blocks written since the last Apply, and dropped at Apply.
class PixelTexture {
public:
    PixelTexture(int32_t width, int32_t height);
    // A picture made straight from its bytes (RGBA8, bottom row first), taken over without a
    // copy and shown at once, as if written and applied: nothing of an earlier picture is kept.
    // Bytes short of width × height × 4 are transparent; bytes past it are dropped.
    PixelTexture(int32_t width, int32_t height, std::vector<uint8_t> bytes);
    PixelTexture(const PixelTexture&) = delete;
    PixelTexture& operator=(const PixelTexture&) = delete;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    Int2 size() const { return {width_, height_}; }

    // One unsigned comparison per axis: cheap enough for every pixel loop.
    bool Contains(int32_t x, int32_t y) const {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(width_) &&
               static_cast<uint32_t>(y) < static_cast<uint32_t>(height_);
    }
    // Outside the picture, reads give transparent and writes are ignored.
    Rgba GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, const Rgba& color);
    std::vector<Rgba> GetPixels() const;
    // Writes min(count, width·height) entries; a shorter array leaves the rest as it was.
    void SetPixels(const std::vector<Rgba>& pixels);

    // Writes one pixel value over columns [x0, x1) of row y, clipped to the picture: its four
    // bytes in memory order (R, G, B, A), as loaded from bytes() with memcpy. For fills that
    // work on the stored bytes rather than on colours.
    void FillSpan(int32_t y, int32_t x0, int32_t x1, uint32_t pixel);
    // Writes whole rows [firstRow, firstRow + rows) from RGBA8 bytes, bottom row first; only
    // those rows are copied at the next Apply.
    void SetRows(int32_t firstRow, int32_t rows, const uint8_t* rgba);

    // Gives each pixel set in `mask` (a mask of this picture's size; another leaves the picture
    // alone) the value f(old) returns for its old value, whole pixels as FillSpan takes them, in
    // index order, and applies at once. Nothing shows between these writes and the apply, so
    // nothing of what was shown is kept for them: an edit of the whole picture costs about one
    // pass over it.
    template <typename F>
    void MapMaskedAndApply(const PixelMask& mask, F&& f);
    // The same with one value for every pixel of the mask.
    void FillMaskedAndApply(const PixelMask& mask, uint32_t pixel);

    // Raw RGBA8 access, bottom row first, for snapshots, coding and the renderer.
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    void SetBytes(const std::vector<uint8_t>& bytes);
    // After this, every Apply copies the whole picture: writes through the pointer are not seen
    // until then. Such a texture keeps a second copy, of what is shown, for the rest of its life.
    uint8_t* mutableBytes();

    // Publishes the written pixels to the screen. Only the parts written since the last Apply
    // are copied, so a small edit of a large picture applies cheaply.
    void Apply();
    // What is shown: the stored bytes, unless writes are waiting for an Apply.
    const std::vector<uint8_t>& appliedBytes() const;
    // Grows at every Apply, so a renderer knows when to upload again.
    uint64_t appliedVersion() const { return appliedVersion_; }
    // The rows [first, last) that the applies after `version` changed: all of them when that
    // is further back than the texture remembers, none when nothing changed.
    struct RowRange {
        int32_t first = 0, last = 0;
    };
    RowRange RowsChangedSince(uint64_t version) const;
    // The texels [x0, x1) × [y0, y1) that the applies after `version` changed, the same way:
    // the rows of RowsChangedSince and the columns the writes reached.
    struct Area {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    Area AreaChangedSince(uint64_t version) const;
    // Publishes what is written and takes no more writes: a picture loaded only to be shown.
    void Freeze();
    bool frozen() const { return frozen_; }

    // Unique for the life of the program; renderers key their caches on it.
    uint64_t id() const { return id_; }
    // Bytes held: the pixels, and whatever is kept of what is shown while writes wait.
    size_t memoryBytes() const;

    static uint8_t ToByte(float channel);
    static float ToFloat(uint8_t byte) { return static_cast<float>(byte) / 255.0f; }

private:
    static constexpr size_t kChunkBytes = 64;
    bool Written(size_t chunk) const { return (written_[chunk / 64] >> (chunk % 64)) & 1; }
    // Called before the bytes of a chunk change: keeps what is shown of it until Apply.
    void WillWrite(size_t byteIndex) {
        size_t chunk = byteIndex / kChunkBytes;
        if (Written(chunk)) return;
        written_[chunk / 64] |= uint64_t{1} << (chunk % 64);
        if (!rawAccess_ && !allWritten_) SaveChunk(chunk);
        appliedCacheValid_ = false;
    }
    void SaveChunk(size_t chunk);
    // The columns [x0, x1) are written; Apply reports them with the rows.
    void NoteColumns(int32_t x0, int32_t x1) {
        columnsFrom_ = std::min(columnsFrom_, x0);
        columnsTo_ = std::max(columnsTo_, x1);
    }
    // The columns the pixel indices [first, last] reach: theirs in one row, all across rows.
    void NotePixels(size_t first, size_t last);

    int32_t width_;
    int32_t height_;
    std::vector<uint8_t> bytes_;
    // One bit per kChunkBytes of bytes_ written since the last Apply.
    std::vector<uint64_t> written_;
    // What those chunks showed, in the order they were first written.
    struct SavedChunk {
        size_t chunk;
        uint8_t bytes[kChunkBytes];
    };
    std::vector<SavedChunk> saved_;
    // After a whole-picture write: all of what was shown.
    std::vector<uint8_t> savedWhole_;
    // Raw access: what is shown, kept whole.
    std::vector<uint8_t> applied_;
    // The shown picture put together while writes wait, for a reader that asks for it.
    mutable std::vector<uint8_t> appliedCache_;
    mutable bool appliedCacheValid_ = false;
    bool allWritten_ = false;  // what is shown is kept whole in savedWhole_
    bool rawAccess_ = false;
    bool frozen_ = false;
    uint64_t appliedVersion_ = 0;
    // The rows each of the latest applies changed, newest last.
    static constexpr size_t kRowHistory = 16;
    struct AppliedRows {
        uint64_t version;
        RowRange rows;
        int32_t x0 = 0, x1 = 0;  // the columns
    };
    std::vector<AppliedRows> rowHistory_;
    // The columns written since the last Apply (none while x0 >= x1).
    int32_t columnsFrom_ = std::numeric_limits<int32_t>::max();
    int32_t columnsTo_ = 0;
    uint64_t id_;
};

template <typename F>
void PixelTexture::MapMaskedAndApply(const PixelMask& mask, F&& f) {
    static_assert(kChunkBytes == 16 * 4, "a word of the mask covers four blocks");
    if (frozen_ || mask.size() != size()) return;
    const std::vector<uint64_t>& words = mask.words();
    uint8_t* bytes = bytes_.data();
    auto map = [&](size_t i) {
        uint32_t v;
        std::memcpy(&v, bytes + i * 4, 4);
        v = f(v);
        std::memcpy(bytes + i * 4, &v, 4);
    };
    for (size_t w = 0; w < words.size(); ++w) {
        uint64_t bits = words[w];
        if (!bits) continue;
        // 64 pixels are four blocks; each block written is marked, so that the apply publishes
        // it and reports its rows.
        for (size_t b = 0; b < 4; ++b)
            if ((bits >> (b * 16)) & 0xffff) {
                const size_t chunk = w * 4 + b;
                written_[chunk / 64] |= uint64_t{1} << (chunk % 64);
            }
        if (bits == ~uint64_t{0}) {
            for (size_t i = w * 64; i < w * 64 + 64; ++i)
                map(i);
            continue;
        }
        for (; bits; bits &= bits - 1)
            map(w * 64 + static_cast<size_t>(std::countr_zero(bits)));
    }
    appliedCacheValid_ = false;
    Apply();
}

using TexturePtr = std::shared_ptr<PixelTexture>;

inline TexturePtr MakeTexture(int32_t width, int32_t height) {
    return std::make_shared<PixelTexture>(width, height);
}
inline TexturePtr MakeTexture(int32_t width, int32_t height, std::vector<uint8_t> bytes) {
    return std::make_shared<PixelTexture>(width, height, std::move(bytes));
}

}  // namespace bw
