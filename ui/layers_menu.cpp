/*
 * Keeps the layers panel in step with the editor and turns taps, slider moves and typed text into
 * editor calls. Changes travel in a loop: a control calls the editor, and the notices subscribed
 * to in Awake lead to Refresh, which rereads the document while the panel is open. The slots held
 * for the name field and the slider tie an edit to the layer it began on, even if the current
 * layer changes before it ends.
 */
#include "ui/layers_menu.h"

#include <algorithm>
#include <optional>

#include "editor/pixel_editor.h"
#include "platform/number_text.h"
#include "platform/numeric.h"
#include "platform/text_fit.h"
#include "platform/widgets.h"
#include "ui/drag_track.h"

namespace bw {

void LayersMenu::Awake() {
    if (!editor) return;
    // Both callbacks capture this, so the panel must stay at its address for as long as they are
    // subscribed.
    documentNotices_ = editor->document().notices().Subscribe(
        [this](const Change& change) { OnDocumentChange(change); });
    // The list jumps to the current row only when the current layer differs from the one last
    // scrolled to, so other session notices do not undo the user's own scrolling.
    sessionNotices_ = editor->session().notices().Subscribe([this](const Change& change) {
        if (change.what != Change::What::Session) return;
        Refresh();
        // A layer chosen by other means (an undo that brings one back) comes into view.
        if (isOpen() && shownLayer_ != current()) ScrollToCurrent();
    });
}

// A pixel notice matters only for the frame on show, whose index is checked against the frame
// count before it is used on the images.
void LayersMenu::OnDocumentChange(const Change& change) {
    switch (change.what) {
        case Change::What::Layers:
        case Change::What::Frames:
            Refresh();
            break;
        case Change::What::Pixels:
            // The pictures show the layers' textures themselves; only a layer put in the place
            // of another needs the picture pointed at it.
            if (isOpen() && change.frame && editor->currentImage() >= 0 &&
                editor->currentImage() < editor->document().frameCount() &&
                change.frame == editor->images()[static_cast<size_t>(editor->currentImage())].get())
                ShowPictures();
            break;
        default:
            break;
    }
}

int32_t LayersMenu::current() const {
    // The inner max keeps the upper bound from dropping below 0, which std::clamp requires. With
    // three layers, an editor value of 5 gives 2.
    return std::clamp(editor->currentLayer(), 0, std::max(0, editor->layerCount() - 1));
}

void LayersMenu::OnOpen() {
    // Notices were ignored while the panel was closed, so it catches up here, and the list content
    // gets its height before the scroll works with it.
    Refresh();
    ScrollToCurrent();
}

void LayersMenu::OnClose() {
    if (opacityTrack) opacityTrack->Finish();
}

void LayersMenu::TapRow(int32_t slot) {
    editor->SelectLayer(slot);
}

void LayersMenu::ToggleVisible(int32_t slot) {
    // Rows exist for all kSlots slots, but only those below the layer count have a flag to read
    // and flip.
    if (slot < 0 || slot >= editor->layerCount()) return;
    editor->SetLayerVisible(slot, !editor->document().layers()[static_cast<size_t>(slot)].visible);
}

void LayersMenu::ToggleLocked(int32_t slot) {
    if (slot < 0 || slot >= editor->layerCount()) return;
    editor->SetLayerLocked(slot, !editor->document().layers()[static_cast<size_t>(slot)].locked);
}

void LayersMenu::DragOpacity(float fraction, bool done) {
    // The first call of a drag fixes the layer, and later ones keep to it until done.
    if (dragSlot_ < 0) dragSlot_ = current();
    const int32_t opacity = std::clamp(RoundHalfToEven(fraction * 100.0f), 0, 100);
    if (done) {
        const int32_t slot = dragSlot_;
        // Cleared before the edit, so that anything the edit sets off already finds no drag in
        // progress.
        dragSlot_ = -1;
        editor->SetLayerOpacity(slot, opacity);
    } else {
        editor->ShowLayerOpacity(dragSlot_, opacity);
    }
}

// Text that does not parse makes no edit, and a number out of range is clamped: 250 is stored as
// 100.
void LayersMenu::SubmitOpacity(const std::string& text) {
    if (std::optional<int32_t> typed = ParseInt32(text))
        editor->SetLayerOpacity(current(), std::clamp(*typed, 0, 100));
    // Whatever was typed, the field shows what the layer has now.
    Refresh();
}

void LayersMenu::SubmitName(const std::string& text) {
    // An empty name would leave a row with nothing to tell it by: the layer keeps its own.
    if (!text.empty() && nameSlot_ < editor->layerCount()) editor->RenameLayer(nameSlot_, text);
    Refresh();
}

void LayersMenu::ShowOpacity(int32_t opacity) {
    // Handle position and fill width share one length: at opacity 40 on a 200-unit run, both are
    // 80.
    const float along = opacityLength * static_cast<float>(opacity) / 100.0f;
    if (opacityHandle) opacityHandle->anchoredPosition.x = along;
    if (opacityFill) opacityFill->sizeDelta.x = along;
    if (opacityField && !opacityField->focused()) {
        const std::string text = FormatInt(opacity);
        if (opacityField->text() != text) opacityField->SetTextWithoutNotify(text);
    }
}

void LayersMenu::ShowName(const std::string& name) {
    // The field keeps what is being typed into it.
    if (!nameField || nameField->focused()) return;
    // The slot is set only here, together with the text, so SubmitName renames the layer whose
    // name the field was showing and not whichever is current by then.
    nameSlot_ = current();
    if (nameField->text() != name) nameField->SetTextWithoutNotify(name);
}

void LayersMenu::ShowPictures() {
    const int32_t frameIndex = editor->currentImage();
    const StoredImage* frame = frameIndex >= 0 && frameIndex < editor->document().frameCount()
                                   ? editor->images()[static_cast<size_t>(frameIndex)].get()
                                   : nullptr;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        Row& row = rows[static_cast<size_t>(slot)];
        if (!row.picture) continue;
        // An empty slot, or no current frame, yields a null texture, which clears whatever picture
        // the row had before.
        const ImageLayer* layer = frame ? frame->layers[static_cast<size_t>(slot)].get() : nullptr;
        row.picture->texture = layer ? layer->tex : nullptr;
        // The frame's shape, its longer side filling the square.
        if (frame && frame->size.x > 0 && frame->size.y > 0) {
            // A 64 by 32 frame in a 40-unit square becomes 40 by 20. The size test above keeps
            // this divisor over zero.
            const float longer = static_cast<float>(std::max(frame->size.x, frame->size.y));
            const Float2 size{row.pictureSide * static_cast<float>(frame->size.x) / longer,
                              row.pictureSide * static_cast<float>(frame->size.y) / longer};
            row.picture->sizeDelta = size;
            if (row.backdrop) row.backdrop->sizeDelta = size;
        }
    }
}

