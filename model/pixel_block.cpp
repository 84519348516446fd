/*
 * Moves, mirrors, turns, scales and measures rectangles of pixels whose rows lie bottom first with
 * no padding. The transforms read through a BlockView, which borrows its bytes, and write into a
 * new zeroed PixelBlock, so the source stays as it was and uncovered pixels need no clearing.
 * Cropping is a clipped rectangle handed on to Placed. Bounds are half-open: x1 and y1 lie one
 * past the last pixel, and an empty rectangle stands for nothing found.
 */
#include "model/pixel_block.h"

#include <algorithm>
#include <cstring>

namespace bw {
namespace {

// A PixelBlock converts to a view by itself, so this serves sources and results alike.
size_t RowBytes(BlockView b) {
    return b.rowBytes();
}

// Copies one pixel of `depth` bytes; pictures move as whole 32-bit words.
inline void CopyPixel(uint8_t* to, const uint8_t* from, int32_t depth) {
    if (depth == PixelBlock::kPicture)
        std::memcpy(to, from, 4);
    else
        std::memcpy(to, from, static_cast<size_t>(depth));
}

// a·b ÷ c rounded down, for the non-negative numbers of a scale.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
    // The operands are 64-bit so that the product of two 32-bit sizes does not overflow before the
    // division.
    return a * b / c;
}

}  // namespace

// pixelCount() reads size, which is ready here because members are initialised in the order they
// are declared, size before bytes. A size with a zero or negative side gives no bytes.
PixelBlock::PixelBlock(Int2 size_, int32_t depth_)
    : size(size_), depth(depth_), bytes(pixelCount() * static_cast<size_t>(depth_), 0) {}

PixelBlock::PixelBlock(Int2 size_, int32_t depth_, std::vector<uint8_t> bytes_)
    : size(size_), depth(depth_), bytes(std::move(bytes_)) {
    bytes.resize(pixelCount() * static_cast<size_t>(depth), 0);
}

PixelBlock FlippedX(BlockView block) {
    PixelBlock out(block.size, block.depth);
    // The result has the same width and depth, so one row length serves both sides.
    const size_t row = RowBytes(block);
    const size_t d = static_cast<size_t>(block.depth);
    for (int32_t y = 0; y < block.size.y; ++y) {
        const uint8_t* from = block.data + static_cast<size_t>(y) * row;
        uint8_t* to = out.bytes.data() + static_cast<size_t>(y) * row;
        for (int32_t x = 0; x < block.size.x; ++x)
            CopyPixel(to + static_cast<size_t>(block.size.x - 1 - x) * d,
                      from + static_cast<size_t>(x) * d, block.depth);
    }
    return out;
}

PixelBlock FlippedY(BlockView block) {
    PixelBlock out(block.size, block.depth);
    const size_t row = RowBytes(block);
    for (int32_t y = 0; y < block.size.y; ++y)
        std::memcpy(out.bytes.data() + static_cast<size_t>(block.size.y - 1 - y) * row,
                    block.data + static_cast<size_t>(y) * row, row);
    return out;
}

PixelBlock RotatedClockwise(BlockView block) {
    const int32_t w = block.size.x, h = block.size.y;
    PixelBlock out({h, w}, block.depth);
    const size_t d = static_cast<size_t>(block.depth);
    // Old (x, y), bottom row first, goes to (y, w - 1 - x): the top row (y = h - 1) becomes the
    // right column. In square tiles, so that the writes down the new columns stay in the cache.
    constexpr int32_t kTile = 32;
    for (int32_t ty = 0; ty < h; ty += kTile)
        for (int32_t tx = 0; tx < w; tx += kTile)
            for (int32_t y = ty; y < std::min(ty + kTile, h); ++y) {
                const uint8_t* from = block.data + static_cast<size_t>(y) * RowBytes(block);
                for (int32_t x = tx; x < std::min(tx + kTile, w); ++x) {
                    // The new width is h, so a new row is h pixels long. In a 3 × 2 block the top
                    // left pixel (0, 1) goes to index (3 - 1 - 0) · 2 + 1 = 5, the last one, which
                    // is the top right of the 2 × 3 result.
                    const size_t to = (static_cast<size_t>(w - 1 - x) * static_cast<size_t>(h) +
                                       static_cast<size_t>(y)) *
                                      d;
                    CopyPixel(out.bytes.data() + to, from + static_cast<size_t>(x) * d,
                              block.depth);
                }
            }
    return out;
}

PixelBlock ScaledNearest(BlockView block, Int2 size) {
    PixelBlock out(size, block.depth);
    // Nothing to read or nothing to fill: the result stays zero, and the divisions below never see
    // a zero size.
    if (block.size.x <= 0 || block.size.y <= 0 || out.empty()) return out;
    const int64_t w = block.size.x, h = block.size.y, W = size.x, H = size.y;
    const size_t d = static_cast<size_t>(block.depth);
    // The source column is the same in every row, so it is worked out once.
    std::vector<int32_t> columns(static_cast<size_t>(W));
    // The centre (i + ½) · w / W in whole numbers. From 5 columns to 2 it gives 5 / 4 = 1 and 15 /
    // 4 = 3; as 2i + 1 is less than 2W, the result stays below w.
    for (int64_t i = 0; i < W; ++i)
        columns[static_cast<size_t>(i)] = static_cast<int32_t>(MulDiv(2 * i + 1, w, 2 * W));
    for (int64_t j = 0; j < H; ++j) {
        // Rows are taken from the top down, so that the picture scales as it reads.
        const int64_t top = H - 1 - j;
        // Counting from the top decides centres that fall between two rows: from 2 rows to 1,
        // fromTop is 1 · 2 / 2 = 1, the lower row, where counting from the bottom would pick the
        // upper one.
        const int64_t fromTop = MulDiv(2 * top + 1, h, 2 * H);
        const int64_t sj = h - 1 - fromTop;
        const uint8_t* from = block.data + static_cast<size_t>(sj) * RowBytes(block);
        uint8_t* to = out.bytes.data() + static_cast<size_t>(j) * RowBytes(out);
        for (int64_t i = 0; i < W; ++i)
            CopyPixel(to + static_cast<size_t>(i) * d,
                      from + static_cast<size_t>(columns[static_cast<size_t>(i)]) * d, block.depth);
    }
    return out;
}

