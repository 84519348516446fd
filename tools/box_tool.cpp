#include "tools/box_tool.h"

#include <algorithm>

#include "editor/pixel_editor.h"

namespace bw {

void BoxTool::OnFirstTouch(Int2 pos) {
    stroke.Begin(pos, true);
}

void BoxTool::OnDrag() {
    if (!stroke.Restart()) return;
    PixelEditor& editor = *PixelEditor::instance;

    Int2 to = editor.touchPosG;
    int minX = std::min(stroke.pos1.x, to.x);
    int maxX = std::max(stroke.pos1.x, to.x);
    int minY = std::min(stroke.pos1.y, to.y);
    int maxY = std::max(stroke.pos1.y, to.y);
    for (int x = minX; x <= maxX; ++x) {
        editor.GPixelNoApply({x, minY}, editor.CurrentColor());
        editor.GPixelNoApply({x, maxY}, editor.CurrentColor());
    }
    for (int y = minY; y <= maxY; ++y) {
        editor.GPixelNoApply({minX, y}, editor.CurrentColor());
        editor.GPixelNoApply({maxX, y}, editor.CurrentColor());
    }
    stroke.preview->Apply();
}

void BoxTool::OnRelease() {
    stroke.Finish();
}

}  // namespace bw
