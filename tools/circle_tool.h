#pragma once

#include "tools/pixel_tool.h"

namespace bw {

// Drags an ellipse outline with a live preview and commits it on release.
class CircleTool : public PixelTool {
};

}  // namespace bw
