#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace bw {

// A rectangle of pixels: x0 <= x < x1, y0 <= y < y1. Empty when either side is.
struct PixelRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    static PixelRect Whole(Int2 size) { return {0, 0, size.x, size.y}; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// What one edit did to a picture of RGBA8 pixels, kept as the exclusive-or of the picture before
// and after it, packed: an unchanged stretch, a run of one value and a literal stretch each cost a
// few bytes, so a one-pixel edit and a whole-frame fill are both small. Applied to either state it
// gives the other, so one delta serves both undo and redo.
class PixelDelta {
public:
    PixelDelta() = default;
    // The difference between two pictures of `size`, RGBA8 bottom row first.
    static PixelDelta Between(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                              Int2 size);

    // Turns one state into the other in place; `pixels` holds the picture the delta was made for.
    void ApplyTo(std::vector<uint8_t>& pixels) const;

    bool empty() const { return changed_.empty(); }
    // The smallest rectangle holding every changed pixel.
    const PixelRect& changed() const { return changed_; }
    Int2 size() const { return size_; }
    // Bytes held, for the history's budget.
    size_t memoryBytes() const { return packed_.capacity() + sizeof *this; }

private:
    Int2 size_;
    PixelRect changed_;
    std::vector<uint8_t> packed_;
};

}  // namespace bw
