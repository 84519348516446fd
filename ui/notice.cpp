#include "ui/notice.h"

#include "platform/services.h"
#include "platform/text_fit.h"
#include "platform/widgets.h"

namespace bw {

void Notice::Show(const std::string& text) {
    if (label) {
        if (fontSize_ <= 0) fontSize_ = label->fontSize;
        // The whole line is read: smaller rather than shortened.
        SetShrunkText(*label, text, fontSize_, fontSize_ * 2 / 3, Services::Get().text.get());
    }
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
