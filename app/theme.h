/*
 * Gives the screens one set of colours, as red, green, blue and alpha from 0 to 1, and a few
 * shared lengths.
 */
#pragma once

#include "platform/layout_units.h"
#include "platform/types.h"

// The dark theme shared by every screen.
namespace bw::theme {

constexpr Rgba kBackground{0.078f, 0.082f, 0.098f, 1};
constexpr Rgba kCanvasBand{0.055f, 0.058f, 0.07f, 1};
constexpr Rgba kPanel{0.122f, 0.129f, 0.157f, 1};
constexpr Rgba kPanelRaised{0.15f, 0.158f, 0.19f, 1};
constexpr Rgba kButton{0.165f, 0.176f, 0.212f, 1};
// Being a factor, it darkens: kButton's red of 0.165 becomes about 0.116.
constexpr Rgba kButtonPressed{0.7f, 0.75f, 0.85f, 1};  // multiplies the button colour
constexpr Rgba kTab{0.13f, 0.14f, 0.17f, 1};
constexpr Rgba kText{0.91f, 0.92f, 0.94f, 1};
constexpr Rgba kTextDim{0.54f, 0.565f, 0.627f, 1};
constexpr Rgba kAccent{0.31f, 0.616f, 1.0f, 1};
// kAccent at 22% opacity; change the two together.
constexpr Rgba kAccentSoft{0.31f, 0.616f, 1.0f, 0.22f};
constexpr Rgba kDanger{0.95f, 0.36f, 0.36f, 1};
constexpr Rgba kSwatchBorder{0.04f, 0.04f, 0.05f, 1};
constexpr Rgba kField{0.09f, 0.094f, 0.114f, 1};

// Layout units.
constexpr float kCanvasBottom = units::kCanvasBottom;
// Taken from the layout units, so the two cannot disagree.
constexpr float kCanvasTop = units::kCanvasTop;
constexpr float kBannerHeight = 90;
constexpr float kCorner = 12;

}  // namespace bw::theme
