/*
 * Layer edits for the editor: an operation checks its slot or the layer count, runs one command
 * through the history while an Action is alive, and then selects the slot where the result sits.
 * Changes to a layer's name, visibility, lock and final opacity all go through SetLayerInfo, so a
 * change that alters nothing adds no undo step. An opacity drag first writes straight to the
 * document, and opacityBefore_ carries its starting value to the call that records it.
 */
#include <algorithm>
#include <memory>

#include "editor/pixel_editor.h"
#include "model/layer_commands.h"

namespace bw {

int32_t PixelEditor::layerCount() const {
    return UsedLayerSlots(document());
}

void PixelEditor::SelectLayer(int32_t slot) {
    if (slot < 0 || slot >= layerCount()) return;
    // Runs while the old layer is still current, so a waiting tap is settled before the selection
    // moves. Reselecting the same layer leaves floating content uncommitted.
    SettlePendingTap(true);
    if (slot != currentLayer()) CommitFloating();
    session().SetCurrentLayer(slot);
}

void PixelEditor::AddLayer() {
    if (layerCount() >= kMaxLayers) return;
    const int32_t at = currentLayer() + 1;
    {
        Action action(*this);
        history().Perform(std::make_unique<AddLayerCommand>(
            at, LayerInfo{NextLayerName(document()), true, false, 100}));
    }
    session().SetCurrentLayer(at);
}

void PixelEditor::CopyLayer() {
    if (layerCount() >= kMaxLayers) return;
    const int32_t from = currentLayer();
    LayerInfo info = document().layers()[static_cast<size_t>(from)];
    // The suffix is 5 bytes and the limit 24, so a 19-byte name still gets it and a 20-byte name
    // is replaced by a fresh one.
    info.name = info.name.size() + 5 <= 24 ? info.name + " copy" : NextLayerName(document());
    {
        Action action(*this);
        history().Perform(std::make_unique<AddLayerCommand>(from + 1, info, from));
    }
    session().SetCurrentLayer(from + 1);
}

void PixelEditor::DeleteLayer() {
    if (layerCount() <= 1) return;
    const int32_t slot = currentLayer();
    {
        Action action(*this);
        history().Perform(std::make_unique<RemoveLayerCommand>(slot));
    }
    // The count is read after the removal. Deleting slot 2 selects slot 1; deleting slot 0 gives
    // -1, which clamps to 0.
    session().SetCurrentLayer(std::clamp(slot - 1, 0, layerCount() - 1));
}

void PixelEditor::MoveLayer(int32_t amount) {
    const int32_t from = currentLayer(), to = from + amount;
    if (to < 0 || to >= layerCount() || to == from) return;
    {
        Action action(*this);
        history().Perform(std::make_unique<SwapLayersCommand>(from, to));
    }
    session().SetCurrentLayer(to);
}

void PixelEditor::MergeLayerDown() {
    const int32_t slot = currentLayer();
    if (slot < 1 || slot >= layerCount()) return;
    {
        Action action(*this);
        history().Perform(std::make_unique<MergeLayerDownCommand>(slot));
    }
    session().SetCurrentLayer(slot - 1);
}

void PixelEditor::SetLayerInfo(int32_t slot, LayerInfo info) {
    if (slot < 0 || slot >= layerCount()) return;
    const LayerInfo& now = document().layers()[static_cast<size_t>(slot)];
    if (now == info) return;
    Action action(*this);
    history().Perform(std::make_unique<SetLayerInfoCommand>(slot, now, std::move(info)));
}

void PixelEditor::SetLayerVisible(int32_t slot, bool visible) {
    // This bound only protects the array index; SetLayerInfo turns away slots at or beyond
    // layerCount().
    if (slot < 0 || slot >= kMaxLayers) return;
    LayerInfo info = document().layers()[static_cast<size_t>(slot)];
    info.visible = visible;
    SetLayerInfo(slot, std::move(info));
}

void PixelEditor::SetLayerLocked(int32_t slot, bool locked) {
    if (slot < 0 || slot >= kMaxLayers) return;
    LayerInfo info = document().layers()[static_cast<size_t>(slot)];
    info.locked = locked;
    SetLayerInfo(slot, std::move(info));
}

void PixelEditor::RenameLayer(int32_t slot, const std::string& name) {
    if (slot < 0 || slot >= kMaxLayers) return;
    LayerInfo info = document().layers()[static_cast<size_t>(slot)];
    info.name = name;
    SetLayerInfo(slot, std::move(info));
}

void PixelEditor::ShowLayerOpacity(int32_t slot, int32_t opacity) {
    if (slot < 0 || slot >= layerCount()) return;
    LayerInfo info = document().layers()[static_cast<size_t>(slot)];
    // Only the first call of a drag stores the value: 100, 80, 50 keeps 100.
    if (!opacityBefore_ || opacityBefore_->first != slot) opacityBefore_ = {slot, info.opacity};
    info.opacity = std::clamp(opacity, 0, 100);
    document().SetLayer(slot, std::move(info));
}

void PixelEditor::SetLayerOpacity(int32_t slot, int32_t opacity) {
    if (slot < 0 || slot >= layerCount()) return;
    LayerInfo info = document().layers()[static_cast<size_t>(slot)];
    // From the value before the slider moved, so that the whole drag is one step.
    if (opacityBefore_ && opacityBefore_->first == slot) {
        LayerInfo before = info;
        before.opacity = opacityBefore_->second;
        // SetLayerInfo takes its old value from the document. Without this, a drag from 100
        // released at 50 would compare 50 with 50 and record nothing.
        document().SetLayer(slot, before);
    }
    opacityBefore_.reset();
    info.opacity = std::clamp(opacity, 0, 100);
    SetLayerInfo(slot, std::move(info));
}

bool PixelEditor::LayerTakesStrokes() {
    const int32_t slot = currentLayer();
    if (slot < 0 || slot >= kMaxLayers) return false;
    const LayerInfo& info = document().layers()[static_cast<size_t>(slot)];
    if (!info.locked && info.visible) return true;
    // A layer both locked and hidden is reported as locked.
    session().Toast(info.name + (info.locked ? " is locked: unlock it to draw on it."
                                             : " is hidden: show it to draw on it."));
    return false;
}

}  // namespace bw
