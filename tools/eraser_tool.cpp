#include "tools/eraser_tool.h"

#include "raster/brush.h"
#include "tools/brush_size.h"

namespace bw {

namespace {
constexpr Rgba kPreviewRed{1, 0, 0, 1};
}  // namespace

void EraserTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    raster::GPixelBrush(host.CurrentCanvas(), pos, BrushRadius(*this), kTransparent);
}

void EraserTool::OnDrag(ToolHost& host, Int2 pos, Int2 lastPos) {
    raster::GLineOldBrush(host.CurrentCanvas(), lastPos, pos, BrushRadius(*this), kTransparent);
}

void EraserTool::UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) {
    tex.SetPixels(empty);
    float v = currentValues[0];
    auto fillRow = [&tex](int y) {
        for (int x = 0; x < tex.width(); ++x)
            tex.SetPixel(x, y, kPreviewRed);
    };
    // Both walks stop at the texture's edge, so a value beyond the setting's range cannot write
    // outside it.
    for (int y = 0; y < tex.height() && 7.0f - v > static_cast<float>(y); ++y)
        fillRow(y);
    for (int y = tex.height() - 1; y >= 0 && v + 7.0f < static_cast<float>(y); --y)
        fillRow(y);
    tex.Apply();
}

}  // namespace bw
