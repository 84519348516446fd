#pragma once

#include <string>

#include "model/change.h"
#include "platform/engine.h"

namespace bw {

class Button;
class Label;
class PixelEditor;

// A short line over the canvas on what an action did, or why it did nothing ("Saved cat.gif
// (64 × 64, 4 frames)", "Nothing to undo"): it stays a moment after the menu that did it has
// closed, and goes by itself or when tapped. The tap that dismisses it is its own, not a stroke.
class Toast : public Component {
public:
    static constexpr float kSeconds = 2.5f;

    // Called when the scene starts: shows the lines the editor's session tells.
    void Start() override;
    // Called once per frame: hides the line when its time is over.
    void Update() override;
    // Called after each frame: the line goes at its time even when no input comes.
    double NextFrameDue() const override;

    void Show(const std::string& text);
    void Dismiss();
    bool shown() const;
    const std::string& text() const { return text_; }

    Button* panel = nullptr;        // scene input: the line's button, shown while it is up
    Label* label = nullptr;         // scene input: the line itself
    PixelEditor* editor = nullptr;  // scene input: whose session's lines it says
    float seconds = kSeconds;

private:
    float left_ = 0;
    float fontSize_ = 0;
    // The panel's width as built: the most a line may take.
    float widest_ = 0;
    std::string text_;
    ChangeNotifier::Subscription lines_;
};

}  // namespace bw
