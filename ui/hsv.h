#pragma once

#include "platform/types.h"

namespace bw {

// Hue, saturation and value, each nominally 0 to 1; a hue of 0 is red.
struct Hsv {
    float h = 0, s = 0, v = 0;
};

// Hexcone model; alpha is ignored. Ties go to red, then green: blue must beat both others
// strictly, green must beat red strictly.
Hsv RgbToHsv(const Rgba& color);

// Alpha 1. Not clamped: a hue of 1 or a little above shows red, a value a little above 1 gives
// channels a little above 1.
Rgba HsvToRgb(float h, float s, float v);

}  // namespace bw
