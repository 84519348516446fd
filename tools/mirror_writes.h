#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel_texture.h"
#include "tools/symmetry.h"

// The mirror images of what a tool has written, for the tools that write a whole shape or area
// first: the shapes in the preview, and the area tools on the layer. Each pixel's image takes
// the pixel's very bytes. All pixels are read before any image is written, so an image never
// copies another image; where the images of two written pixels fall on one place, the one
// written later in row order wins. Images outside the texture are dropped. Neither applies.
namespace bw::mirror {

// Every pixel of `tex` whose bytes differ from `backdrop` (a whole-pixel value as
// PixelTexture::FillSpan takes it) is copied to its images.
void MirrorDrawn(PixelTexture& tex, uint32_t backdrop, const SymmetryAxes& axes);

// Every pixel of `tex` whose bytes differ from `before` (the texture's bytes before the tool
// wrote) is copied to its images.
void MirrorChanges(PixelTexture& tex, const std::vector<uint8_t>& before, const SymmetryAxes& axes);

}  // namespace bw::mirror
