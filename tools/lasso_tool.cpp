#include "tools/lasso_tool.h"

#include <algorithm>
#include <cstdint>

#include "raster/line_walks.h"

namespace bw {
namespace {

// ⌈p ÷ q⌉ for q > 0.
int64_t CeilDiv(int64_t p, int64_t q) {
    return p >= 0 ? (p + q - 1) / q : -((-p) / q);
}

}  // namespace

std::vector<uint8_t> LassoMask(Int2 size, const std::vector<Int2>& points) {
    std::vector<uint8_t> mask(
        static_cast<size_t>(std::max(size.x, 0)) * static_cast<size_t>(std::max(size.y, 0)), 0);
    if (points.empty() || size.x <= 0 || size.y <= 0) return mask;
    auto set = [&](int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < size.x && y < size.y)
            mask[static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)] = 1;
    };
    // Centres in doubled units, so that every vertex and every sample is a whole number: pixel
    // (x, y) has its centre at (2x + 1, 2y + 1).
    const size_t n = points.size();
    std::vector<int64_t> cuts;
    for (int32_t y = 0; y < size.y; ++y) {
        const int64_t yc = 2 * int64_t{y} + 1;
        cuts.clear();
        for (size_t i = 0; i < n; ++i) {
            const Int2 a = points[i], b = points[(i + 1) % n];
            const int64_t ya = 2 * int64_t{a.y} + 1, yb = 2 * int64_t{b.y} + 1;
            // Half-open in y, so a vertex on the row counts once.
            if ((ya > yc) == (yb > yc)) continue;
            const int64_t xa = 2 * int64_t{a.x} + 1, xb = 2 * int64_t{b.x} + 1;
            int64_t num = xa * (yb - ya) + (yc - ya) * (xb - xa);
            int64_t den = yb - ya;
            if (den < 0) {
                num = -num;
                den = -den;
            }
            // How many centres of the row lie left of the crossing: those it counts for.
            cuts.push_back(std::max<int64_t>(0, CeilDiv(num - den, 2 * den)));
        }
        std::sort(cuts.begin(), cuts.end());
        // Pixel x is inside when an odd number of crossings lie right of its centre.
        size_t passed = 0;
        for (int32_t x = 0; x < size.x; ++x) {
            while (passed < cuts.size() && cuts[passed] <= x)
                ++passed;
            if ((cuts.size() - passed) % 2 == 1) set(x, y);
        }
    }
    for (size_t i = 0; i < n; ++i)
        raster::WalkRounded(points[i], points[(i + 1) % n], set);
    return mask;
}

void LassoTool::BeginArea(ToolHost&, Int2 pos) {
    points_ = {pos};
}

void LassoTool::ExtendArea(Int2 pos) {
    points_.push_back(pos);
}

std::vector<uint8_t> LassoTool::Area(Int2 size) const {
    return LassoMask(size, points_);
}

}  // namespace bw
