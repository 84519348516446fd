#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "tools/pixel_tool.h"
#include "tools/spot_queue.h"

namespace bw {

// Outlines the tapped shape from outside.
class OutlineTool : public PixelTool {
public:
    // Called when the tap is confirmed: the whole outline happens here, on a copy of the layer.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;

private:
    // Positions each run may handle, shape and outline alike; it bounds the recursion depth.
    static constexpr int32_t kRunBudget = 128;

    void Spread(Int2 pos);
    size_t IndexOf(Int2 pos) const {
        return static_cast<size_t>(pos.y) * static_cast<size_t>(width) + static_cast<size_t>(pos.x);
    }

    std::vector<Rgba> pixels;
    // visited[y * width + x]; bytes rather than vector<bool> to keep the hot test cheap.
    std::vector<uint8_t> visited;
    SpotQueue contSpots;
    int32_t remainingSpread = 0;
    // Fixed for one outline.
    int32_t width = 0;
    int32_t height = 0;
    Rgba outlineColor;
};

}  // namespace bw
