#include "tools/brush_size.h"

#include "platform/numeric.h"
#include "tools/pixel_tool.h"

namespace bw {

int BrushRadius(const PixelTool& tool) {
    if (tool.currentValues.empty()) return 0;
    float v = tool.currentValues[0];
    // Written so that NaN also gives the plain one-pixel stroke.
    if (!(v >= 1)) return 0;
    if (v >= static_cast<float>(kMaxBrushRadius)) return kMaxBrushRadius;
    return TruncToInt(v);
}

}  // namespace bw
