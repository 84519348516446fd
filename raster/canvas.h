#pragma once

#include <vector>

#include "platform/pixel_texture.h"
#include "platform/types.h"

namespace bw::raster {

// What a raster operation draws into: a texture, and the frame size that bounds the writes that
// check their position. The two are equal whenever the editor hands a canvas out.
struct Canvas {
    PixelTexture* tex = nullptr;
    Int2 size;

    static Canvas Of(PixelTexture& texture) { return {&texture, texture.size()}; }
    PixelTexture& texture() const { return *tex; }
    bool Inside(Int2 p) const { return p.x >= 0 && p.x < size.x && p.y >= 0 && p.y < size.y; }
};

// The box whose vertical and horizontal centre lines mirror every plotted point, so that an
// ellipse is drawn from one quarter.
struct Mirror {
    Int2 minPos;
    Int2 maxPos;
};

}  // namespace bw::raster
