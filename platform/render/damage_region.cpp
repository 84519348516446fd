/*
 * Keeps a small set of boxes that covers what was added, at the price of some pixels that did not
 * change. A new box swallows the kept ones it is cheap to join with, and when too many remain the
 * cheapest pair goes back through Add as one box. Clip only cuts and drops, with no joining
 * afterwards.
 */
#include "platform/render/damage_region.h"

#include <limits>

namespace bw {

void DamageRegion::Add(PixelBox box) {
    if (box.empty()) return;
    // Joining may make the box reach others; join until none is worth it.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < boxes_.size(); ++i) {
            PixelBox u = boxes_[i].Union(box);
            const int64_t apart = Area(boxes_[i]) + Area(box);
            // For {0, 0, 40, 40} and {44, 0, 80, 40}: 3040 pixels apart, 3200 joined, and a limit
            // of 3040 + 760 + 4096 = 7896, so they join.
            if (Area(u) > apart + apart / 4 + kJoinSlack) continue;
            box = u;
            boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(i));
            joined = true;
            break;
        }
    }
    boxes_.push_back(box);
    while (boxes_.size() > kMaxBoxes) {
        size_t bestA = 0, bestB = 1;
        int64_t bestCost = std::numeric_limits<int64_t>::max();
        for (size_t a = 0; a < boxes_.size(); ++a)
            for (size_t b = a + 1; b < boxes_.size(); ++b) {
                int64_t cost = Area(boxes_[a].Union(boxes_[b])) - Area(boxes_[a]) - Area(boxes_[b]);
                if (cost < bestCost) bestCost = cost, bestA = a, bestB = b;
            }
        PixelBox u = boxes_[bestA].Union(boxes_[bestB]);
        // bestB is the larger index, so erasing it first leaves bestA pointing at the right box.
        boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(bestB));
        boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(bestA));
        // Two boxes have gone by now, so the nested Add starts below kMaxBoxes and this ends.
        Add(u);
    }
}

void DamageRegion::Add(const DamageRegion& other) {
    for (const PixelBox& b : other.boxes_)
        Add(b);
}

void DamageRegion::Clip(PixelBox bounds) {
    std::vector<PixelBox> kept;
    for (const PixelBox& b : boxes_)
        if (PixelBox c = b.Intersect(bounds); !c.empty()) kept.push_back(c);
    boxes_ = std::move(kept);
}

PixelBox DamageRegion::bounds() const {
    PixelBox u;
    for (const PixelBox& b : boxes_)
        u = u.Union(b);
    return u;
}

int64_t DamageRegion::area() const {
    int64_t a = 0;
    for (const PixelBox& b : boxes_)
        a += Area(b);
    return a;
}

}  // namespace bw
