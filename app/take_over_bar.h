#pragma once

#include <functional>

namespace bw {

class Widget;
struct ScreenMeasure;

// The line over the top of the canvas while another tab of the app writes the work: this one
// keeps nothing, and its button takes the writing over. Built hidden; the program shows it.
// Named "readonly", with "readonly.text" and the button "readonly.takeover".
Widget* BuildTakeOverBar(Widget& root, const ScreenMeasure& measure,
                         std::function<void()> takeOver);

}  // namespace bw
