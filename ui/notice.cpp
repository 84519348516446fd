#include "ui/notice.h"

#include "platform/widgets.h"

namespace bw {

void Notice::Show(const std::string& text) {
    if (label) label->text = text;
    if (panel) panel->SetActive(true);
    left_ = seconds;
}

bool Notice::shown() const {
    return panel && panel->active();
}

double Notice::NextFrameDue() const {
    return left_ > 0 ? engine().time() + left_ : Engine::kNever;
}

void Notice::Update() {
    if (left_ <= 0) return;
    left_ -= engine().deltaTime();
    if (left_ <= 0 && panel) panel->SetActive(false);
}

}  // namespace bw
