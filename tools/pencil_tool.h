#pragma once

#include "tools/pixel_tool.h"

namespace bw {

// Paints the pixels under the finger in the current colour.
class PencilTool : public PixelTool {
};

}  // namespace bw
