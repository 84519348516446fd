#pragma once

#include "tools/pixel_tool.h"

namespace bw {

// Drags a straight line with a live preview and commits it on release.
class LineTool : public PixelTool {
};

}  // namespace bw
