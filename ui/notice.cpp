#include "ui/notice.h"

#include "editor/pixel_editor.h"
#include "platform/widgets.h"

namespace bw {

void Notice::Show(const std::string& text) {
    if (label) label->text = text;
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
