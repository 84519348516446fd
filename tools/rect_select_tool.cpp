/*
 * Keeps two opposite corners of a dragged rectangle, in either order, and sorts them only when the
 * mask is asked for.
 */
#include "tools/rect_select_tool.h"

#include <algorithm>
#include <cstring>

namespace bw {

void RectSelectTool::BeginArea(ToolHost&, Int2 pos) {
    corner_ = other_ = pos;
}

void RectSelectTool::ExtendArea(Int2 pos) {
    other_ = pos;
}

std::vector<uint8_t> RectSelectTool::Area(Int2 size) const {
    std::vector<uint8_t> mask(static_cast<size_t>(size.x) * static_cast<size_t>(size.y), 0);
    const int32_t x0 = std::clamp(std::min(corner_.x, other_.x), 0, size.x);
    // The far edge is exclusive, hence the + 1: corners at x = 4 and x = 1 give x0 = 1, x1 = 5.
    // Clamping keeps writes inside the mask.
    const int32_t x1 = std::clamp(std::max(corner_.x, other_.x) + 1, 0, size.x);
    const int32_t y0 = std::clamp(std::min(corner_.y, other_.y), 0, size.y);
    const int32_t y1 = std::clamp(std::max(corner_.y, other_.y) + 1, 0, size.y);
    for (int32_t y = y0; y < y1; ++y)
        std::memset(mask.data() + static_cast<size_t>(y) * static_cast<size_t>(size.x) +
                        static_cast<size_t>(x0),
                    1, static_cast<size_t>(std::max(x1 - x0, 0)));
    return mask;
}

}  // namespace bw
