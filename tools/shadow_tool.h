#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "tools/pixel_tool.h"

namespace bw {

// Darkens the lower and right edges of a one-coloured area.
class ShadowTool : public PixelTool {
public:
    // Called when the tap is confirmed: the whole shading happens here, on a copy of the layer.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;

private:
    // Handles one position and leaves its four neighbours on `pending`.
    void Spread(Int2 pos);
    size_t IndexOf(Int2 pos) const {
        return static_cast<size_t>(pos.y) * static_cast<size_t>(width) + static_cast<size_t>(pos.x);
    }

    // Every colour test reads this unchanged copy, so fresh shadow never counts as an edge.
    std::vector<Rgba> startPixels;
    std::vector<Rgba> pixels;
    // visited[y * width + x].
    std::vector<uint8_t> visited;
    // An area can cover the whole frame (65,536 pixels), far deeper than the call stack allows,
    // so the spread keeps its own stack. Neighbours go on in reverse so that they come off in the
    // order up, down, left, right.
    std::vector<Int2> pending;
    Rgba startColor;
    Rgba shadowColor;
    bool drawUp = false;
    bool drawDown = true;
    bool drawLeft = false;
    bool drawRight = true;
    Rgba upColor;
    Rgba downColor;
    Rgba leftColor;
    Rgba rightColor;
    Rgba blank{0, 0, 0, 0};
    bool farUp = false;
    bool farDown = false;
    bool farLeft = false;
    bool farRight = false;
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace bw
