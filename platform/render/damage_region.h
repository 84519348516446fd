#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/draw_list.h"

namespace bw {

// The parts of the screen that changed, as a few rectangles: a window then redraws and shows
// those alone, rather than the bounds of them all (a stroke on the canvas and a label far away
// would otherwise take in everything between). Rectangles whose union costs little more than
// them apart (a quarter more, plus kJoinSlack pixels, so that neighbours become one) are kept as
// that union; past kMaxBoxes the two whose union adds the fewest pixels are joined.
class DamageRegion {
public:
    static constexpr size_t kMaxBoxes = 6;
    // Pixels a union may add before two rectangles are kept apart.
    static constexpr int64_t kJoinSlack = 64 * 64;

    void Add(PixelBox box);
    void Add(const DamageRegion& other);
    // Every rectangle cut to `bounds`; those left empty go.
    void Clip(PixelBox bounds);

    const std::vector<PixelBox>& boxes() const { return boxes_; }
    bool empty() const { return boxes_.empty(); }
    PixelBox bounds() const;
    // Pixels covered, counting an overlap twice.
    int64_t area() const;

    static int64_t Area(const PixelBox& b) {
        return b.empty() ? 0 : static_cast<int64_t>(b.x1 - b.x0) * (b.y1 - b.y0);
    }

private:
    std::vector<PixelBox> boxes_;
};

}  // namespace bw
