#include "tools/outline_tool.h"

#include "raster/pixel_writes.h"
#include "tools/mirror_writes.h"

namespace bw {

void OutlineTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    const raster::Canvas layer = host.LayerCanvas();
    // With symmetry the images of what changed are written after it.
    const SymmetryAxes axes = host.Symmetry();
    std::vector<uint8_t> before;
    if (axes.on()) before = layer.tex->bytes();
    pixels = raster::GetPixels(layer);
    width = layer.size.x;
    height = layer.size.y;
    if (pixels[IndexOf(pos)].a == 0.0f) return;

    visited.assign(pixels.size(), 0);
    contSpots.Reset(layer.size);
    remainingSpread = kRunBudget;
    outlineColor = host.CurrentColor();
    // An invisible outline would be no outline at all.
    if (outlineColor.a == 0.0f) outlineColor = kBlack;

    Spread(pos);
    while (!contSpots.empty()) {
        Int2 spot = contSpots.TakeFirst();
        if (visited[IndexOf(spot)]) continue;
        remainingSpread = kRunBudget;
        Spread(spot);
    }
    raster::SetPixels(layer, pixels);
    if (!axes.on()) return;
    mirror::MirrorChanges(*layer.tex, before, axes);
    layer.tex->Apply();
}

void OutlineTool::Spread(Int2 pos) {
    if (pos.x < 0 || pos.y < 0 || pos.x >= width || pos.y >= height) return;
    size_t index = IndexOf(pos);
    if (visited[index]) return;
    if (remainingSpread <= 0) {
        contSpots.Add(pos);
        return;
    }
    // Marked before painting, so a fresh outline pixel is never taken for part of the shape.
    visited[index] = 1;
    remainingSpread = remainingSpread - 1;
    if (pixels[index].a != 0.0f) {
        Spread({pos.x, pos.y + 1});
        Spread({pos.x, pos.y - 1});
        Spread({pos.x - 1, pos.y});
        Spread({pos.x + 1, pos.y});
    } else {
        pixels[index] = outlineColor;
    }
}

}  // namespace bw
