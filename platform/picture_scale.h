#pragma once

#include <cstdint>

#include "platform/pixel_texture.h"
#include "platform/types.h"

namespace bw {

// A picture's size fitted inside maxSide × maxSide with its shape kept: the size itself when it
// fits, otherwise the longer side becomes maxSide and the shorter one is rounded, at least 1.
Int2 FittedSize(Int2 size, int32_t maxSide);

// The picture no larger than maxSide on either side: the same texture when it fits, otherwise a
// new one whose every pixel is the source pixel under its centre, as point filtering shows it.
TexturePtr ScaledToFit(TexturePtr picture, int32_t maxSide);

}  // namespace bw