void LayersMenu::Refresh() {
    // Closed, the panel shows nothing; it reads the work when it opens.
    if (!editor || !isOpen()) return;
    const Document& doc = editor->document();
    const int32_t count = editor->layerCount();
    const int32_t now = current();
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        Row& row = rows[static_cast<size_t>(slot)];
        if (!row.item) continue;
        const bool shown = slot < count;
        row.item->SetActive(shown);
        // Hidden slots have no LayerInfo, so they must be skipped before the layers are indexed.
        // Of three layers, slot 2 lies at 0 and slot 0 two pitches down.
        if (!shown) continue;
        // The top layer first.
        row.item->anchoredPosition = {0, -rowPitch * static_cast<float>(count - 1 - slot)};
        const LayerInfo& info = doc.layers()[static_cast<size_t>(slot)];
        // Compared with the full name, not the label's text, which fitting may have shortened; the
        // text is fitted again only when the name changes.
        if (row.name && row.shownName != info.name) {
            SetFittedText(*row.name, info.name);
            row.shownName = info.name;
        }
        if (row.eyeOpen) row.eyeOpen->SetActive(info.visible);
        if (row.eyeShut) row.eyeShut->SetActive(!info.visible);
        if (row.lockClosed) row.lockClosed->SetActive(info.locked);
        if (row.lockOpen) row.lockOpen->SetActive(!info.locked);
        if (row.marker) row.marker->SetActive(slot == now);
    }
    ShowPictures();
    if (listContent) {
        // The clamp must follow the new height, so that a list that lost rows is not left scrolled
        // past its end.
        listContent->sizeDelta.y = rowPitch * static_cast<float>(count);
        if (list) list->ClampContent();
    }
    auto enable = [](Button* b, bool on) {
        if (b) b->interactable = on;
    };
    // Adding and copying need a free slot, deleting must leave one layer, and merging needs a
    // layer below. With all slots used and the top one current, only delete, down and merge are
    // on.
    enable(addButton, count < kSlots);
    enable(copyButton, count < kSlots);
    enable(deleteButton, count > 1);
    enable(upButton, now < count - 1);
    enable(downButton, now > 0);
    enable(mergeButton, now > 0);
    // This read relies on the document having at least one layer.
    const LayerInfo& info = doc.layers()[static_cast<size_t>(now)];
    ShowOpacity(info.opacity);
    ShowName(info.name);
}

void LayersMenu::ScrollToCurrent() {
    // Recorded even when there is no list to scroll, so the session callback sees this layer as
    // dealt with.
    shownLayer_ = current();
    if (!list || !listContent || rowPitch <= 0) return;
    // Rows from the top of the list: the current one is this many rows down.
    const float top = rowPitch * static_cast<float>(editor->layerCount() - 1 - shownLayer_);
    const float view = list->size().y;
    // A reference, so the assignments below move the list itself, and by no more than needed. With
    // ten rows of 50 in a view of 200, slot 0 has its top at 450, and a list at 0 moves to 300.
    float& scrolled = listContent->anchoredPosition.y;
    if (top < scrolled) scrolled = top;
    if (top + rowPitch > scrolled + view) scrolled = top + rowPitch - view;
    list->ClampContent();
}

}  // namespace bw
