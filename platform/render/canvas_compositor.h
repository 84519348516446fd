#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel_texture.h"
#include "platform/render/draw_list.h"

namespace bw {

// One picture of a composed stack, as SDL's software renderer would draw it into an RGBA32
// target: where SDL puts it (its rectangles truncated to whole pixels), how it samples it and
// how it blends it. Composing these in software gives, pixel for pixel, what drawing them one by
// one through that renderer gives, at the cost of the pixels asked for only: no temporary
// surfaces, no flips, nothing outside the region.
struct ComposeOp {
    enum class Kind {
        // A texture view: stretched to its rectangle, then flipped upside down (the texture
        // keeps its bottom row first).
        FlippedTexture,
        // A tiled picture: the pattern of `patternW` x `patternH` pixels built from the
        // texture, stretched to its rectangle.
        Tiled,
    };
    Kind kind = Kind::FlippedTexture;
    const PixelTexture* texture = nullptr;
    int x = 0, y = 0, w = 0, h = 0;  // the destination, truncated as SDL does
    int patternW = 0, patternH = 0;
    float tilePixelsX = 1, tilePixelsY = 1;  // a tile's length on screen, for the pattern
    uint8_t mod[4] = {255, 255, 255, 255};   // colour and alpha modulation
};

// An opaque fill under the stack: SDL draws such a fill as its plain colour.
struct ComposeFill {
    PixelBox box;
    uint8_t rgba[4];
};

// Composes a stack of pictures over opaque fills, inside a clip, for a region of the screen.
class CanvasCompositor {
public:
    // Whether the ops can be composed exactly (textures present, tiled patterns whose blending
    // does not depend on SDL's blitter history). A picture larger than SDL stretches (a canvas
    // zoomed far in) takes the texel under each pixel's centre.
    static bool Supports(const std::vector<ComposeOp>& ops);

    // Writes the region's pixels (RGBA, `stride` bytes a row, the region's top-left first):
    // the fills, then each op in order, as SDL's software renderer would with `clip` as its
    // clip rectangle on a target of `surfaceW` x `surfaceH` pixels.
    static void Compose(const std::vector<ComposeOp>& ops, const std::vector<ComposeFill>& base,
                        PixelBox clip, int surfaceW, int surfaceH, PixelBox region, uint8_t* out,
                        size_t stride);

    // The screen pixels that rows [first, last) of an op's texture reach.
    static PixelBox RowsOnScreen(const ComposeOp& op, int first, int last);
    // The screen pixels that texels [x0, x1) × [y0, y1) of an op's texture reach.
    static PixelBox AreaOnScreen(const ComposeOp& op, const PixelTexture::Area& area);
};

}  // namespace bw
