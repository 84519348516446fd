#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "tools/pixel_tool.h"

namespace bw {

// Fills one connected area of an exact colour.
class BucketTool : public PixelTool {
public:
    // Called when the tap is confirmed: the whole fill happens here, on a copy of the layer.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;

private:
    // Paints the area row by row: each span of start-coloured pixels at once, the rows above
    // and below it searched for spans still to paint. An explicit stack keeps the depth bounded
    // whatever the area's shape.
    void FillSpans(Int2 pos, Rgba startColor);

    // Working copy of the layer, kept until the next fill replaces it.
    std::vector<Rgba> pixels;
    // Spans waiting to be searched: a row and the first and last column of the span that led
    // there.
    struct Seed {
        int32_t y, x0, x1;
    };
    std::vector<Seed> seeds;
    // Fixed for one fill.
    int32_t width = 0;
    int32_t height = 0;
    Rgba fillColor;
};

}  // namespace bw
