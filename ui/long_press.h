#pragma once

#include <functional>

#include "platform/engine.h"

namespace bw {

class Button;

// Runs an action once a finger (or the mouse) has held a button down for a while: holding a
// tool opens its settings. The button's own click on release is left as it is, so a tap still
// does what it always did.
class LongPress : public Component {
public:
    // Called once per frame: counts the time the button is held and fires once per press.
    void Update() override;
    // While a press counts, the time it fires at: a finger held still needs no frames before.
    double NextFrameDue() const override;

    // How long the press must last, in seconds of frame time.
    static constexpr float kDefaultSeconds = 0.4f;

    // Scene input: the button watched, and what its long press does.
    Button* button = nullptr;
    std::function<void()> onLongPress;
    float seconds = kDefaultSeconds;
    // Whether the press that ends now fired: its release is then no tap of the button.
    bool fired() const { return fired_; }

private:
    bool Counting() const;
    float held_ = 0;
    bool fired_ = false;
    bool pressedBefore_ = false;  // the press was already seen in an earlier frame
};

}  // namespace bw
