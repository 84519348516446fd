#pragma once

#include <cstdint>
#include <vector>

#include "model/stored_image.h"

namespace bw {

class PixelEditor;

// The animation strip's frame operations (new, copy, delete, move), so that undo can take them
// back and redo make them again. A step keeps the frame list as it was before and after the
// operation: a deleted frame comes back as the same frame, with its pixels and its own undo
// history. A step applies only while the list is exactly as the step left it; anything else that
// changed the list (the new-image menu, an import) leaves the steps stale, and they are dropped.
class FrameHistory {
public:
    struct Step {
        std::vector<ImagePtr> before;
        std::vector<ImagePtr> after;
        int32_t selectedBefore = 0;
        int32_t selectedAfter = 0;
    };

    // A new operation: what was undone before it can no longer be redone.
    void Record(Step step);
    bool CanUndo(const std::vector<ImagePtr>& images) const;
    bool CanRedo(const std::vector<ImagePtr>& images) const;
    // Takes back the newest step and shows its frame; false when there is none that applies.
    bool Undo(PixelEditor& editor);
    // Makes the newest undone step again; false when there is none that applies.
    bool Redo(PixelEditor& editor);
    // A stroke, or a redone stroke, comes after every step: undo goes back to strokes.
    void Clear();
    // A stroke was undone: a frame step redone now would come back out of order.
    void ClearRedo() { redo_.clear(); }

    // Records the frame operation made while it lives, if the operation changed the frame list.
    class Scope {
    public:
        explicit Scope(PixelEditor& editor);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        PixelEditor& editor_;
        std::vector<ImagePtr> before_;
        int32_t selectedBefore_;
    };

private:
    static void Show(PixelEditor& editor, const std::vector<ImagePtr>& images, int32_t selected);

    std::vector<Step> undo_;
    std::vector<Step> redo_;
};

}  // namespace bw
