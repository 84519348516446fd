#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace bw {

// Finds the connected area around a pixel row by row, as the bucket fills it and the magic wand
// selects it: each span of pixels that belong at once, then the rows above and below it
// searched for spans still to take. An explicit stack keeps the depth bounded whatever the
// area's shape.
class AreaSpans {
public:
    // Calls take(y, x0, x1) once for each span [x0, x1) of the area of pixels for which
    // inside(row, x) holds around `pos` (row is y × width), in a picture of `size`. With
    // `diagonal`, pixels that touch only at a corner are connected too. `take` must leave the
    // pixels it is given no longer inside, which is what ends the walk.
    template <typename Inside, typename Take>
    void Walk(Int2 size, Int2 pos, bool diagonal, Inside inside, Take take);

private:
    // A row to search, and the first and last column of the span that led there.
    struct Seed {
        int32_t y, x0, x1;
    };
    std::vector<Seed> seeds_;
};

template <typename Inside, typename Take>
void AreaSpans::Walk(Int2 size, Int2 pos, bool diagonal, Inside inside, Take take) {
    const int32_t width = size.x, height = size.y;
    if (pos.x < 0 || pos.y < 0 || pos.x >= width || pos.y >= height) return;
    auto rowOf = [&](int32_t y) { return static_cast<size_t>(y) * static_cast<size_t>(width); };
    size_t row = rowOf(pos.y);
    if (!inside(row, pos.x)) return;
    seeds_.clear();
    // A corner touch reaches one column further on either side of the span.
    const int32_t reach = diagonal ? 1 : 0;
    int32_t x0 = pos.x, x1 = pos.x;
    while (x0 > 0 && inside(row, x0 - 1))
        --x0;
    while (x1 + 1 < width && inside(row, x1 + 1))
        ++x1;
    take(pos.y, x0, x1 + 1);
    seeds_.push_back({pos.y + 1, x0, x1});
    seeds_.push_back({pos.y - 1, x0, x1});

    while (!seeds_.empty()) {
        Seed s = seeds_.back();
        seeds_.pop_back();
        if (s.y < 0 || s.y >= height) continue;
        row = rowOf(s.y);
        int32_t x = s.x0 - reach;
        if (x < 0) x = 0;
        const int32_t last = s.x1 + reach < width ? s.x1 + reach : width - 1;
        // A span may start left of the one above or below it.
        if (inside(row, x)) {
            while (x > 0 && inside(row, x - 1))
                --x;
        }
        while (x <= last) {
            if (!inside(row, x)) {
                ++x;
                continue;
            }
            int32_t begin = x;
            while (x < width && inside(row, x))
                ++x;
            take(s.y, begin, x);
            seeds_.push_back({s.y + 1, begin, x - 1});
            seeds_.push_back({s.y - 1, begin, x - 1});
        }
    }
}

}  // namespace bw
