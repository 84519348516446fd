#pragma once

#include <utility>
#include <vector>

namespace bw {

// The UTF-16 code units a predicate keeps, as inclusive ranges in order: the compact form the
// build-time table and font generators write out.
template <class Keep>
std::vector<std::pair<unsigned, unsigned>> UnitRanges(Keep keep) {
    std::vector<std::pair<unsigned, unsigned>> ranges;
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
        if (!keep(static_cast<char16_t>(unit))) continue;
        if (!ranges.empty() && ranges.back().second + 1 == unit)
            ranges.back().second = unit;
        else
            ranges.push_back({unit, unit});
    }
    return ranges;
}

}  // namespace bw
