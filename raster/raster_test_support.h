#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/numeric.h"
#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "raster/canvas.h"

namespace bw {
// Readable positions and colours in test failure messages.
inline void PrintTo(const Int2& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const Rgba& c, std::ostream* os) {
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
}  // namespace bw

// Pictures, colours and comparisons for the raster and tool tests and the benchmarks.
namespace bw::test {

// Colours the tests draw with; each has its own letter in Picture().
constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kBlue{0, 0, 1, 1};
constexpr Rgba kGreenMarker{0, 1, 0, 0.5f};
constexpr Rgba kRedMarker{1, 0, 0, 0.5f};
constexpr Rgba kDimmed{0, 0, 0, 0.3f};

// A layer and a preview of one frame size, for the raster tests and benchmarks. Target() is
// the preview while it is shown and the layer otherwise, as the editor hands them to the tools.
class RasterCanvas {
public:
    explicit RasterCanvas(Int2 size = {16, 16})
        : size_(size), layer_(size.x, size.y), preview_(size.x, size.y) {}

    PixelTexture& Layer() { return layer_; }
    PixelTexture& Preview() { return preview_; }
    Int2 size() const { return size_; }

    void ShowPreview(bool shown = true) { previewShown_ = shown; }
    bool previewShown() const { return previewShown_; }

    raster::Canvas Target() { return {previewShown_ ? &preview_ : &layer_, size_}; }
    raster::Canvas LayerCanvas() { return {&layer_, size_}; }

private:
    Int2 size_;
    PixelTexture layer_;
    PixelTexture preview_;
    bool previewShown_ = false;
};

inline void Fill(PixelTexture& tex, Rgba color) {
    tex.SetPixels(std::vector<Rgba>(static_cast<size_t>(tex.width()) * tex.height(), color));
    tex.Apply();
}

// Exact comparison of what the texture stores, after the 1/255 rounding of a write.
inline bool StoresColor(const PixelTexture& tex, Int2 pos, Rgba color) {
    const uint8_t* p = &tex.bytes()[(static_cast<size_t>(pos.y) * tex.width() + pos.x) * 4];
    return p[0] == PixelTexture::ToByte(color.r) && p[1] == PixelTexture::ToByte(color.g) &&
           p[2] == PixelTexture::ToByte(color.b) && p[3] == PixelTexture::ToByte(color.a);
}

inline bool LessXY(Int2 p, Int2 q) {
    return p.y != q.y ? p.y < q.y : p.x < q.x;
}

inline std::vector<Int2> Sorted(std::vector<Int2> pixels) {
    std::sort(pixels.begin(), pixels.end(), LessXY);
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    return pixels;
}

// Positions whose stored colour is `color`, bottom row first, left to right.
inline std::vector<Int2> PixelsOf(const PixelTexture& tex, Rgba color) {
    std::vector<Int2> out;
    for (int y = 0; y < tex.height(); ++y)
        for (int x = 0; x < tex.width(); ++x)
            if (StoresColor(tex, {x, y}, color)) out.push_back({x, y});
    return out;
}

// Positions that are not transparent (0, 0, 0, 0), bottom row first, left to right.
inline std::vector<Int2> NonTransparentPixels(const PixelTexture& tex) {
    std::vector<Int2> out;
    for (int y = 0; y < tex.height(); ++y)
        for (int x = 0; x < tex.width(); ++x)
            if (!IsTransparent(tex.GetPixel(x, y))) out.push_back({x, y});
    return out;
}

inline bool Contains(const std::vector<Int2>& pixels, Int2 p) {
    return std::find(pixels.begin(), pixels.end(), p) != pixels.end();
}

// One letter per pixel, the top row first, each row ended by a newline: '.' transparent,
// '#' `ink`, 'g' and 'r' the green and red markers, ':' the dimmed backdrop, 'B' blue, and
// '?' anything else.
inline std::string Picture(const PixelTexture& tex, Rgba ink = kRed, Int2 min = {0, 0},
                           Int2 max = {-1, -1}) {
    if (max.x < 0) max = {tex.width() - 1, tex.height() - 1};
    const std::pair<char, Rgba> legend[] = {
        {'#', ink},        {'.', kTransparent}, {'g', kGreenMarker},
        {'r', kRedMarker}, {':', kDimmed},      {'B', kBlue},
    };
    std::string out;
    for (int y = max.y; y >= min.y; --y) {
        for (int x = min.x; x <= max.x; ++x) {
            char letter = '?';
            for (const auto& [c, color] : legend) {
                if (StoresColor(tex, {x, y}, color)) {
                    letter = c;
                    break;
                }
            }
            out += letter;
        }
        out += '\n';
    }
    return out;
}

// Joins rows given top first into the form Picture() returns.
inline std::string Rows(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* row : rows) {
        out += row;
        out += '\n';
    }
    return out;
}

// Whether the pixels form one 8-connected group.
inline bool EightConnected(const std::vector<Int2>& pixels) {
    if (pixels.empty()) return true;
    std::vector<Int2> reached{pixels.front()};
    for (size_t i = 0; i < reached.size(); ++i) {
        for (Int2 p : pixels) {
            if (std::abs(p.x - reached[i].x) <= 1 && std::abs(p.y - reached[i].y) <= 1 &&
                !Contains(reached, p))
                reached.push_back(p);
        }
    }
    return reached.size() == Sorted(pixels).size();
}

}  // namespace bw::test
