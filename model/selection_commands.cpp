#include "model/selection_commands.h"

#include "model/session.h"

namespace bw {

void SelectionCommand::Do(Document&) {
    session_.SetSelection(after_);
}

void SelectionCommand::Undo(Document&) {
    session_.SetSelection(before_);
}

size_t SelectionCommand::memoryBytes() const {
    // Floating pixels shared by both states (a move, a nudge) count with the step that made them.
    size_t n = sizeof *this + before_.memoryBytes() + after_.memoryBytes();
    if (const FloatingPixels* f = after_.floatingPixels();
        f && after_.sharedFloating() == before_.sharedFloating())
        n -= 2 * (f->pixels.bytes.size() + f->mask.bytes.size() + f->hole.bytes.size());
    return n;
}

}  // namespace bw
