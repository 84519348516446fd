#include <algorithm>
#include <memory>

#include "editor/pixel_editor.h"
#include "model/frame_commands.h"
#include "model/layer_commands.h"
#include "tools/pixel_tool.h"

namespace bw {

PixelEditor::Action::Action(PixelEditor& editor) : editor_(editor) {
    // What was drawn belongs to the frame it was drawn on, before the list changes.
    editor_.SettlePendingTap(true);
    editor_.history().BeginAction(editor_.displayed_);
}

PixelEditor::Action::~Action() {
    editor_.history().EndAction(editor_.displayed_);
}

void PixelEditor::AddImage(ImagePtr newImage) {
    AddImage(std::move(newImage), document().frameCount());
}

// Inside an Action (what the menus do for the user) a change of the list is a step of the
// history; the plain operations, as set-up code calls them, change the list alone.
void PixelEditor::AddImage(ImagePtr newImage, int index) {
    if (!newImage || index < 0 || index > document().frameCount()) return;
    // A frame made or brought in has the work's layers.
    if (!images().empty()) GiveLayers(*newImage, layerCount());
    if (history().gathering())
        history().Perform(std::make_unique<InsertFrameCommand>(index, std::move(newImage)));
    else
        document().InsertFrame(index, std::move(newImage));
}

void PixelEditor::RemoveImage(int index) {
    if (index < 0 || index >= document().frameCount()) return;
    if (history().gathering())
        history().Perform(std::make_unique<RemoveFrameCommand>(index));
    else
        document().RemoveFrame(index);
}

int PixelEditor::SwapImages(int index, int newIndex) {
    const int n = document().frameCount();
    if (newIndex < 0) return index;
    if (newIndex == index) return newIndex;
    if (newIndex >= n) return index;
    if (index < 0 || index >= n) return index;
    if (history().gathering())
        history().Perform(std::make_unique<SwapFramesCommand>(index, newIndex));
    else
        document().SwapFrames(index, newIndex);
    return newIndex;
}

int PixelEditor::MoveImage(int index, int amount) {
    return SwapImages(index, index + amount);
}

void PixelEditor::SetImage(int index) {
    if (index < 0 || index >= document().frameCount()) return;
    // What was drawn belongs to the frame it was drawn on: a pending tap is finished and a
    // stroke in progress ends before another frame is shown.
    SettlePendingTap(true);
    // What floats belongs to its frame: it is committed before another is shown, but not when
    // undo or redo shows the frame they name.
    if (!showingHistory_ && SelectionFloats() &&
        images()[static_cast<size_t>(index)] != session().selection().floatingPixels()->frame)
        CommitFloating();
    session().SetCurrentImage(index);
    DisplayImage(*images()[static_cast<size_t>(index)]);
    if (onionSkin()) UpdateOnionSkin();
}

void PixelEditor::ChangeImage(int amount) {
    SetImage(currentImage() + amount);
}

const ImageLayer* PixelEditor::UndoTarget() const {
    const int32_t i = currentImage(), slot = currentLayer();
    if (i < 0 || i >= document().frameCount() || slot < 0 || slot >= StoredImage::kLayerSlots)
        return nullptr;
    return images()[static_cast<size_t>(i)]->layers[static_cast<size_t>(slot)].get();
}

void PixelEditor::ShowAfterHistory(const StoredImage* shown) {
    if (images().empty()) return;
    int32_t at = document().IndexOf(shown);
    if (at < 0) at = std::clamp(currentImage(), 0, document().frameCount() - 1);
    // The same frame at the same place needs no new display; anything else is shown afresh.
    showingHistory_ = true;
    if (at != currentImage() || images()[static_cast<size_t>(at)].get() != displayed_)
        SetImage(at);
    else if (onionSkin())
        UpdateOnionSkin();
    showingHistory_ = false;
}

void PixelEditor::Undo() {
    // Undo right after a quick tap takes back that tap, not the stroke before it; a stroke in
    // progress ends first, so that it is taken back whole, and so does a move of the selection.
    SettlePendingTap(touching);
    EndSelectionMove(true);
    EndHandleDrag(true);
    History::Outcome done = history().Undo(UndoTarget());
    if (done.done)
        ShowAfterHistory(done.shown);
    else
        session().Toast("Nothing to undo");
}

void PixelEditor::Redo() {
    // A quick tap is a new edit: it leaves nothing to redo.
    SettlePendingTap(touching);
    EndSelectionMove(true);
    EndHandleDrag(true);
    History::Outcome done = history().Redo(UndoTarget());
    if (done.done)
        ShowAfterHistory(done.shown);
    else
        session().Toast("Nothing to redo");
}

bool PixelEditor::CanUndo() const {
    return history().CanUndo(UndoTarget());
}

bool PixelEditor::CanRedo() const {
    return history().CanRedo(UndoTarget());
}

}  // namespace bw
