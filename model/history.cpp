/*
 * Records changes as actions and moves them between an undo and a redo list. A stroke is copied
 * when it begins and packed into a delta when it closes; other commands are run by Perform and
 * kept singly or gathered. Both ways end in Keep, which does the byte count, empties the redo list
 * and trims to the budget. Nearly every entry point closes the open stroke first, so that actions
 * are listed in the order they happened.
 */
#include "model/history.h"

#include <algorithm>
#include <utility>

#include "model/document.h"

namespace bw {

// One routine serves both directions: applying the delta to either of the stroke's two states
// gives the other. The layer must therefore hold one of those states when this runs. The slot is
// looked up afresh, as the layer may have moved; if the frame no longer has it, the pixels still
// change but no notice goes out.
void StrokeCommand::Flip(Document& document) {
    if (delta_.empty() || !layer_ || layer_->tex->size() != delta_.size()) return;
    std::vector<uint8_t> pixels = layer_->tex->bytes();
    delta_.ApplyTo(pixels);
    layer_->tex->SetBytes(pixels);
    layer_->tex->Apply();
    for (int32_t k = 0; k < StoredImage::kLayerSlots; ++k)
        if (frame_->layers[static_cast<size_t>(k)] == layer_)
            document.PixelsChanged(*frame_, k, delta_.changed());
}

bool History::Action::Concerns(const ImageLayer* layer) const {
    for (const auto& c : commands)
        if (c->Concerns(layer)) return true;
    return false;
}

size_t History::Bytes(const Action& action) {
    size_t n = sizeof(Action);
    for (const auto& c : action.commands)
        n += c->memoryBytes();
    return n;
}

void History::BeginStroke(ImagePtr frame, LayerPtr layer) {
    CloseStroke();
    // With either one null, the previous stroke is still closed but no new one opens.
    if (!frame || !layer) return;
    stroke_ = OpenStroke{std::move(frame), std::move(layer), {}};
    stroke_->before = stroke_->layer->tex->bytes();
}

void History::CloseStroke() {
    if (!stroke_) return;
    OpenStroke s = std::move(*stroke_);
    stroke_.reset();
    Action a;
    a.shownBefore = a.shownAfter = s.frame.get();
    // A layer that changed size under the stroke (it should not) keeps nothing to take back.
    PixelDelta delta;
    if (s.before.size() == s.layer->tex->bytes().size())
        delta = PixelDelta::Between(s.before, s.layer->tex->bytes(), s.layer->tex->size());
    // A stroke that changed no pixel is kept too, with an empty delta, and counts as a step.
    a.commands.push_back(std::make_unique<StrokeCommand>(s.frame, s.layer, std::move(delta)));
    Keep(std::move(a));
}

bool History::DiscardStroke() {
    if (!stroke_) return false;
    OpenStroke s = std::move(*stroke_);
    stroke_.reset();
    if (s.before.size() != s.layer->tex->bytes().size()) return true;
    const PixelDelta delta =
        PixelDelta::Between(s.before, s.layer->tex->bytes(), s.layer->tex->size());
    if (delta.empty()) return true;
    s.layer->tex->SetBytes(s.before);
    s.layer->tex->Apply();
    for (int32_t k = 0; k < StoredImage::kLayerSlots; ++k)
        if (s.frame->layers[static_cast<size_t>(k)] == s.layer)
            document_.PixelsChanged(*s.frame, k, delta.changed());
    return true;
}

void History::Perform(std::unique_ptr<Command> command) {
    if (!command) return;
    // Closed before the command runs, so that the stroke lies beneath it in the undo list.
    CloseStroke();
    command->Do(document_);
    if (gathering_) {
        gathering_->commands.push_back(std::move(command));
        return;
    }
    Action a;
    a.commands.push_back(std::move(command));
    Keep(std::move(a));
}

void History::BeginAction(const StoredImage* shown) {
    CloseStroke();
    if (depth_++ > 0) return;
    gathering_ = Action{};
    gathering_->shownBefore = shown;
}

void History::EndAction(const StoredImage* shown) {
    if (depth_ == 0 || --depth_ > 0) return;
    Action a = std::move(*gathering_);
    gathering_.reset();
    // Nothing was performed, so nothing is kept and the redo list survives.
    if (a.commands.empty()) return;
    a.shownAfter = shown;
    Keep(std::move(a));
}

void History::Keep(Action action) {
    action.bytes = Bytes(action);
    bytes_ += action.bytes;
    undo_.push_back(std::move(action));
    // Undo and Redo move actions between the lists without touching bytes_, so redo actions are
    // still counted here and must be taken off before they go.
    for (const Action& r : redo_)
        bytes_ -= r.bytes;
    redo_.clear();
    Forget();
}

// Drops from the oldest end and erases once. With a budget of 100 and actions of 60, 50 and 40
// bytes, dropping the first leaves 90 and the loop stops.
void History::Forget() {
    // The newest action is always kept, however large.
    size_t drop = 0;
    while (bytes_ > budget_ && drop + 1 < undo_.size())
        bytes_ -= undo_[drop++].bytes;
    if (drop > 0) undo_.erase(undo_.begin(), undo_.begin() + static_cast<std::ptrdiff_t>(drop));
}

void History::SetBudget(size_t bytes) {
    budget_ = bytes;
    Forget();
}

History::Outcome History::Undo(const ImageLayer* current) {
    CloseStroke();
    for (size_t i = undo_.size(); i-- > 0;) {
        // Strokes on other layers are passed over and stay in place, so the action taken may come
        // from the middle of the list.
        if (!undo_[i].Concerns(current)) continue;
        Action a = std::move(undo_[i]);
        undo_.erase(undo_.begin() + static_cast<std::ptrdiff_t>(i));
        // Backwards, as each command expects the work as it left it.
        for (auto it = a.commands.rbegin(); it != a.commands.rend(); ++it)
            (*it)->Undo(document_);
        Outcome out{true, a.shownBefore};
        redo_.push_back(std::move(a));
        return out;
    }
    return {};
}

History::Outcome History::Redo(const ImageLayer* current) {
    CloseStroke();
    for (size_t i = redo_.size(); i-- > 0;) {
        if (!redo_[i].Concerns(current)) continue;
        Action a = std::move(redo_[i]);
        redo_.erase(redo_.begin() + static_cast<std::ptrdiff_t>(i));
        for (auto& c : a.commands)
            c->Do(document_);
        Outcome out{true, a.shownAfter};
        undo_.push_back(std::move(a));
        return out;
    }
    return {};
}

bool History::CanUndo(const ImageLayer* current) const {
    // Undo would close this stroke first and then take it back.
    if (stroke_ && stroke_->layer.get() == current) return true;
    return std::any_of(undo_.begin(), undo_.end(),
                       [current](const Action& a) { return a.Concerns(current); });
}

bool History::CanRedo(const ImageLayer* current) const {
    // An open stroke is a new action: once it is kept, nothing is left to redo.
    if (stroke_) return false;
    return std::any_of(redo_.begin(), redo_.end(),
                       [current](const Action& a) { return a.Concerns(current); });
}

size_t History::StrokesOn(const ImageLayer* layer) const {
    size_t n = stroke_ && stroke_->layer.get() == layer ? 1 : 0;
    for (const Action& a : undo_)
        if (a.Concerns(layer) && !a.Concerns(nullptr)) ++n;
    return n;
}

void History::Clear() {
    stroke_.reset();
    undo_.clear();
    redo_.clear();
    gathering_.reset();
    depth_ = 0;
    bytes_ = 0;
}

}  // namespace bw
