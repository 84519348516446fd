#pragma once

#include "platform/types.h"
#include "raster/canvas.h"

// Square brushes: a stroke of brush radius n paints the (2n + 1)-pixel square centred on each
// pixel its walk visits, cut at the frame's edges. Radius 0 is exactly the one-pixel stroke of
// GPixel, GLineOld and GLine.
namespace bw::raster {

// The square of side 2 × radius + 1 centred on `center`, inside the frame; does not apply.
void StampSquare(Canvas canvas, Int2 center, int radius, Rgba color);

// One brush print at pos; applies.
void GPixelBrush(Canvas canvas, Int2 pos, int radius, Rgba color);
// The truncating walk of GLineOld with a print at every pixel; applies.
void GLineOldBrush(Canvas canvas, Int2 pos1, Int2 pos2, int radius, Rgba color);
// The rounding walk of GLine with a print at every pixel; applies.
void GLineBrush(Canvas canvas, Int2 pos1, Int2 pos2, int radius, Rgba color);

}  // namespace bw::raster
