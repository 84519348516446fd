/*
 * Draws a box between two dragged corners, live in a preview until release. The stroke object
 * carries the state from call to call: the first touch sets its fixed corner, each drag rebuilds
 * the box from that corner, and the release hands over to its finish. Drags and the settings
 * picture share one drawing routine, which leaves applying the texture to its caller.
 */
#include "tools/box_tool.h"

#include <algorithm>

#include "raster/pixel_writes.h"
#include "tools/tool_options.h"

namespace bw {

namespace {
constexpr Rgba kPreviewRed{1, 0, 0, 1};

// The rectangle of two corners: its outline, or every pixel of it; does not apply.
void DrawBox(raster::Canvas canvas, Int2 a, Int2 b, Rgba color, bool filled) {
    int minX = std::min(a.x, b.x);
    int maxX = std::max(a.x, b.x);
    int minY = std::min(a.y, b.y);
    int maxY = std::max(a.y, b.y);
    if (filled) {
        for (int y = minY; y <= maxY; ++y)
            for (int x = minX; x <= maxX; ++x)
                raster::GPixelNoApply(canvas, {x, y}, color);
        return;
    }
    // Corners, and all of a box one pixel high or wide, are written twice in the same colour.
    for (int x = minX; x <= maxX; ++x) {
        raster::GPixelNoApply(canvas, {x, minY}, color);
        raster::GPixelNoApply(canvas, {x, maxY}, color);
    }
    for (int y = minY; y <= maxY; ++y) {
        raster::GPixelNoApply(canvas, {minX, y}, color);
        raster::GPixelNoApply(canvas, {maxX, y}, color);
    }
}

}  // namespace

void BoxTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    stroke.Begin(host, pos, true);
}

void BoxTool::OnDrag(ToolHost& host, Int2 to, Int2) {
    // A refused restart leaves this drag undrawn.
    if (!stroke.Restart()) return;
    DrawBox(host.CurrentCanvas(), stroke.pos1, to, host.CurrentColor(),
            OptionChoice(*this, option::kFilled) != 0);
    stroke.preview->Apply();
    stroke.Mirror();
}

void BoxTool::OnRelease(ToolHost& host, Int2) {
    stroke.Finish(host);
}

void BoxTool::UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) {
    // A tool made without its aids has nothing to show.
    if (settings.empty()) return;
    tex.SetPixels(empty);
    // Both corners are included, so the sample is 12 pixels wide and 10 high.
    DrawBox(raster::Canvas::Of(tex), {2, 3}, {13, 12}, kPreviewRed,
            OptionChoice(*this, option::kFilled) != 0);
    tex.Apply();
}

}  // namespace bw
