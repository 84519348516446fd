/*
 * Shows the session's Message changes on a label and hides the panel once a countdown has run out.
 * Start subscribes, each Message goes to Show, which sets left_ back to the full time, and Update
 * takes frame time off it.
 */
#include "ui/notice.h"

#include "editor/pixel_editor.h"
#include "platform/services.h"
#include "platform/text_fit.h"
#include "platform/widgets.h"

namespace bw {

void Notice::Show(const std::string& text) {
    if (label) {
        // Taken once, before any shrinking, so that one long line does not make the next start
        // smaller.
        if (fontSize_ <= 0) fontSize_ = label->fontSize;
        // The whole line is read: smaller rather than shortened.
        SetShrunkText(*label, text, fontSize_, fontSize_ * 2 / 3, Services::Get().text.get());
    }
    if (panel) panel->SetActive(true);
    left_ = seconds;
}

void Notice::Start() {
    if (!editor) return;
    lines_ = editor->session().notices().Subscribe([this](const Change& c) {
        if (c.what == Change::What::Message) Show(c.text);
    });
}

double Notice::NextFrameDue() const {
    return left_ > 0 ? engine().time() + static_cast<double>(left_) : Engine::kNever;
}

bool Notice::shown() const {
    return panel && panel->active();
}

void Notice::Update() {
    if (left_ <= 0) return;
    left_ -= engine().deltaTime();
    if (left_ <= 0 && panel) panel->SetActive(false);
}

}  // namespace bw
