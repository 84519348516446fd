#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "tools/pixel_tool.h"
#include "tools/spot_queue.h"

namespace bw {

// Fills one connected area of an exact colour.
class BucketTool : public PixelTool {
public:
    // Called when the tap is confirmed: the whole fill happens here, on a copy of the layer.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;

private:
    // Pixels each run may paint; it bounds the recursion to one more step than this.
    static constexpr int32_t kRunBudget = 128;

    void PaintPixel(Int2 pos, Rgba startColor);
    size_t IndexOf(Int2 pos) const {
        return static_cast<size_t>(pos.y) * static_cast<size_t>(width) + static_cast<size_t>(pos.x);
    }

    // Working copy of the layer, kept until the next fill replaces it.
    std::vector<Rgba> pixels;
    SpotQueue contSpots;
    int32_t remainingSpread = 0;
    // Fixed for one fill.
    int32_t width = 0;
    int32_t height = 0;
    Rgba fillColor;
};

}  // namespace bw
