// The editor's raster operations: each draws into the texture drawing goes to now (the preview
// while it is shown, otherwise the current layer) through the free functions of raster/.

#include "editor/pixel_editor.h"
#include "raster/ellipse.h"
#include "raster/lines.h"
#include "raster/pixel_writes.h"

namespace bw {

// Both indices must be in range before this is called: nothing is checked here, and an index of -1
// cast to size_t would reach far past the end.
ImageLayer& PixelEditor::CurrentLayer() {
    return *images()[static_cast<size_t>(currentImage())]
                ->layers[static_cast<size_t>(currentLayer())];
}

PixelTexture& PixelEditor::PreviewTex() {
    return *previewLayer->texture;
}

// The preview takes the drawing while it is active and has a texture, so one drawing call serves
// both a draft and a direct write. Hiding the preview sends the next call to the layer.
PixelTexture& PixelEditor::CurrentTex() {
    if (previewLayer && previewLayer->active() && previewLayer->texture)
        return *previewLayer->texture;
    return *CurrentLayer().tex;
}

raster::Canvas PixelEditor::CurrentCanvas() {
    return {&CurrentTex(), currentSize};
}

// Bypasses the preview, so GetPixels and SetPixels work on the layer even while a draft is shown.
raster::Canvas PixelEditor::LayerCanvas() {
    return {CurrentLayer().tex.get(), currentSize};
}

TexturePtr PixelEditor::PreviewTexture() {
    return previewLayer->texture;
}

void PixelEditor::ShowPreview(bool shown) {
    previewLayer->SetActive(shown);
}

void PixelEditor::SetPreviewTint(Rgba tint) {
    previewLayer->color = tint;
}

void PixelEditor::EnablePaste(TexturePtr buffer) {
    KeepCopy(std::move(buffer));
    if (pasteToolIndex < 0 || pasteToolIndex >= static_cast<int>(tools.size())) return;
    SetTool(pasteToolIndex);
}

// The buffer is stored before the index check, so a copy is kept even when there is no paste tool.
// The button list is checked separately because it may be shorter than the tool list or hold null.
void PixelEditor::KeepCopy(TexturePtr buffer) {
    session().SetCopyBuffer(std::move(buffer));
    if (pasteToolIndex < 0 || pasteToolIndex >= static_cast<int>(tools.size())) return;
    const std::vector<Button*>& buttons = controls.toolButtons;
    if (pasteToolIndex < static_cast<int>(buttons.size()) && buttons[pasteToolIndex])
        buttons[pasteToolIndex]->interactable = true;
}

void PixelEditor::GPixel(Int2 pos, Rgba color) {
    raster::GPixel(CurrentCanvas(), pos, color);
}

void PixelEditor::GPixelNoApply(Int2 pos, Rgba color) {
    raster::GPixelNoApply(CurrentCanvas(), pos, color);
}

void PixelEditor::GLineOld(Int2 pos1, Int2 pos2, Rgba color) {
    raster::GLineOld(CurrentCanvas(), pos1, pos2, color);
}

void PixelEditor::GLine(Int2 pos1, Int2 pos2, Rgba color) {
    raster::GLine(CurrentCanvas(), pos1, pos2, color);
}

void PixelEditor::GLine(Int2 pos1, Int2 pos2, Rgba color, bool circleMode, Int2 minPos,
                        Int2 maxPos) {
    // Without circleMode the mirror stays empty and minPos and maxPos have no effect.
    std::optional<raster::Mirror> mirror;
    if (circleMode) mirror = raster::Mirror{minPos, maxPos};
    raster::GLine(CurrentCanvas(), pos1, pos2, color, mirror);
}

void PixelEditor::SetCirclePixel(int x, int y, Int2 minPos, Int2 maxPos, Rgba color) {
    raster::SetCirclePixel(CurrentCanvas(), x, y, {minPos, maxPos}, color);
}

std::vector<Rgba> PixelEditor::GetPixels() {
    return raster::GetPixels(LayerCanvas());
}

void PixelEditor::SetPixels(const std::vector<Rgba>& newPixels) {
    raster::SetPixels(LayerCanvas(), newPixels);
}

std::vector<Rgba> PixelEditor::GetEmptyColors(Rgba color) {
    return raster::GetEmptyColors(currentSize, color);
}

// Reads the preview texture directly, not through CurrentTex, so the source is the preview whether
// or not it is active. The preview is hidden afterwards whatever `clear` says, and from then on
// CurrentTex gives the layer.
void PixelEditor::GFinalize(bool clear) {
    raster::GFinalize(PreviewTex(), *CurrentLayer().tex, currentSize, clear);
    previewLayer->SetActive(false);
}

void PixelEditor::GCircle(Int2 pos1, Int2 pos2, Rgba color) {
    raster::GCircle(CurrentCanvas(), pos1, pos2, color);
}

float PixelEditor::CalculateCircleY(float x, float a, float b) {
    return raster::CalculateCircleY(x, a, b);
}

void PixelEditor::Symmetrize(Int2 minPos, Int2 maxPos, int a, Rgba color) {
    raster::Symmetrize(CurrentCanvas(), minPos, maxPos, a, color);
}

}  // namespace bw
