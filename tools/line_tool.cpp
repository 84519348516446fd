#include "tools/line_tool.h"

#include "editor/pixel_editor.h"
#include "platform/numeric.h"
#include "tools/pencil_tool.h"

namespace bw {

void LineTool::OnFirstTouch(Int2 pos) {
    PixelEditor& editor = *PixelEditor::instance;
    pos1 = pos;
    editor.previewLayer->SetActive(true);
    empty = editor.GetEmptyColors(editor.CurrentColor());
    preview = editor.previewLayer->texture;
    preview->SetPixels(empty);
    preview->SetPixel(pos.x, pos.y, editor.CurrentColor());
    preview->Apply();
    drawing = true;
}

void LineTool::OnDrag() {
    // A drag this tool did not start (the dropper hands a stroke over) has no preview to draw.
    if (!drawing) return;
    PixelEditor& editor = *PixelEditor::instance;
    preview->SetPixels(empty);
    preview->Apply();
    editor.GLine(pos1, editor.touchPosG, editor.CurrentColor());
}

void LineTool::OnRelease() {
    PixelEditor& editor = *PixelEditor::instance;
    if (!drawing) {
        editor.previewLayer->SetActive(false);
        return;
    }
    // A transparent backdrop means an ordinary stroke; a dimmed one means erase mode.
    editor.GFinalize(!IsTransparent(empty[0]));
    drawing = false;
}

void LineTool::UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& blank) {
    DrawBandPreview(tex, blank, currentValues[0]);
}

}  // namespace bw
