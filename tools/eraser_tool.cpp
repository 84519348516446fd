/*
 * Clears pixels through the plain raster brushes when no drawing aid is on, and otherwise through
 * a FreehandStroke that remembers the path between calls. Aids are read afresh at each touch and
 * drag, while the stroke's active state carries the route from one call to the next. The settings
 * picture is drawn separately from the current values.
 */
#include "tools/eraser_tool.h"

#include "platform/numeric.h"
#include "raster/brush.h"
#include "tools/brush_size.h"
#include "tools/pencil_tool.h"
#include "tools/tool_options.h"

namespace bw {

namespace {
constexpr Rgba kPreviewRed{1, 0, 0, 1};
}  // namespace

void EraserTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    const FreehandStroke::Aids aids = FreehandStroke::AidsOf(*this, host);
    if (!aids.any()) {
        // A stroke still active here would pull the coming drags onto the aided route.
        stroke.End();
        raster::GPixelBrush(host.CurrentCanvas(), pos, BrushRadius(*this), kTransparent);
        return;
    }
    stroke.Begin(host, aids, pos, kTransparent);
}

void EraserTool::OnDrag(ToolHost& host, Int2 pos, Int2 lastPos) {
    const FreehandStroke::Aids aids = FreehandStroke::AidsOf(*this, host);
    // A stroke begun with aids stays on that route if they are switched off midway; switched on
    // midway, they begin one at lastPos.
    if (!stroke.active() && !aids.any()) {
        raster::GLineOldBrush(host.CurrentCanvas(), lastPos, pos, BrushRadius(*this), kTransparent);
        return;
    }
    stroke.Drag(host, aids, lastPos, pos, kTransparent);
}

void EraserTool::OnRelease(ToolHost&, Int2) {
    stroke.End();
}

void EraserTool::UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) {
    tex.SetPixels(empty);
    float v = currentValues[0];
    auto fillRow = [&tex](int y) {
        for (int x = 0; x < tex.width(); ++x)
            tex.SetPixel(x, y, kPreviewRed);
    };
    if (OptionChoice(*this, option::kPixelPerfect) != 0 && TruncToInt(v) == 0) {
        for (int y = 0; y < tex.height(); ++y)
            fillRow(y);
        for (Int2 p : PixelPerfectArc())
            tex.SetPixel(p.x, p.y, kTransparent);
        tex.Apply();
        return;
    }
    // Both walks stop at the texture's edge, so a value beyond the setting's range cannot write
    // outside it.
    for (int y = 0; y < tex.height() && 7.0f - v > static_cast<float>(y); ++y)
        fillRow(y);
    // Row 7 is the middle: at v = 2 the loop above fills rows 0 to 4 and this one row 10 onwards,
    // leaving 2 * 2 + 1 = 5 clear.
    for (int y = tex.height() - 1; y >= 0 && v + 7.0f < static_cast<float>(y); --y)
        fillRow(y);
    tex.Apply();
}

}  // namespace bw
