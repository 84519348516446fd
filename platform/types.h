#pragma once

#include <cstdint>

namespace bw {

// A colour of four single-precision channels, each nominally 0 to 1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;

    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    friend constexpr bool operator==(const Rgba&, const Rgba&) = default;
};

// A pixel position (x, y) or a size (width, height).
struct Int2 {
    int32_t x = 0, y = 0;

    constexpr Int2() = default;
    constexpr Int2(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    friend constexpr bool operator==(const Int2&, const Int2&) = default;
};

// A screen or layout position.
struct Float2 {
    float x = 0, y = 0;

    constexpr Float2() = default;
    constexpr Float2(float x_, float y_) : x(x_), y(y_) {}
    friend constexpr bool operator==(const Float2&, const Float2&) = default;
    constexpr Float2 operator+(Float2 o) const { return {x + o.x, y + o.y}; }
    constexpr Float2 operator-(Float2 o) const { return {x - o.x, y - o.y}; }
    constexpr Float2 operator*(float s) const { return {x * s, y * s}; }
};

constexpr Rgba kTransparent{0, 0, 0, 0};
constexpr Rgba kBlack{0, 0, 0, 1};
constexpr Rgba kWhite{1, 1, 1, 1};

}  // namespace bw
