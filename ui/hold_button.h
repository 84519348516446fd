#pragma once

#include <cstdint>

#include "platform/engine.h"

namespace bw {

class PixelEditor;
class SwatchDrag;

enum class ButtonType : int32_t { Color = 1, HiddenSwipe = 2, ToolSettings = 3, Slider = 4 };

// A control that acts in every frame a pointer is on it rather than once per click: palette
// swatches, the buttons that open a tool's settings, slider handles. A hold lasts from one frame
// to the next: every frame that runs ends it and holds it again while a pointer is still on the
// button, so a pointer held still needs no frames of its own, and the hold ends in the first
// frame after the pointer left or lifted.
class HoldButton : public Component {
public:
    // Ends the hold of the previous frame.
    void Update() override;
    std::unique_ptr<Component> CloneFor(const CloneMap& map) const override;

    void Hold();
    void EndHold();
    Task HideSwipe();

    bool holding() const { return holding_; }

    ButtonType type = ButtonType::Color;
    int32_t number = 0;
    Widget* hiddenSwipe = nullptr;
    Widget* bar = nullptr;
    // Scene input: the editor whose swatches, settings and touch position the button uses.
    PixelEditor* editor = nullptr;
    // Scene input, may be null: a swatch dragged to another place selects none on its way.
    const SwatchDrag* drag = nullptr;

private:
    bool holding_ = false;
};

}  // namespace bw
