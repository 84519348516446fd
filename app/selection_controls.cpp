/*
 * Derives the state of the controls over the canvas afresh on each call from the editor's tool,
 * selection and paste buffer. Without an editor it does nothing, and single widgets left null are
 * skipped. The handle comes last because its part returns early.
 */
#include "app/selection_controls.h"

#include <algorithm>

#include "editor/pixel_editor.h"
#include "platform/layout_units.h"
#include "platform/widgets.h"
#include "tools/pixel_tool.h"

namespace bw {

void SelectionControls::LateUpdate() {
    if (!editor) return;
    const bool open = !editor->covered;
    const PixelTool* tool = editor->currentTool();
    const bool selecting = tool && tool->selects();
    const Selection* s = editor->ActiveSelection();
    if (bar) bar->SetActive(open && (selecting || s));
    for (Button* b : needSelection)
        b->interactable = s != nullptr;
    for (Button* b : needFloating)
        b->interactable = s && s->floating();
    if (paste) paste->interactable = editor->pasteTex() != nullptr;

    // With firstTool 8, tool 10 marks button 2; a tool before the first gives a negative index and
    // hides the marker.
    const int current = editor->currentToolIndex() - firstTool;
    const bool marked = current >= 0 && current < static_cast<int>(toolButtons.size());
    if (marker) {
        // On the page of the tool it marks.
        marker->SetActive(marked);
        if (marked) {
            Button* b = toolButtons[static_cast<size_t>(current)];
            if (marker->parent() != b->parent()) marker->SetParent(b->parent(), false);
            marker->anchoredPosition = b->anchoredPosition;
        }
    }

    if (!handle) return;
    const bool shown = open && selecting && s && !s->bounds().empty();
    // A drag keeps the handle active even when it would otherwise hide, but its position is then
    // left alone.
    handle->SetActive(shown || editor->draggingHandle());
    if (!shown) return;
    // On the top-right corner of the selection as the canvas shows it, kept on the band.
    const PixelRect b = s->bounds();
    const Float2 corner =
        editor->FramePointToUnits({static_cast<float>(b.x1), static_cast<float>(b.y1)});
    const Float2 half = handle->sizeDelta * 0.5f;
    // Clamping by half its size keeps the whole handle inside the band.
    handle->anchoredPosition = {
        std::clamp(corner.x, half.x, units::kReferenceWidth - half.x),
        std::clamp(corner.y - units::kCanvasBottom, half.y, units::kCanvasSide - half.y)};
}

}  // namespace bw
