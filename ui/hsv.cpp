/*
 * Converts colours between red-green-blue and hue, saturation and value with two stateless
 * functions that both split the hue circle into six equal sectors starting at red.
 */
#include "ui/hsv.h"

#include <algorithm>
#include <cmath>

namespace bw {

Hsv RgbToHsv(const Rgba& color) {
    float offset, c1, c2, v;
    if (color.b > color.g && color.b > color.r) {
        v = color.b, offset = 4, c1 = color.r, c2 = color.g;
    } else if (color.g > color.r) {
        v = color.g, offset = 2, c1 = color.b, c2 = color.r;
    } else {
        v = color.r, offset = 0, c1 = color.g, c2 = color.b;
    }
    float d = v - std::min(c1, c2);
    Hsv out;
    out.v = v;
    if (v == 0) {
        out.s = 0;
        out.h = 0;
    } else if (d != 0) {
        out.s = d / v;
        out.h = (offset + (c1 - c2) / d) / 6;
    } else {
        out.s = 0;
        // No spread means all three channels are equal, which the red branch takes, so a grey's
        // hue is 0.
        out.h = (offset + c1 - c2) / 6;
    }
    // Only the red branch can go below 0: magenta (1, 0, 1) gives -1/6, which becomes 5/6.
    if (out.h < 0) out.h = out.h + 1;
    return out;
}

Rgba HsvToRgb(float h, float s, float v) {
    if (s == 0) return {v, v, v, 1};
    if (v == 0) return {0, 0, 0, 1};
    float h6 = 6 * h;
    // Kept as a float: a NaN or a huge hue falls through to black instead of overflowing a cast.
    float sector = std::floor(h6);
    float f = h6 - sector;
    float p = v * (1 - s);
    float q = v * (1 - s * f);
    float t = v * (1 - s * (1 - f));
    if (sector == 0 || sector == 6) return {v, t, p, 1};
    if (sector == 1) return {q, v, p, 1};
    if (sector == 2) return {p, v, t, 1};
    if (sector == 3) return {p, q, v, 1};
    if (sector == 4) return {t, p, v, 1};
    // Sector -1 repeats sector 5: h = -0.1 has the same f as 0.9.
    if (sector == 5 || sector == -1) return {v, p, q, 1};
    return {0, 0, 0, 1};
}

}  // namespace bw
