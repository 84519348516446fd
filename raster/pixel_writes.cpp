/*
 * Writes single pixels or whole pixel arrays to a canvas's texture and merges a finished preview
 * into a layer.
 */
#include "raster/pixel_writes.h"

#include "platform/numeric.h"

namespace bw::raster {

void GPixel(Canvas canvas, Int2 pos, Rgba color) {
    canvas.tex->SetPixel(pos.x, pos.y, color);
    canvas.tex->Apply();
}

void GPixelNoApply(Canvas canvas, Int2 pos, Rgba color) {
    if (!canvas.Inside(pos)) return;
    canvas.tex->SetPixel(pos.x, pos.y, color);
}

std::vector<Rgba> GetPixels(Canvas canvas) {
    return canvas.tex->GetPixels();
}

void SetPixels(Canvas canvas, const std::vector<Rgba>& pixels) {
    canvas.tex->SetPixels(pixels);
    canvas.tex->Apply();
}

Rgba PreviewBackdrop(Rgba color) {
    return Rgba{0, 0, 0, IsTransparent(color) ? 0.3f : 0.0f};
}

std::vector<Rgba> GetEmptyColors(Int2 size, Rgba color) {
    // Both sides are widened first so the product is not computed in int.
    size_t count = static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
    return std::vector<Rgba>(count, PreviewBackdrop(color));
}

void GFinalize(const PixelTexture& preview, PixelTexture& layer, Int2 size, bool clear) {
    for (int x = 0; x < size.x; ++x) {
        for (int y = 0; y < size.y; ++y) {
            Rgba p = preview.GetPixel(x, y);
            // When erasing, the dimmed backdrop has alpha 0.3 and so does not count as
            // transparent; it is skipped, and only the cut-out pixels reach the layer.
            if (IsTransparent(p) == clear) layer.SetPixel(x, y, p);
        }
    }
    layer.Apply();
}

}  // namespace bw::raster
