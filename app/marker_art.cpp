#include "app/marker_art.h"

#include <algorithm>
#include <cmath>

namespace bw::art {
namespace {

constexpr Rgba kOutline{0.05f, 0.05f, 0.07f, 1};

// Signed distance from a rounded square's edge (negative inside), in texels.
float RoundedDistance(float px, float py, float n, float radius) {
    float half = n * 0.5f;
    float qx = std::fabs(px - half) - (half - radius);
    float qy = std::fabs(py - half) - (half - radius);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Paints bands by distance from the edge, sampled 4 × 4 per texel for smooth rims. `band`
// returns the colour at a signed distance, or alpha 0 outside the shape.
template <typename Band>
TexturePtr Paint(int n, float radius, Band band) {
    auto t = MakeTexture(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4;
                    float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4;
                    Rgba c = band(RoundedDistance(px, py, static_cast<float>(n), radius));
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            if (a > 0) t->SetPixel(x, y, {r / a, g / a, b / a, a / 16});
        }
    t->Apply();
    return t;
}

// Outline, white, outline, from the edge inwards; the middle left clear unless `filled`.
Rgba RingBand(float d, float outline, float white, bool filled) {
    if (d > 0) return kTransparent;
    if (d > -outline) return kOutline;
    if (d > -outline - white) return kWhite;
    if (filled) return kWhite;
    if (d > -2 * outline - white) return kOutline;
    return kTransparent;
}

}  // namespace

SpritePtr MarkerRingSprite() {
    static SpritePtr s =
        MakeSprite(Paint(48, 24, [](float d) { return RingBand(d, 3, 6, false); }), 100);
    return s;
}

SpritePtr MarkerFrameSprite() {
    static SpritePtr s =
        MakeSprite(Paint(32, 10, [](float d) { return RingBand(d, 2, 4, false); }), 100);
    return s;
}

SpritePtr DiscSprite() {
    static SpritePtr s =
        MakeSprite(Paint(48, 24, [](float d) { return RingBand(d, 3, 0, true); }), 100);
    return s;
}

}  // namespace bw::art
