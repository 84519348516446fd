#pragma once

#include "tools/pixel_tool.h"

namespace bw {

// Fills one connected area of an exact colour.
class BucketTool : public PixelTool {
};

}  // namespace bw
