#include "tools/circle_tool.h"

#include <cstdlib>

#include "editor/pixel_editor.h"
#include "platform/numeric.h"

namespace bw {

void CircleTool::OnFirstTouch(Int2 pos) {
    PixelEditor& editor = *PixelEditor::instance;
    pos1 = pos;
    editor.previewLayer->SetActive(true);
    empty = editor.GetEmptyColors(editor.CurrentColor());
    preview = editor.previewLayer->texture;
    preview->SetPixels(empty);
    preview->Apply();
    drawing = true;
}

void CircleTool::OnDrag() {
    // A drag this tool did not start (the dropper hands a stroke over) has no preview to draw.
    if (!drawing) return;
    PixelEditor& editor = *PixelEditor::instance;
    preview->SetPixels(empty);
    preview->Apply();
    editor.GCircle(pos1, editor.touchPosG, editor.CurrentColor());
}

void CircleTool::OnRelease() {
    PixelEditor& editor = *PixelEditor::instance;
    if (!drawing) {
        editor.previewLayer->SetActive(false);
        return;
    }
    Int2 to = editor.touchPosG;
    if (std::abs(to.x - pos1.x) >= 1 && std::abs(to.y - pos1.y) >= 1) {
        // Neither the markers nor outline pixels in the box's corners are committed. The corners
        // go back to the backdrop, the dimmed one in erase mode, so the layer's corners stay.
        Rgba backdrop = empty[0];
        preview->SetPixel(pos1.x, pos1.y, backdrop);
        preview->SetPixel(to.x, to.y, backdrop);
        preview->SetPixel(pos1.x, to.y, backdrop);
        preview->SetPixel(to.x, pos1.y, backdrop);
    }
    // A transparent backdrop means an ordinary stroke; a dimmed one means erase mode.
    editor.GFinalize(!IsTransparent(empty[0]));
    drawing = false;
}

}  // namespace bw
