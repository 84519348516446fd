#include "editor/frame_history.h"

#include <algorithm>
#include <utility>

#include "editor/pixel_editor.h"
#include "ui/animation_menu.h"

namespace bw {

void FrameHistory::Record(Step step) {
    // The strip never leaves the list empty; a step that did could not be shown.
    if (step.before.empty() || step.after.empty()) return;
    undo_.push_back(std::move(step));
    redo_.clear();
}

bool FrameHistory::CanUndo(const std::vector<ImagePtr>& images) const {
    return !undo_.empty() && undo_.back().after == images;
}

bool FrameHistory::CanRedo(const std::vector<ImagePtr>& images) const {
    return !redo_.empty() && redo_.back().before == images;
}

bool FrameHistory::Undo(PixelEditor& editor) {
    if (!CanUndo(editor.images)) {
        // The list changed some other way: none of the steps fits it any more.
        Clear();
        return false;
    }
    Step step = std::move(undo_.back());
    undo_.pop_back();
    Show(editor, step.before, step.selectedBefore);
    redo_.push_back(std::move(step));
    return true;
}

bool FrameHistory::Redo(PixelEditor& editor) {
    if (!CanRedo(editor.images)) {
        redo_.clear();
        return false;
    }
    Step step = std::move(redo_.back());
    redo_.pop_back();
    Show(editor, step.after, step.selectedAfter);
    undo_.push_back(std::move(step));
    return true;
}

void FrameHistory::Clear() {
    undo_.clear();
    redo_.clear();
}

void FrameHistory::Show(PixelEditor& editor, const std::vector<ImagePtr>& images,
                        int32_t selected) {
    // What was drawn belongs to the frame it was drawn on, before that frame leaves the list.
    editor.SettlePendingTap(true);
    AnimationMenu* menu = editor.animationMenu;
    if (menu && menu->animating) menu->StopAnimation();
    editor.images = images;
    if (menu && menu->isOpen()) menu->DisplayImages();
    editor.SetImage(std::clamp(selected, 0, static_cast<int32_t>(images.size()) - 1));
}

FrameHistory::Scope::Scope(PixelEditor& editor)
    : editor_(editor), before_(editor.images), selectedBefore_(editor.currentImage) {}

FrameHistory::Scope::~Scope() {
    if (editor_.images == before_) return;
    editor_.frameHistory.Record(
        {std::move(before_), editor_.images, selectedBefore_, editor_.currentImage});
}

}  // namespace bw
