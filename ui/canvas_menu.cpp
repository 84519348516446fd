/*
 * Turns two size fields, an anchor choice and a scope flag into one canvas edit on the editor,
 * then closes. Opening fills the fields from the current image, and Update pulls them back into
 * range at intervals. Resize, Crop, Flip and Rotate pass on the same scope flag. Anchor and scope
 * outlast a closing, since OnOpen only shows them again and does not reset them.
 */
#include "ui/canvas_menu.h"

#include <algorithm>
#include <optional>

#include "editor/pixel_editor.h"
#include "platform/number_text.h"
#include "platform/widgets.h"
#include "ui/size_field.h"

namespace bw {
namespace {

constexpr Rgba kChosen{0.31f, 0.616f, 1.0f, 1};
constexpr Rgba kPlain{0.165f, 0.176f, 0.212f, 1};

}  // namespace

void CanvasMenu::OnOpen() {
    tick_ = 0;
    const int32_t i = editor->currentImage();
    if (i >= 0 && i < static_cast<int32_t>(editor->images().size())) {
        const Int2 size = editor->images()[static_cast<size_t>(i)]->size;
        if (widthInput) widthInput->SetTextWithoutNotify(FormatInt(size.x));
        if (heightInput) heightInput->SetTextWithoutNotify(FormatInt(size.y));
    }
    ShowChoices();
}

// While a field is out of range the next frame is due at once, because Update needs several calls
// before it corrects anything.
double CanvasMenu::NextFrameDue() const {
    return size_field::NeedsCorrection(widthInput, kMaxSide) ||
                   size_field::NeedsCorrection(heightInput, kMaxSide)
               ? engine().time()
               : Engine::kNever;
}

void CanvasMenu::Update() {
    // Ten calls return here and the eleventh corrects both fields.
    if (++tick_ < kCheckEvery) return;
    size_field::Correct(widthInput, kMaxSide);
    size_field::Correct(heightInput, kMaxSide);
    tick_ = 0;
}

void CanvasMenu::SetAnchor(int32_t anchor) {
    anchor_ = std::clamp(anchor, 0, 8);
    ShowChoices();
}

void CanvasMenu::SetWholeWork(bool whole) {
    wholeWork_ = whole;
    ShowChoices();
}

void CanvasMenu::ShowChoices() {
    for (size_t k = 0; k < anchors.size(); ++k)
        if (anchors[k]) anchors[k]->color = static_cast<int32_t>(k) == anchor_ ? kChosen : kPlain;
    if (scopeLabel) scopeLabel->text = wholeWork_ ? "Every frame" : "This frame";
}

void CanvasMenu::Resize() {
    // An empty field keeps that side as it is.
    const int32_t i = editor->currentImage();
    if (i < 0 || i >= static_cast<int32_t>(editor->images().size())) return;
    const Int2 now = editor->images()[static_cast<size_t>(i)]->size;
    // The cap is repeated because a tap can come before Update's correction: 300 typed beside an
    // empty field on a 64 by 64 image gives 256 by 64.
    const Int2 size{std::min(size_field::Read(widthInput).value_or(now.x), kMaxSide),
                    std::min(size_field::Read(heightInput).value_or(now.y), kMaxSide)};
    editor->ResizeCanvas(size, anchor_, wholeWork_);
    Close();
}

void CanvasMenu::Crop() {
    // When there is nothing to crop to, the line that says so shows over the canvas.
    editor->CropCanvas(wholeWork_);
    Close();
}

void CanvasMenu::Flip(bool horizontal) {
    editor->FlipCanvas(horizontal, wholeWork_);
    Close();
}

void CanvasMenu::Rotate() {
    editor->RotateCanvas(wholeWork_);
    Close();
}

}  // namespace bw
