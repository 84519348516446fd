#include "tools/pencil_tool.h"

#include <algorithm>

#include "platform/numeric.h"
#include "raster/brush.h"
#include "tools/brush_size.h"

namespace bw {

namespace {
constexpr Rgba kPreviewRed{1, 0, 0, 1};
}  // namespace

void PencilTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    raster::GPixelBrush(host.CurrentCanvas(), pos, BrushRadius(*this), host.CurrentColor());
}

void PencilTool::OnDrag(ToolHost& host, Int2 pos, Int2 lastPos) {
    raster::GLineOldBrush(host.CurrentCanvas(), lastPos, pos, BrushRadius(*this),
                          host.CurrentColor());
}

void PencilTool::UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) {
    DrawBandPreview(tex, empty, currentValues[0]);
}

void DrawBandPreview(PixelTexture& tex, const std::vector<Rgba>& empty, float value) {
    tex.SetPixels(empty);
    int n = TruncToInt(value);
    // Rows past the texture are dropped, so a value beyond the setting's range cannot write
    // outside it.
    int first = std::max(7 - n, 0);
    int last = std::min(n + 7, tex.height() - 1);
    for (int y = first; y <= last; ++y)
        for (int x = 0; x < tex.width(); ++x)
            tex.SetPixel(x, y, kPreviewRed);
    tex.Apply();
}

}  // namespace bw
