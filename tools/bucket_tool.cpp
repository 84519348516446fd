#include "tools/bucket_tool.h"

#include "editor/pixel_editor.h"
#include "platform/numeric.h"

namespace bw {

void BucketTool::OnFirstTouch(Int2 pos) {
    PixelEditor& editor = *PixelEditor::instance;
    pixels = editor.GetPixels();
    width = editor.currentSize.x;
    height = editor.currentSize.y;
    fillColor = editor.CurrentColor();
    // Painted pixels must never match the start colour again, or the fill would not end.
    if (ColorsMatchExactly(pixels[IndexOf(pos)], fillColor)) return;

    contSpots.Reset(editor.currentSize);
    remainingSpread = kRunBudget;
    Rgba startColor = pixels[IndexOf(pos)];
    PaintPixel(pos, startColor);
    while (!contSpots.empty()) {
        Int2 spot = contSpots.TakeFirst();
        // An earlier run may have painted it since it was queued.
        if (!ColorsMatchExactly(pixels[IndexOf(spot)], startColor)) continue;
        remainingSpread = kRunBudget;
        PaintPixel(spot, startColor);
    }
    editor.SetPixels(pixels);
}

void BucketTool::PaintPixel(Int2 pos, Rgba startColor) {
    if (pos.x < 0 || pos.y < 0 || pos.x >= width || pos.y >= height) return;
    Rgba& pixel = pixels[IndexOf(pos)];
    if (!ColorsMatchExactly(pixel, startColor)) return;
    if (remainingSpread <= 0) {
        contSpots.Add(pos);
        return;
    }
    remainingSpread = remainingSpread - 1;
    pixel = fillColor;
    PaintPixel({pos.x, pos.y + 1}, startColor);
    PaintPixel({pos.x, pos.y - 1}, startColor);
    PaintPixel({pos.x - 1, pos.y}, startColor);
    PaintPixel({pos.x + 1, pos.y}, startColor);
}

}  // namespace bw
