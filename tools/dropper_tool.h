#pragma once

#include "tools/pixel_tool.h"

namespace bw {

// Picks the touched pixel's colour into the palette, then hands back to the previous tool.
class DropperTool : public PixelTool {
};

}  // namespace bw
