#include "editor/pixel_editor.h"

namespace bw {

// Placeholder walks until the line rasterisers land.
void PixelEditor::GLineOld(Int2 pos1, Int2 pos2, Rgba color) {
    PixelTexture& tex = CurrentTex();
    tex.SetPixel(pos1.x, pos1.y, color);
    tex.SetPixel(pos2.x, pos2.y, color);
    tex.Apply();
}

void PixelEditor::GLine(Int2 pos1, Int2 pos2, Rgba color) {
    GLine(pos1, pos2, color, false, {0, 0}, {0, 0});
}

void PixelEditor::GLine(Int2 pos1, Int2 pos2, Rgba color, bool, Int2, Int2) {
    GLineOld(pos1, pos2, color);
}

void PixelEditor::SetCirclePixel(int x, int y, Int2 minPos, Int2 maxPos, Rgba color) {
    PixelTexture& tex = CurrentTex();
    int xm = minPos.x + maxPos.x - x, ym = minPos.y + maxPos.y - y;
    tex.SetPixel(x, y, color);
    tex.SetPixel(xm, y, color);
    tex.SetPixel(x, ym, color);
    tex.SetPixel(xm, ym, color);
}

}  // namespace bw
