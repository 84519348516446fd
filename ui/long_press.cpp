#include "ui/long_press.h"

#include "platform/widgets.h"

namespace bw {

void LongPress::Update() {
    // A press that slides off the button, or turns into a scroll, is no longer held.
    if (!button || !button->pressed || !button->interactable) {
        held_ = 0;
        fired_ = false;
        return;
    }
    held_ += engine().deltaTime();
    if (fired_ || held_ < seconds) return;
    fired_ = true;
    if (onLongPress) onLongPress();
}

}  // namespace bw
