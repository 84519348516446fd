#pragma once

#include "tools/pixel_tool.h"

namespace bw {

// Selects a rectangle and copies it into the copy buffer.
class CopyTool : public PixelTool {
};

}  // namespace bw
