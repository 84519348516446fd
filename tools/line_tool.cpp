#include "tools/line_tool.h"

#include "editor/pixel_editor.h"
#include "tools/pencil_tool.h"

namespace bw {

void LineTool::OnFirstTouch(Int2 pos) {
    stroke.Begin(pos, true);
}

void LineTool::OnDrag() {
    if (!stroke.Restart()) return;
    PixelEditor& editor = *PixelEditor::instance;
    editor.GLine(stroke.pos1, editor.touchPosG, editor.CurrentColor());
}

void LineTool::OnRelease() {
    stroke.Finish();
}

void LineTool::UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& blank) {
    DrawBandPreview(tex, blank, currentValues[0]);
}

}  // namespace bw
