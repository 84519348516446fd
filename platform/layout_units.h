#pragma once

#include "platform/types.h"

// The reference measures of the layout. Widgets are placed in layout units: the screen is
// kReferenceWidth units wide whatever its pixel width, so a phone and a tablet share one layout.
namespace bw::units {

inline constexpr float kReferenceWidth = 720;

// The canvas square is as wide as the screen and sits on the band from kCanvasBottom to
// kCanvasTop; only a touch's height decides whether it is on the canvas.
inline constexpr float kCanvasSide = kReferenceWidth;
inline constexpr float kCanvasBottom = 100;
inline constexpr float kCanvasTop = kCanvasBottom + kCanvasSide;
inline constexpr float kCanvasHalf = kCanvasSide * 0.5f;
inline constexpr Float2 kCanvasCenter{kCanvasHalf, kCanvasBottom + kCanvasHalf};

// A slider track starts this far from the screen's left edge; its handle runs from 0 to
// kSliderLength along it and snaps to an end from within kSliderSnap of it.
inline constexpr float kSliderStart = 50;
inline constexpr float kSliderLength = 620;
inline constexpr float kSliderSnap = 15;

// A pinch zooms by 1 + (change of finger distance in screen pixels) ÷ this.
inline constexpr float kZoomPixels = kReferenceWidth;

// A length in screen pixels in layout units, as value × 720 ÷ screen width: the product first,
// in single precision, so every build maps a touch to the same unit.
inline float ToUnits(float pixels, float screenWidth) {
    return pixels * kReferenceWidth / screenWidth;
}

// The factor 720 ÷ screen width, formed once for code that multiplies many values by it.
inline float UnitsPerPixel(float screenWidth) {
    return kReferenceWidth / screenWidth;
}

}  // namespace bw::units
