#pragma once

namespace bw {

class PixelTool;

// The largest brush radius a stroke uses: a square of 2 × 256 + 1 covers every frame.
inline constexpr int kMaxBrushRadius = 256;

// The brush radius n that the tool's first setting ("Size") asks for, the square brush being
// 2n + 1 pixels wide: the value truncated toward zero, as the settings preview shows it; 0
// without a setting or for a value below 1.
int BrushRadius(const PixelTool& tool);

}  // namespace bw
