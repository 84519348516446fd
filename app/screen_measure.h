#pragma once

#include <algorithm>

#include "platform/layout_units.h"
#include "platform/types.h"

namespace bw {

// What the scene knows of the screen's physical size: its pixels and, when given, its density
// in device pixels per dp. Layout units stay 720 across; with a density, a length in dp is
// turned into layout units so that controls keep their size under a finger on every screen.
struct ScreenMeasure {
    Int2 pixels{1080, 2400};
    float density = 0;  // device pixels per dp; 0 when unknown

    bool knowsDp() const { return density > 0; }
    // Layout units per dp: 720 units span the screen's pixels.x ÷ density dp.
    float unitsPerDp() const {
        return units::kReferenceWidth * density / static_cast<float>(pixels.x);
    }
    float Dp(float dp) const { return dp * unitsPerDp(); }
    float widthDp() const { return static_cast<float>(pixels.x) / density; }

    // The banner's height in layout units: 90, a 320 × 50 banner across most of the reference
    // width; with a known density no taller than the 50 dp a real banner of that shape has.
    static constexpr float kBannerUnits = 90;
    static constexpr float kBannerDp = 50;
    float bannerUnits() const {
        return knowsDp() ? std::min(kBannerUnits, Dp(kBannerDp)) : kBannerUnits;
    }
};

}  // namespace bw
