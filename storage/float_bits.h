#pragma once

#include <cstdint>
#include <cstring>

namespace bw {

// A float's bits and back, as the work file stores them. Written with memcpy rather than
// std::bit_cast, which the browser build's standard library lacks.
inline uint32_t FloatBits(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline float BitsFloat(uint32_t bits) {
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace bw
