#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "tools/area_spans.h"
#include "tools/pixel_tool.h"

namespace bw {

class PixelTexture;

// Fills one connected area of an exact colour.
class BucketTool : public PixelTool {
public:
    // Called when the tap is confirmed: the whole fill happens here, in the layer's own bytes.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;

private:
    // Paints the area span by span (tools/area_spans.h). Colours read from the layer are whole
    // bytes, so two of them match exactly when their bytes are equal: the search compares 32-bit
    // pixels.
    void FillSpans(PixelTexture& layer, Int2 pos, uint32_t start, uint32_t fill);

    AreaSpans spans;
};

}  // namespace bw
