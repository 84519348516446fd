#include "tools/circle_tool.h"

#include <cstdlib>

#include "editor/pixel_editor.h"

namespace bw {

void CircleTool::OnFirstTouch(Int2 pos) {
    stroke.Begin(pos, false);
}

void CircleTool::OnDrag() {
    if (!stroke.Restart()) return;
    PixelEditor& editor = *PixelEditor::instance;
    editor.GCircle(stroke.pos1, editor.touchPosG, editor.CurrentColor());
}

void CircleTool::OnRelease() {
    stroke.Finish([this] {
        Int2 from = stroke.pos1, to = PixelEditor::instance->touchPosG;
        if (std::abs(to.x - from.x) < 1 || std::abs(to.y - from.y) < 1) return;
        // Neither the markers nor outline pixels in the box's corners are committed. The corners
        // go back to the backdrop, the dimmed one in erase mode, so the layer's corners stay.
        Rgba backdrop = stroke.empty[0];
        PixelTexture& preview = *stroke.preview;
        preview.SetPixel(from.x, from.y, backdrop);
        preview.SetPixel(to.x, to.y, backdrop);
        preview.SetPixel(from.x, to.y, backdrop);
        preview.SetPixel(to.x, from.y, backdrop);
    });
}

}  // namespace bw
