#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/types.h"

// Rounding and colour tests written out exactly, so that every build writes the same pixels.
namespace bw {

// Nearest integer, an exact half going to the even neighbour. Away from halves the sum v + 0.5
// is rounded to single precision before the floor, as the raster code expects.
inline int32_t RoundHalfToEven(float v) {
    float whole = std::floor(v);
    float frac = v - whole;
    if (frac == 0.5f) {
        auto lower = static_cast<int64_t>(whole);
        return static_cast<int32_t>(lower % 2 == 0 ? lower : lower + 1);
    }
    if (v >= 0) {
        float sum = v + 0.5f;
        return static_cast<int32_t>(std::floor(sum));
    }
    float diff = v - 0.5f;
    return static_cast<int32_t>(std::ceil(diff));
}

inline int32_t FloorToInt(float v) {
    return static_cast<int32_t>(std::floor(v));
}
inline int32_t CeilToInt(float v) {
    return static_cast<int32_t>(std::ceil(v));
}
inline int32_t TruncToInt(float v) {
    return static_cast<int32_t>(std::trunc(v));
}

// 1e-5 squared in single precision.
constexpr float kExactMatchThreshold = 9.9999994e-11f;

// Squared channel differences summed in single precision, left to right.
inline float SquaredDistance(const Rgba& c1, const Rgba& c2) {
    float dr = c1.r - c2.r;
    float dg = c1.g - c2.g;
    float db = c1.b - c2.b;
    float da = c1.a - c2.a;
    float sum = dr * dr;
    sum = sum + dg * dg;
    sum = sum + db * db;
    sum = sum + da * da;
    return sum;
}

inline bool ColorsMatchExactly(const Rgba& c1, const Rgba& c2) {
    return SquaredDistance(c1, c2) < kExactMatchThreshold;
}

inline bool IsTransparent(const Rgba& c) {
    return ColorsMatchExactly(c, kTransparent);
}

// The text key "{0},{1}" used for frame sizes and queued pixel positions.
inline std::string PairKey(int32_t x, int32_t y) {
    return std::to_string(x) + "," + std::to_string(y);
}

}  // namespace bw
