#pragma once

#include <array>
#include <cstdint>

#include "platform/types.h"

namespace bw {

// Where mirror drawing reflects: across a vertical axis (left and right trade places), a
// horizontal one (up and down trade places), or both. Each axis is kept at twice its place in
// frame pixels from the frame's left or bottom edge, so that an even value lies on the edge
// between two pixels and an odd one through a pixel's centre: a frame of width w has its middle
// at w either way.
struct SymmetryAxes {
    bool vertical = false;
    bool horizontal = false;
    int32_t x2 = 0;
    int32_t y2 = 0;

    bool on() const { return vertical || horizontal; }
    friend bool operator==(const SymmetryAxes&, const SymmetryAxes&) = default;
};

// The pixels a write at p stands for under the axes: p itself first, then its image across the
// vertical axis, across the horizontal one, and across both, each once (an image that falls on p
// or on an earlier image is left out). Images may lie outside the frame; writes drop them.
struct MirrorImages {
    std::array<Int2, 4> at{};
    int count = 0;

    const Int2* begin() const { return at.data(); }
    const Int2* end() const { return at.data() + count; }
};

inline MirrorImages ImagesOf(const SymmetryAxes& axes, Int2 p) {
    MirrorImages out;
    auto add = [&out](Int2 q) {
        for (int i = 0; i < out.count; ++i)
            if (out.at[static_cast<size_t>(i)] == q) return;
        out.at[static_cast<size_t>(out.count++)] = q;
    };
    // Column x and column x2 - 1 - x lie equally far from the axis at x2 / 2.
    const int32_t mx = axes.x2 - 1 - p.x;
    const int32_t my = axes.y2 - 1 - p.y;
    add(p);
    if (axes.vertical) add({mx, p.y});
    if (axes.horizontal) add({p.x, my});
    if (axes.vertical && axes.horizontal) add({mx, my});
    return out;
}

}  // namespace bw
