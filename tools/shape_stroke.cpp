#include "tools/shape_stroke.h"

#include "editor/pixel_editor.h"
#include "platform/numeric.h"

namespace bw {

void ShapeStroke::Begin(Int2 pos, bool markStart) {
    PixelEditor& editor = *PixelEditor::instance;
    pos1 = pos;
    editor.previewLayer->SetActive(true);
    empty = editor.GetEmptyColors(editor.CurrentColor());
    preview = editor.previewLayer->texture;
    preview->SetPixels(empty);
    if (markStart) preview->SetPixel(pos.x, pos.y, editor.CurrentColor());
    preview->Apply();
    drawing = true;
}

bool ShapeStroke::Restart() {
    if (!drawing) return false;
    preview->SetPixels(empty);
    preview->Apply();
    return true;
}

void ShapeStroke::Finish(const std::function<void()>& beforeCommit) {
    PixelEditor& editor = *PixelEditor::instance;
    if (!drawing) {
        editor.previewLayer->SetActive(false);
        return;
    }
    if (beforeCommit) beforeCommit();
    // A transparent backdrop means an ordinary stroke; a dimmed one means erase mode.
    editor.GFinalize(!IsTransparent(empty[0]));
    drawing = false;
}

}  // namespace bw
