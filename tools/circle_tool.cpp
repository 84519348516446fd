#include "tools/circle_tool.h"

#include <cstdlib>

#include "raster/ellipse.h"

namespace bw {

void CircleTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    stroke.Begin(host, pos, false);
}

void CircleTool::OnDrag(ToolHost& host, Int2 pos, Int2) {
    if (!stroke.Restart()) return;
    raster::GCircle(host.CurrentCanvas(), stroke.pos1, pos, host.CurrentColor());
}

void CircleTool::OnRelease(ToolHost& host, Int2 pos) {
    stroke.Finish(host, [this, pos] {
        Int2 from = stroke.pos1, to = pos;
        if (std::abs(to.x - from.x) < 1 || std::abs(to.y - from.y) < 1) return;
        // Neither the markers nor outline pixels in the box's corners are committed. The corners
        // go back to the backdrop, the dimmed one in erase mode, so the layer's corners stay.
        Rgba backdrop = stroke.empty[0];
        PixelTexture& preview = *stroke.preview;
        preview.SetPixel(from.x, from.y, backdrop);
        preview.SetPixel(to.x, to.y, backdrop);
        preview.SetPixel(from.x, to.y, backdrop);
        preview.SetPixel(to.x, from.y, backdrop);
    });
}

}  // namespace bw
