/*
 * Builds a strip along the top of the canvas, with a line of text and a button that runs the given
 * callback. The button's size is worked out first, since the bar's height and the room for the
 * text follow from it.
 */
#include "app/take_over_bar.h"

#include <algorithm>
#include <utility>

#include "app/screen_measure.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "platform/text_fit.h"
#include "platform/widgets.h"

namespace bw {

Widget* BuildTakeOverBar(Widget& root, const ScreenMeasure& measure,
                         std::function<void()> takeOver) {
    // A button a finger can hit: 48 dp where the density is known, else 48 screen pixels.
    const float finger = measure.knowsDp()
                             ? measure.Dp(48)
                             : 48 * units::kReferenceWidth / static_cast<float>(measure.pixels.x);
    const float buttonHeight = std::max(64.0f, finger);
    const float buttonWidth = std::max(150.0f, measure.knowsDp() ? measure.Dp(100) : finger);
    // Leaves 8 units above and below the centred button: a button of 64 makes a bar of 80.
    const float height = buttonHeight + 16;
    const float fontSize = measure.knowsDp() ? std::clamp(measure.Dp(14), 20.0f, 34.0f) : 22.0f;

    auto* bar = kit::Panel(root, "readonly", theme::kPanelRaised, false);
    bar->SetAnchor({0, 0}, {0, 0});
    bar->sizeDelta = {units::kReferenceWidth, height};
    bar->anchoredPosition = {0, theme::kCanvasTop - height};
    // Strokes under it would be lost with everything else here; it takes the touches.
    bar->raycastTarget = true;

    auto* text = kit::Text(*bar, "readonly.text", "", fontSize, theme::kText, TextAlign::Left);
    // The right inset is the button, its 8 units from the edge and a gap of 20: 178 for a button
    // of 150.
    text->StretchToParent(20, 0, buttonWidth + 28, 0);
    // Comes after the stretch, because the text is fitted to the label's box.
    SetFittedText(*text, "Another tab keeps the work");

    auto* button =
        kit::TextButton(*bar, "readonly.takeover", "Use here", fontSize, std::move(takeOver));
    button->SetAnchor({1, 0.5f});
    button->anchoredPosition = {-8, 0};
    button->sizeDelta = {buttonWidth, buttonHeight};
    bar->SetActive(false);
    return bar;
}

}  // namespace bw
