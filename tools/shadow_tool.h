#pragma once

#include "tools/pixel_tool.h"

namespace bw {

// Darkens the lower and right edges of a one-coloured area.
class ShadowTool : public PixelTool {
};

}  // namespace bw
