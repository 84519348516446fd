#include "ui/long_press.h"

#include <algorithm>

#include "platform/widgets.h"

namespace bw {

bool LongPress::Counting() const {
    return button && button->pressed && button->interactable && !fired_;
}

double LongPress::NextFrameDue() const {
    if (!Counting()) return Engine::kNever;
    return engine().time() + static_cast<double>(seconds - held_);
}

void LongPress::Update() {
    // A press that slides off the button, or turns into a scroll, is no longer held.
    if (!button || !button->pressed || !button->interactable) {
        held_ = 0;
        fired_ = false;
        pressedBefore_ = false;
        return;
    }
    float dt = engine().deltaTime();
    // The frame the press lands in counts as one frame at most: a window that slept until the
    // press must not count the time before it as holding.
    if (!pressedBefore_)
        dt = std::min(dt, 1.0f / static_cast<float>(std::max(1, engine().targetFrameRate())));
    pressedBefore_ = true;
    held_ += dt;
    if (fired_ || held_ < seconds) return;
    fired_ = true;
    if (onLongPress) onLongPress();
}

}  // namespace bw
