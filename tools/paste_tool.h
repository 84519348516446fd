#pragma once

#include "tools/pixel_tool.h"

namespace bw {

// Shows the copy buffer under the finger and commits it on release.
class PasteTool : public PixelTool {
};

}  // namespace bw
