/*
 * Shows the session's Toast changes in a panel cut to the width of the line. Start hooks up the
 * click and the subscription, Show sets the time in left_, and both the click and the end of that
 * time lead to Dismiss.
 */
#include "ui/toast.h"

#include <algorithm>

#include "editor/pixel_editor.h"
#include "platform/services.h"
#include "platform/text_fit.h"
#include "platform/widgets.h"

namespace bw {

void Toast::Show(const std::string& text) {
    text_ = text;
    if (panel && widest_ <= 0) widest_ = panel->size().x;
    if (label) {
        if (fontSize_ <= 0) fontSize_ = label->fontSize;
        // The line is fitted at full width first, or the narrow panel of a short line before it
        // could shrink it.
        if (panel) panel->SetWidth(widest_);
        TextMeasure* measure = Services::Get().text.get();
        SetShrunkText(*label, text, fontSize_, fontSize_ * 2 / 3, measure);
        // As wide as its line, so that it covers no more of the canvas than it must.
        const ScreenRoot* root = dynamic_cast<const ScreenRoot*>(label->root());
        if (panel && measure && root) {
            const float line =
                measure->LineWidth(label->text, LabelPixelSize(*label), label->bold) /
                root->pixelsPerUnit();
            // The margins are read while the panel has its full width. With a panel of 600, a
            // label of 560 and a line of 200 at size 20, the panel becomes 200 + 40 + 40 = 280
            // wide.
            const float margins = widest_ - label->size().x;
            panel->SetWidth(std::min(widest_, line + margins + 2 * label->fontSize));
        }
    }
    if (panel) panel->SetActive(true);
    left_ = seconds;
}

void Toast::Dismiss() {
    left_ = 0;
    if (panel) panel->SetActive(false);
}

void Toast::Start() {
    if (panel) panel->onClick = [this] { Dismiss(); };
    if (!editor) return;
    lines_ = editor->session().notices().Subscribe([this](const Change& c) {
        if (c.what == Change::What::Toast) Show(c.text);
    });
}

double Toast::NextFrameDue() const {
    return left_ > 0 ? engine().time() + static_cast<double>(left_) : Engine::kNever;
}

bool Toast::shown() const {
    return panel && panel->active();
}

void Toast::Update() {
    if (left_ <= 0) return;
    left_ -= engine().deltaTime();
    if (left_ <= 0) Dismiss();
}

}  // namespace bw
