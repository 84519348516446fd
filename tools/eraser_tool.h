#pragma once

#include "tools/pixel_tool.h"

namespace bw {

// Makes the pixels under the finger transparent.
class EraserTool : public PixelTool {
};

}  // namespace bw
