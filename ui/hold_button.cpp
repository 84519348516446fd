/*
 * Turns a pointer resting on a control into an action repeated frame by frame. Hold marks the
 * button held and acts on the editor according to the type; the next Update ends that hold, so it
 * lasts only while Hold keeps being called. Ending a HiddenSwipe hold starts a task that hides a
 * widget shortly after.
 */
#include "ui/hold_button.h"

#include "editor/pixel_editor.h"
#include "platform/layout_units.h"
#include "ui/swatch_drag.h"

namespace bw {

void HoldButton::Update() {
    if (holding_) EndHold();
}

std::unique_ptr<Component> HoldButton::CloneFor(const CloneMap& map) const {
    auto copy = std::make_unique<HoldButton>();
    // A widget that was cloned too maps to its copy; one missing from the map stays the original.
    auto remap = [&map](Widget* w) -> Widget* {
        auto it = map.find(w);
        return it != map.end() ? it->second : w;
    };
    copy->type = type;
    copy->number = number;
    copy->drag = drag;
    copy->hiddenSwipe = remap(hiddenSwipe);
    copy->bar = remap(bar);
    return copy;
}

void HoldButton::Hold() {
    holding_ = true;
    if (!editor) return;
    switch (type) {
        case ButtonType::Slider: {
            editor->UpdateTouchPos();
            float x =
                units::ToUnits(editor->touchPos.x, static_cast<float>(engine().screenPixels().x)) -
                units::kSliderStart;
            if (!bar) return;
            bar->anchoredPosition.x = x;
            // With the tests' track, 14.9 snaps to 0, 604 stays, and 605 or 650 becomes 620, so
            // overshoot lands on an end.
            if (x < units::kSliderSnap) bar->anchoredPosition.x = 0;
            if (x >= units::kSliderLength - units::kSliderSnap)
                bar->anchoredPosition.x = units::kSliderLength;
            break;
        }
        case ButtonType::ToolSettings:
            editor->OpenToolSettings(number);
            break;
        case ButtonType::Color:
            // The swatch's place names a colour of the page on show.
            if (!drag || !drag->dragging()) editor->SetColor(editor->SwatchColorIndex(number));
            break;
        case ButtonType::HiddenSwipe:
            break;
    }
}

void HoldButton::EndHold() {
    holding_ = false;
    if (type == ButtonType::HiddenSwipe) StartTask(HideSwipe());
}

Task HoldButton::HideSwipe() {
    co_await WaitSeconds{0.1f};
    if (hiddenSwipe) hiddenSwipe->SetActive(false);
}

}  // namespace bw
