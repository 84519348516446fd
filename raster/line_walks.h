#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/numeric.h"
#include "platform/types.h"

// The two line walks, each handing every pixel it visits to `plot(x, y)` in walk order, so that
// the one-pixel lines and the square brushes share one walk.
namespace bw::raster {

// Truncating walk from pos1 to pos2 in steps of one pixel length, both ends included.
template <typename Plot>
void WalkTruncated(Int2 pos1, Int2 pos2, Plot&& plot) {
    plot(pos1.x, pos1.y);
    float x1 = static_cast<float>(pos1.x);
    float y1 = static_cast<float>(pos1.y);
    float x2 = static_cast<float>(pos2.x);
    float y2 = static_cast<float>(pos2.y);
    float dx = x2 - x1;
    float dy = y2 - y1;
    // Equal ends would make the step infinite; the loop below would not run anyway.
    if (pos1 != pos2) {
        float length = std::sqrt(dx * dx + dy * dy);
        float step = 1.0f / length;
        float t = 0;
        float cx = x1;
        float cy = y1;
        while (TruncToInt(cx) != pos2.x || TruncToInt(cy) != pos2.y) {
            float c = std::clamp(t, 0.0f, 1.0f);
            cy = dy * c + y1;
            cx = dx * c + x1;
            plot(TruncToInt(cx), TruncToInt(cy));
            t = step + t;
        }
    }
    plot(pos2.x, pos2.y);
}

// Rounding walk in half-pixel steps from the left end, one pixel per step along the longer axis.
template <typename Plot>
void WalkRounded(Int2 pos1, Int2 pos2, Plot&& plot) {
    // Walking from the left end makes the pixels independent of the order of the ends.
    Int2 start = pos2.x < pos1.x ? pos2 : pos1;
    Int2 end = pos2.x < pos1.x ? pos1 : pos2;
    int ax = std::abs(pos2.x - pos1.x);
    int ay = std::abs(pos2.y - pos1.y);
    bool stepAlongY = ay > ax;

    plot(pos1.x, pos1.y);
    // Equal ends would make the step infinite; the loop below would not run anyway.
    if (pos1 != pos2) {
        float sx = static_cast<float>(start.x);
        float sy = static_cast<float>(start.y);
        float ex = static_cast<float>(end.x) - sx;
        float ey = static_cast<float>(end.y) - sy;
        float length = std::sqrt(ey * ey + ex * ex);
        float step = (1.0f / length) * 0.5f;
        int last = -1;
        float t = 0;
        float cx = sx;
        float cy = sy;
        while (TruncToInt(cx) != end.x || TruncToInt(cy) != end.y) {
            float c = std::clamp(t, 0.0f, 1.0f);
            cx = sx + ex * c;
            cy = sy + ey * c;
            int px = RoundHalfToEven(cx);
            int py = RoundHalfToEven(cy);
            t = step + t;
            int k = stepAlongY ? py : px;
            if (k == last) continue;
            plot(px, py);
            last = k;
        }
    }
    plot(pos2.x, pos2.y);
}

}  // namespace bw::raster
