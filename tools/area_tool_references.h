#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/numeric.h"
#include "platform/types.h"

// The results of the three area tools written the plainest way, straight from their rules, with
// no budget, queue or stack of their own: the oracles the tools are tested against.
namespace bw::test {

// Every pixel of the 4-connected area of the tapped pixel's exact colour takes the new colour;
// nothing changes when that colour already matches exactly.
inline std::vector<Rgba> FloodFill(std::vector<Rgba> pixels, Int2 size, Int2 pos, Rgba color) {
    auto at = [&](int32_t x, int32_t y) { return static_cast<size_t>(y) * size.x + x; };
    Rgba start = pixels[at(pos.x, pos.y)];
    if (ColorsMatchExactly(start, color)) return pixels;
    std::vector<uint8_t> seen(pixels.size(), 0);
    std::deque<Int2> open{pos};
    seen[at(pos.x, pos.y)] = 1;
    while (!open.empty()) {
        Int2 p = open.front();
        open.pop_front();
        pixels[at(p.x, p.y)] = color;
        const Int2 next[4] = {{p.x, p.y + 1}, {p.x, p.y - 1}, {p.x - 1, p.y}, {p.x + 1, p.y}};
        for (Int2 n : next) {
            if (n.x < 0 || n.y < 0 || n.x >= size.x || n.y >= size.y) continue;
            if (seen[at(n.x, n.y)] || !ColorsMatchExactly(pixels[at(n.x, n.y)], start)) continue;
            seen[at(n.x, n.y)] = 1;
            open.push_back(n);
        }
    }
    return pixels;
}

// The shape is every non-zero-alpha pixel 4-connected to the tap; each zero-alpha pixel beside
// the shape takes the colour, and nothing else changes.
inline std::vector<Rgba> OutlineOf(const std::vector<Rgba>& pixels, Int2 size, Int2 pos,
                                   Rgba color) {
    auto at = [&](int32_t x, int32_t y) { return static_cast<size_t>(y) * size.x + x; };
    auto inside = [&](Int2 p) { return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y; };
    if (pixels[at(pos.x, pos.y)].a == 0.0f) return pixels;
    std::vector<uint8_t> shape(pixels.size(), 0);
    std::deque<Int2> open{pos};
    shape[at(pos.x, pos.y)] = 1;
    while (!open.empty()) {
        Int2 p = open.front();
        open.pop_front();
        const Int2 next[4] = {{p.x, p.y + 1}, {p.x, p.y - 1}, {p.x - 1, p.y}, {p.x + 1, p.y}};
        for (Int2 n : next) {
            if (!inside(n) || shape[at(n.x, n.y)] || pixels[at(n.x, n.y)].a == 0.0f) continue;
            shape[at(n.x, n.y)] = 1;
            open.push_back(n);
        }
    }
    std::vector<Rgba> out = pixels;
    for (int32_t y = 0; y < size.y; ++y) {
        for (int32_t x = 0; x < size.x; ++x) {
            if (pixels[at(x, y)].a != 0.0f) continue;
            const Int2 next[4] = {{x, y + 1}, {x, y - 1}, {x - 1, y}, {x + 1, y}};
            for (Int2 n : next)
                if (inside(n) && shape[at(n.x, n.y)]) out[at(x, y)] = color;
        }
    }
    return out;
}

// Each colour channel at three quarters, alpha kept.
inline Rgba Shade(Rgba c) {
    return {0.75f * c.r, 0.75f * c.g, 0.75f * c.b, c.a};
}

// Every pixel of the tapped 4-connected area of exact colour whose lower or right neighbour is
// beyond the frame or of another colour takes the shadow colour; a zero-alpha tap changes
// nothing.
inline std::vector<Rgba> ShadowOf(const std::vector<Rgba>& pixels, Int2 size, Int2 pos) {
    auto at = [&](int32_t x, int32_t y) { return static_cast<size_t>(y) * size.x + x; };
    auto inside = [&](Int2 p) { return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y; };
    Rgba start = pixels[at(pos.x, pos.y)];
    if (start.a == 0.0f) return pixels;
    std::vector<uint8_t> area(pixels.size(), 0);
    std::deque<Int2> open{pos};
    area[at(pos.x, pos.y)] = 1;
    std::vector<Rgba> out = pixels;
    while (!open.empty()) {
        Int2 p = open.front();
        open.pop_front();
        bool lowerEdge = p.y == 0 || !ColorsMatchExactly(pixels[at(p.x, p.y - 1)], start);
        bool rightEdge = p.x == size.x - 1 || !ColorsMatchExactly(pixels[at(p.x + 1, p.y)], start);
        if (lowerEdge || rightEdge) out[at(p.x, p.y)] = Shade(start);
        const Int2 next[4] = {{p.x, p.y + 1}, {p.x, p.y - 1}, {p.x - 1, p.y}, {p.x + 1, p.y}};
        for (Int2 n : next) {
            if (!inside(n) || area[at(n.x, n.y)]) continue;
            if (!ColorsMatchExactly(pixels[at(n.x, n.y)], start)) continue;
            area[at(n.x, n.y)] = 1;
            open.push_back(n);
        }
    }
    return out;
}

}  // namespace bw::test
