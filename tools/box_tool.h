#pragma once

#include "tools/pixel_tool.h"

namespace bw {

// Drags a rectangle outline with a live preview and commits it on release.
class BoxTool : public PixelTool {
};

}  // namespace bw
