#include "tools/box_tool.h"

#include <algorithm>

#include "raster/pixel_writes.h"

namespace bw {

void BoxTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    stroke.Begin(host, pos, true);
}

void BoxTool::OnDrag(ToolHost& host, Int2 to, Int2) {
    if (!stroke.Restart()) return;
    const raster::Canvas canvas = host.CurrentCanvas();
    const Rgba color = host.CurrentColor();
    int minX = std::min(stroke.pos1.x, to.x);
    int maxX = std::max(stroke.pos1.x, to.x);
    int minY = std::min(stroke.pos1.y, to.y);
    int maxY = std::max(stroke.pos1.y, to.y);
    for (int x = minX; x <= maxX; ++x) {
        raster::GPixelNoApply(canvas, {x, minY}, color);
        raster::GPixelNoApply(canvas, {x, maxY}, color);
    }
    for (int y = minY; y <= maxY; ++y) {
        raster::GPixelNoApply(canvas, {minX, y}, color);
        raster::GPixelNoApply(canvas, {maxX, y}, color);
    }
    stroke.preview->Apply();
}

void BoxTool::OnRelease(ToolHost& host, Int2) {
    stroke.Finish(host);
}

}  // namespace bw
