/*
 * Builds the line afresh on each update, but refits the label only when the line has changed.
 */
#include "app/status_label.h"

#include "editor/pixel_editor.h"
#include "platform/text_fit.h"
#include "platform/widgets.h"

namespace bw {

void StatusLabel::Update() {
    PixelEditor* e = PixelEditor::instance;
    if (!output || !e || e->images().empty()) return;
    std::string text = "Frame " + std::to_string(e->currentImage() + 1) + " / " +
                       std::to_string(e->images().size()) + "  \u00b7  " +
                       std::to_string(e->currentSize.x) + " \u00d7 " +
                       std::to_string(e->currentSize.y);
    // Compares the unfitted line, because the label may hold a shortened one that would not match.
    if (text == shown_) return;
    // One line in its box on every screen.
    SetFittedText(*output, text);
    shown_ = std::move(text);
}

}  // namespace bw
