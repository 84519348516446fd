#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/pixel_delta.h"
#include "platform/types.h"

namespace bw {

// A rectangle of pixels held as bytes, bottom row first as the frames keep them: a picture of
// RGBA8 pixels (4 bytes a pixel) or a mask (1 byte a pixel, non-zero where it holds). The
// selection and the canvas operations move pixels through the same few transforms.
struct PixelBlock {
    static constexpr int32_t kPicture = 4;
    static constexpr int32_t kMask = 1;

    Int2 size;
    int32_t depth = kPicture;
    std::vector<uint8_t> bytes;

    PixelBlock() = default;
    // All zero: transparent, or nothing in the mask.
    PixelBlock(Int2 size, int32_t depth);
    // Taken over; bytes short of the size are zero, bytes past it are dropped.
    PixelBlock(Int2 size, int32_t depth, std::vector<uint8_t> bytes);

    bool empty() const { return size.x <= 0 || size.y <= 0; }
    size_t pixelCount() const {
        return empty() ? 0 : static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
    }
    bool Contains(Int2 p) const {
        return static_cast<uint32_t>(p.x) < static_cast<uint32_t>(size.x) &&
               static_cast<uint32_t>(p.y) < static_cast<uint32_t>(size.y);
    }
    size_t Offset(Int2 p) const {
        return (static_cast<size_t>(p.y) * static_cast<size_t>(size.x) + static_cast<size_t>(p.x)) *
               static_cast<size_t>(depth);
    }
    // For masks: whether the pixel is in; false outside the block.
    bool Has(Int2 p) const { return Contains(p) && bytes[Offset(p)] != 0; }

    friend bool operator==(const PixelBlock&, const PixelBlock&) = default;
};

// Pixels to transform where they are, in a block or in a layer's texture, without a copy.
struct BlockView {
    Int2 size;
    int32_t depth = PixelBlock::kPicture;
    const uint8_t* data = nullptr;

    BlockView(const PixelBlock& b) : size(b.size), depth(b.depth), data(b.bytes.data()) {}
    BlockView(Int2 size_, int32_t depth_, const uint8_t* data_)
        : size(size_), depth(depth_), data(data_) {}
    size_t rowBytes() const {
        return static_cast<size_t>(size.x > 0 ? size.x : 0) * static_cast<size_t>(depth);
    }
};

// Mirrored left to right, and top to bottom.
PixelBlock FlippedX(BlockView block);
PixelBlock FlippedY(BlockView block);
// Turned a quarter clockwise: width and height swap, the top row becomes the right column.
PixelBlock RotatedClockwise(BlockView block);
// Stretched to `size` by nearest neighbour: each new pixel takes the old pixel under its centre,
// rows counted from the top, as the picture reads.
PixelBlock ScaledNearest(BlockView block, Int2 size);
// A block of `size` in which `block`'s pixel (x, y) lands at (x + offset.x, y + offset.y); what
// falls outside is dropped, what nothing covers is zero. Resizing and cropping both are this.
PixelBlock Placed(BlockView block, Int2 size, Int2 offset);
// The rectangle `rect` of the block (clipped to it).
PixelBlock Cut(BlockView block, PixelRect rect);

// Where a picture of `from` lands in one of `to` when the canvas is resized about `anchor`: 0 to
// 8 in reading order from the top left (4 the centre). The offset of its bottom-left pixel; an
// odd difference leaves the extra pixel on the right and at the bottom, as the margins are
// measured from the top left and rounded down.
Int2 AnchorOffset(Int2 from, Int2 to, int32_t anchor);

// Masks.
// The smallest rectangle holding every pixel the mask has; empty when it has none.
PixelRect MaskBounds(const PixelBlock& mask);
// The smallest rectangle holding every pixel of a picture whose alpha is not zero.
PixelRect OpaqueBounds(BlockView picture);
// The pixels of a picture that are not (0, 0, 0, 0), which a paste puts down.
PixelBlock OpaqueMask(const PixelBlock& picture);
bool MaskIsEmpty(const PixelBlock& mask);
// The smallest rectangle holding both.
PixelRect Union(PixelRect a, PixelRect b);
PixelRect Intersection(PixelRect a, PixelRect b);

}  // namespace bw
