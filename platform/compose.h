#pragma once

#include <cstddef>
#include <cstdint>

namespace bw {

// One picture of a stack: RGBA8 pixels and the share of it that shows, 0 to 100 percent.
struct ComposeLayer {
    const uint8_t* rgba = nullptr;
    int32_t opacity = 100;
};

// The pictures put one over the next, the first at the bottom, each at its opacity, with the
// usual "over" of straight alpha: in single precision, in this order, and rounded to bytes once
// at the end. A pixel with nothing under it keeps its colour as it is (only its alpha scaled),
// so a stack of one picture at full opacity gives back its own bytes.
// At most this many pictures are composed; any beyond are left out.
constexpr size_t kMostLayers = 16;
void ComposeOver(const ComposeLayer* layers, size_t count, size_t pixels, uint8_t* out);

}  // namespace bw
