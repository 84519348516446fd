#include "editor/pixel_editor.h"
#include "ui/animation_menu.h"

namespace bw {

void PixelEditor::AddImage(ImagePtr newImage) {
    // In place: a copy of the list would make each new frame cost more than the one before.
    images.push_back(std::move(newImage));
}

void PixelEditor::AddImage(ImagePtr newImage, int index) {
    if (index < 0 || index > static_cast<int>(images.size())) return;
    std::vector<ImagePtr> next;
    next.reserve(images.size() + 1);
    next.insert(next.end(), images.begin(), images.begin() + index);
    next.push_back(std::move(newImage));
    next.insert(next.end(), images.begin() + index, images.end());
    images = std::move(next);
}

void PixelEditor::RemoveImage(int index) {
    if (index < 0 || index >= static_cast<int>(images.size())) return;
    std::vector<ImagePtr> next;
    next.reserve(images.size() - 1);
    next.insert(next.end(), images.begin(), images.begin() + index);
    next.insert(next.end(), images.begin() + index + 1, images.end());
    images = std::move(next);
}

int PixelEditor::SwapImages(int index, int newIndex) {
    if (newIndex < 0) return index;
    if (newIndex == index) return newIndex;
    if (newIndex >= static_cast<int>(images.size())) return index;
    if (index < 0 || index >= static_cast<int>(images.size())) return index;
    std::swap(images[index], images[newIndex]);
    return newIndex;
}

int PixelEditor::MoveImage(int index, int amount) {
    return SwapImages(index, index + amount);
}

void PixelEditor::SetImage(int index) {
    if (index < 0 || index >= static_cast<int>(images.size())) return;
    // What was drawn belongs to the frame it was drawn on: a pending tap is finished and a
    // stroke in progress ends before another frame is shown.
    SettlePendingTap(true);
    currentImage = index;
    DisplayImage(*images[index]);
    if (onionSkin) UpdateOnionSkin();
    if (animationMenu) {
        animationMenu->selected = index;
        // The strip shows the same selection, however the frame was changed (the arrows work
        // while the menu is open).
        animationMenu->ShowSelection();
    }
}

void PixelEditor::ChangeImage(int amount) {
    SetImage(currentImage + amount);
}

void PixelEditor::Undo() {
    // Undo right after a quick tap takes back that tap, not the stroke before it.
    SettlePendingTap(false);
    if (frameHistory.Undo(*this)) return;
    if (currentImage < 0 || currentImage >= static_cast<int>(images.size())) return;
    if (ImageLayer* layer = images[currentImage]->layers[currentLayer].get()) {
        if (!layer->prevTex.empty()) frameHistory.ClearRedo();
        layer->Undo();
    }
}

void PixelEditor::Redo() {
    // A quick tap is a new edit: it leaves nothing to redo.
    SettlePendingTap(false);
    if (frameHistory.Redo(*this)) return;
    if (currentImage < 0 || currentImage >= static_cast<int>(images.size())) return;
    if (ImageLayer* layer = images[currentImage]->layers[currentLayer].get()) {
        if (!layer->nextTex.empty()) frameHistory.Clear();
        layer->Redo();
    }
}

bool PixelEditor::CanRedo() const {
    if (frameHistory.CanRedo(images)) return true;
    if (currentImage < 0 || currentImage >= static_cast<int>(images.size())) return false;
    const ImageLayer* layer = images[currentImage]->layers[currentLayer].get();
    return layer && !layer->nextTex.empty();
}

}  // namespace bw
