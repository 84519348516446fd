#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace bw {

// The one colour table of a GIF made from a work, and each pixel's index in it. Index 0 is
// see-through: pixels whose alpha is below one half (alpha byte 127 or less) go there. The
// others count by their red, green and blue alone, as GIF has no partial transparency.
//
// A work of at most 255 such colours keeps them exactly, in the order they first appear. A work
// of more is reduced to 255 by median cut: the colours, grouped in cells of 8 × 8 × 8 values and
// weighted by how many pixels have them, are split into boxes one at a time, always the box with
// the largest squared error, at the cut (on whichever channel) that leaves the least error; each
// box's colour is the weighted mean of its pixels, and each pixel takes the colour nearest to its
// cell's mean. There is no dithering: pixel art keeps its flat areas, and an animation does not
// shimmer. The choices are whole-number arithmetic, the errors doubles summed in a fixed order,
// so every build chooses the same colours.
class GifPalette {
public:
    using Rgb = std::array<uint8_t, 3>;
    static constexpr uint8_t kTransparentIndex = 0;
    static constexpr size_t kMaxOpaque = 255;
    // The alpha byte from which a pixel counts as opaque: 128/255 is the first at or above 0.5.
    static constexpr uint8_t kOpaqueFrom = 128;

    GifPalette();
    ~GifPalette();
    GifPalette(GifPalette&&) noexcept;
    GifPalette& operator=(GifPalette&&) noexcept;

    // Called with the pixels of every frame (RGBA8, any order of rows), all before Finish. While
    // the colours are exact, `indices` (when given) receives each pixel's index, the one Map
    // gives too. False when these pixels hold one colour too many: the palette then reduces,
    // having counted none of what it was given, so the caller adds every pixel again from the
    // first frame on (and `indices` is left alone from then on).
    [[nodiscard]] bool Add(const uint8_t* rgba, size_t count, uint8_t* indices = nullptr);
    // Chooses the colours from what was added.
    void Finish();
    // After Finish: the index of each pixel.
    void Map(const uint8_t* rgba, size_t count, uint8_t* indices);

    // After Finish: the table, index 0 (black, see-through) first.
    const std::vector<Rgb>& colors() const { return colors_; }
    // Whether the work had more colours than the table holds.
    bool reduced() const { return reduced_; }
    // How many opaque colours the work has.
    size_t distinctColors() const;
    // Whether any pixel was see-through.
    bool anyTransparent() const { return anyTransparent_; }

private:
    struct Exact;
    struct Histogram;

    // Looks the pixels up in the exact table; false when it would need a 256th colour.
    bool AddExact(const uint8_t* rgba, size_t count, uint8_t* indices);
    void AddToCells(const uint8_t* rgba, size_t count);
    static void CountInCells(Histogram& h, uint32_t rgb, uint64_t pixels);
    void MedianCut();
    uint8_t NearestForCell(uint32_t cell);

    std::unique_ptr<Exact> exact_;
    std::unique_ptr<Histogram> histogram_;
    std::vector<Rgb> colors_;
    bool reduced_ = false;
    bool finished_ = false;
    bool anyTransparent_ = false;
};

}  // namespace bw
