#pragma once

#include <vector>

#include "platform/types.h"
#include "raster/canvas.h"

// Single pixels, whole layers, the preview backdrop and the commit of a preview.
namespace bw::raster {

// Writes one pixel and applies the texture.
void GPixel(Canvas canvas, Int2 pos, Rgba color);
// Writes one pixel if it lies inside the frame; does not apply.
void GPixelNoApply(Canvas canvas, Int2 pos, Rgba color);

// All pixels, bottom row first; and their replacement, which applies.
std::vector<Rgba> GetPixels(Canvas canvas);
void SetPixels(Canvas canvas, const std::vector<Rgba>& pixels);

// The colour a preview is reset to before a shape is drawn in `color`: translucent black in
// erase mode, so the shape shows as a cut-out in a dimmed canvas.
Rgba PreviewBackdrop(Rgba color);
// A frame-sized array of that backdrop.
std::vector<Rgba> GetEmptyColors(Int2 size, Rgba color);

// Copies the preview into the layer over the frame's area: its drawn pixels, or with `clear`
// its transparent ones (erase mode); applies the layer.
void GFinalize(const PixelTexture& preview, PixelTexture& layer, Int2 size, bool clear);

}  // namespace bw::raster