PixelBlock Placed(BlockView block, Int2 size, Int2 offset) {
    PixelBlock out(size, block.depth);
    const size_t d = static_cast<size_t>(block.depth);
    // x0 to x1 are the source columns that land inside. A block 4 wide put at offset 2 in a width
    // of 5 keeps columns 0 to 2, which land on 2 to 4.
    const int32_t x0 = std::max(0, -offset.x);
    const int32_t x1 = std::min(block.size.x, size.x - offset.x);
    // Without this a negative width would turn into a huge size_t in the copy below.
    if (x1 <= x0) return out;
    for (int32_t y = 0; y < block.size.y; ++y) {
        const int32_t to = y + offset.y;
        if (to < 0 || to >= size.y) continue;
        std::memcpy(
            out.bytes.data() + static_cast<size_t>(to) * RowBytes(out) +
                static_cast<size_t>(x0 + offset.x) * d,
            block.data + static_cast<size_t>(y) * RowBytes(block) + static_cast<size_t>(x0) * d,
            static_cast<size_t>(x1 - x0) * d);
    }
    return out;
}

PixelBlock Cut(BlockView block, PixelRect rect) {
    // Clipped first, so the result can be smaller than asked: {1, 1, 9, 2} of a 4 × 3 block
    // becomes {1, 1, 4, 2}, a block of 3 × 1 placed at offset (-1, -1).
    rect = Intersection(rect, PixelRect::Whole(block.size));
    if (rect.empty()) return PixelBlock({0, 0}, block.depth);
    return Placed(block, {rect.x1 - rect.x0, rect.y1 - rect.y0}, {-rect.x0, -rect.y0});
}

Int2 AnchorOffset(Int2 from, Int2 to, int32_t anchor) {
    anchor = std::clamp(anchor, 0, 8);
    // Column and row count the halves of the size difference that go before the picture: none, one
    // or both.
    const int32_t column = anchor % 3, row = anchor / 3;
    // Margins from the left and from the top, rounded down (toward minus infinity).
    auto half = [](int32_t difference, int32_t steps) {
        const int32_t n = difference * steps;
        // Plain division rounds toward zero, so negatives are handled apart: -3 gives -(4 / 2) =
        // -2, not -1.
        return n >= 0 ? n / 2 : -((-n + 1) / 2);
    };
    const int32_t left = half(to.x - from.x, column);
    const int32_t top = half(to.y - from.y, row);
    // Rows run from the bottom: the picture's bottom lies this far above the new bottom.
    return {left, (to.y - from.y) - top};
}

PixelRect MaskBounds(const PixelBlock& mask) {
    // The bounds start inside out, so the first pixel found sets all four, and x1 still at 0
    // afterwards means that none was found.
    int32_t x0 = mask.size.x, y0 = mask.size.y, x1 = 0, y1 = 0;
    const size_t d = static_cast<size_t>(mask.depth);
    for (int32_t y = 0; y < mask.size.y; ++y) {
        const uint8_t* row = mask.bytes.data() + static_cast<size_t>(y) * RowBytes(mask);
        for (int32_t x = 0; x < mask.size.x; ++x) {
            if (!row[static_cast<size_t>(x) * d]) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x + 1);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y + 1);
        }
    }
    if (x1 <= x0) return {};
    return {x0, y0, x1, y1};
}

PixelRect OpaqueBounds(BlockView picture) {
    int32_t x0 = picture.size.x, y0 = picture.size.y, x1 = 0, y1 = 0;
    for (int32_t y = 0; y < picture.size.y; ++y) {
        const uint8_t* row = picture.data + static_cast<size_t>(y) * RowBytes(picture);
        for (int32_t x = 0; x < picture.size.x; ++x) {
            // Alpha is the fourth byte, so the view must be a picture, not a mask.
            if (!row[static_cast<size_t>(x) * 4 + 3]) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x + 1);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y + 1);
        }
    }
    if (x1 <= x0) return {};
    return {x0, y0, x1, y1};
}

PixelBlock OpaqueMask(const PixelBlock& picture) {
    PixelBlock mask(picture.size, PixelBlock::kMask);
    for (size_t i = 0; i < mask.bytes.size(); ++i) {
        // All four channels are tested as one word, so colour with zero alpha counts here though
        // OpaqueBounds passes over it. The picture must have 4 bytes a pixel.
        uint32_t v;
        std::memcpy(&v, picture.bytes.data() + i * 4, 4);
        mask.bytes[i] = v != 0 ? 1 : 0;
    }
    return mask;
}

bool MaskIsEmpty(const PixelBlock& mask) {
    // Also true for a mask without pixels.
    return std::all_of(mask.bytes.begin(), mask.bytes.end(), [](uint8_t b) { return b == 0; });
}

PixelRect Union(PixelRect a, PixelRect b) {
    // An empty rectangle must not take part, or its coordinates would stretch the result.
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PixelRect Intersection(PixelRect a, PixelRect b) {
    PixelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                std::min(a.y1, b.y1)};
    // Rectangles that are apart or only touch give one plain empty value instead of crossed edges.
    return r.empty() ? PixelRect{} : r;
}

}  // namespace bw
