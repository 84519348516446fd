#include "tools/box_tool.h"

#include <algorithm>

#include "editor/pixel_editor.h"
#include "platform/numeric.h"

namespace bw {

void BoxTool::OnFirstTouch(Int2 pos) {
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

void BoxTool::OnDrag() {
    // A drag this tool did not start (the dropper hands a stroke over) has no preview to draw.
    if (!drawing) return;
    PixelEditor& editor = *PixelEditor::instance;
    preview->SetPixels(empty);
    preview->Apply();

    Int2 to = editor.touchPosG;
    int minX = std::min(pos1.x, to.x);
    int maxX = std::max(pos1.x, to.x);
    int minY = std::min(pos1.y, to.y);
    int maxY = std::max(pos1.y, to.y);
    for (int x = minX; x <= maxX; ++x) {
        editor.GPixelNoApply({x, minY}, editor.CurrentColor());
        editor.GPixelNoApply({x, maxY}, editor.CurrentColor());
    }
    for (int y = minY; y <= maxY; ++y) {
        editor.GPixelNoApply({minX, y}, editor.CurrentColor());
        editor.GPixelNoApply({maxX, y}, editor.CurrentColor());
    }
    preview->Apply();
}

void BoxTool::OnRelease() {
    PixelEditor& editor = *PixelEditor::instance;
    if (!drawing) {
        editor.previewLayer->SetActive(false);
        return;
    }
    // A transparent backdrop means an ordinary stroke; a dimmed one means erase mode.
    editor.GFinalize(!IsTransparent(empty[0]));
    drawing = false;
}

}  // namespace bw
