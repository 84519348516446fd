#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "tools/pixel_tool.h"

namespace bw {

class PixelTexture;

// Fills one connected area of an exact colour.
class BucketTool : public PixelTool {
public:
    // Called when the tap is confirmed: the whole fill happens here, in the layer's own bytes.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;

private:
    // Paints the area row by row: each span of start-coloured pixels at once, the rows above
    // and below it searched for spans still to paint. An explicit stack keeps the depth bounded
    // whatever the area's shape. Colours read from the layer are whole bytes, so two of them
    // match exactly when their bytes are equal: the search compares 32-bit pixels.
    void FillSpans(PixelTexture& layer, Int2 pos, uint32_t start, uint32_t fill);

    // Spans waiting to be searched: a row and the first and last column of the span that led
    // there.
    struct Seed {
        int32_t y, x0, x1;
    };
    std::vector<Seed> seeds;
    // Fixed for one fill.
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace bw
