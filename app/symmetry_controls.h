#pragma once

#include "app/controls.h"

namespace bw {

class Button;
class PixelEditor;
class Widget;

// The symmetry button (`symmetry`): each tap the next of off, a vertical axis, a horizontal one
// and both. Its icon shows the axes it draws with, and a lit bar under it that they are on.
Button* BuildSymmetryButton(PixelEditor& editor, const Spot& spot, const BarLook& look);

// The axes over the canvas while they are on: a thin line for each (`canvas.symmetry.x`,
// `canvas.symmetry.y`) that pans and zooms with the frame, and the handle (`symmetry.axis`), `grip`
// units square, on the canvas band's top edge where the vertical axis meets it (on its right
// edge for a horizontal axis alone). A drag from the handle moves the axes by half pixels; the
// editor takes a touch that lands on it as that drag instead of a stroke.
void BuildSymmetryOverlay(Widget& root, PixelEditor& editor, float grip);

}  // namespace bw
