#include "tools/bucket_tool.h"

#include "platform/numeric.h"
#include "raster/pixel_writes.h"

namespace bw {

void BucketTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    const raster::Canvas layer = host.LayerCanvas();
    pixels = raster::GetPixels(layer);
    width = layer.size.x;
    height = layer.size.y;
    fillColor = host.CurrentColor();
    // Painted pixels must never match the start colour again, or the fill would not end.
    if (ColorsMatchExactly(pixels[IndexOf(pos)], fillColor)) return;

    contSpots.Reset(layer.size);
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
    raster::SetPixels(layer, pixels);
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
