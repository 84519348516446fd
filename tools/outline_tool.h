#pragma once

#include "tools/pixel_tool.h"

namespace bw {

// Outlines the tapped shape from outside.
class OutlineTool : public PixelTool {
};

}  // namespace bw
