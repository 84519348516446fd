/*
 * Copies the editor's redo state to the button once both are set.
 */
#include "app/history_buttons.h"

#include "editor/pixel_editor.h"
#include "platform/widgets.h"

namespace bw {

void HistoryButtons::Refresh() {
    if (editor && redoButton) redoButton->interactable = editor->CanRedo();
}

}  // namespace bw
