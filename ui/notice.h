#pragma once

#include <string>

#include "platform/engine.h"

namespace bw {

class Label;

// One line over the editing screen that says what just happened, and goes away by itself.
class Notice : public Component {
public:
    // Called once per frame: hides the line when its time is over.
    void Update() override;
    // Called after each frame: the line needs a frame when its time is over.
    double NextFrameDue() const override;

    void Show(const std::string& text);
    bool shown() const;

    Widget* panel = nullptr;  // scene input: shown while the line is up
    Label* label = nullptr;   // scene input: the line itself
    float seconds = 6;        // scene input: how long the line stays

private:
    float left_ = 0;
    // The label's own font size; a long line is shown smaller, down to two thirds of it.
    float fontSize_ = 0;
};

}  // namespace bw
