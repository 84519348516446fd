#pragma once

#include <string>

#include "model/change.h"
#include "platform/engine.h"

namespace bw {

class Label;
class PixelEditor;

// One line over the editing screen that says what just happened, and goes away by itself.
class Notice : public Component {
public:
    // Called when the scene starts: says the lines the editor's session tells.
    void Start() override;
    // Called once per frame: hides the line when its time is over.
    void Update() override;
    // Called after each frame: the line goes at its time even when no input comes.
    double NextFrameDue() const override;

    void Show(const std::string& text);
    bool shown() const;

    Widget* panel = nullptr;        // scene input: shown while the line is up
    Label* label = nullptr;         // scene input: the line itself
    float seconds = 6;              // scene input: how long the line stays
    PixelEditor* editor = nullptr;  // scene input: whose session's lines it says

private:
    float left_ = 0;
    ChangeNotifier::Subscription lines_;
    // The label's own font size; a long line is shown smaller, down to two thirds of it.
    float fontSize_ = 0;
};

}  // namespace bw
