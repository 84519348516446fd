#include "editor/pixel_editor.h"
#include "platform/numeric.h"
#include "raster/raster_detail.h"

namespace bw {

ImageLayer& PixelEditor::CurrentLayer() {
    return *images[currentImage]->layers[currentLayer];
}

PixelTexture& PixelEditor::PreviewTex() {
    return *previewLayer->texture;
}

PixelTexture& PixelEditor::CurrentTex() {
    if (previewLayer && previewLayer->active() && previewLayer->texture)
        return *previewLayer->texture;
    return *CurrentLayer().tex;
}

void PixelEditor::GPixel(Int2 pos, Rgba color) {
    PixelTexture& tex = CurrentTex();
    tex.SetPixel(pos.x, pos.y, color);
    tex.Apply();
}

void PixelEditor::GPixelNoApply(Int2 pos, Rgba color) {
    if (pos.x < 0 || pos.x >= currentSize.x || pos.y < 0 || pos.y >= currentSize.y) return;
    CurrentTex().SetPixel(pos.x, pos.y, color);
}

std::vector<Rgba> PixelEditor::GetPixels() {
    return CurrentLayer().tex->GetPixels();
}

void PixelEditor::SetPixels(const std::vector<Rgba>& newPixels) {
    PixelTexture& tex = *CurrentLayer().tex;
    tex.SetPixels(newPixels);
    tex.Apply();
}

std::vector<Rgba> PixelEditor::GetEmptyColors(Rgba color) {
    size_t count = static_cast<size_t>(currentSize.x) * static_cast<size_t>(currentSize.y);
    return std::vector<Rgba>(count, PreviewBackdrop(color));
}

void PixelEditor::GFinalize(bool clear) {
    PixelTexture& preview = PreviewTex();
    PixelTexture& layer = *CurrentLayer().tex;
    for (int x = 0; x < currentSize.x; ++x) {
        for (int y = 0; y < currentSize.y; ++y) {
            Rgba p = preview.GetPixel(x, y);
            if (IsTransparent(p) == clear) layer.SetPixel(x, y, p);
        }
    }
    layer.Apply();
    previewLayer->SetActive(false);
}

}  // namespace bw
