/*
 * Each drag that Restart lets through draws the whole line anew, from the stroke's first position
 * to the finger. Mirror comes after the brush, so that the line is there when its images are made.
 */
#include "tools/line_tool.h"

#include "raster/brush.h"
#include "tools/brush_size.h"
#include "tools/pencil_tool.h"

namespace bw {

void LineTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    stroke.Begin(host, pos, true, BrushRadius(*this));
}

void LineTool::OnDrag(ToolHost& host, Int2 pos, Int2) {
    if (!stroke.Restart()) return;
    raster::GLineBrush(host.CurrentCanvas(), stroke.pos1, pos, BrushRadius(*this),
                       host.CurrentColor());
    stroke.Mirror();
}

void LineTool::OnRelease(ToolHost& host, Int2) {
    stroke.Finish(host);
}

void LineTool::UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& blank) {
    DrawBandPreview(tex, blank, currentValues[0]);
}

}  // namespace bw
