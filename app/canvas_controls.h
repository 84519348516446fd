#pragma once

#include <string>

#include "app/controls.h"
#include "platform/engine.h"

namespace bw {

class Label;
class PixelEditor;
class Widget;

// The controls of the canvas itself: the zoom readout (`zoom.level`, "400 %"; tapping it fits the
// frame again) with the steps `zoom.out` and `zoom.in`, and the precision cursor's switch
// (`precision`, lit while the mode is on). A layout gives each its place, in free room where it
// has some, or over a corner of the canvas where it has none.
inline constexpr int kCanvasControlCount = 4;
struct CanvasControlSpots {
    Spot zoomOut, zoomLevel, zoomIn, precision;
    float font = 20;  // the readout's largest type
};
void BuildCanvasControls(PixelEditor& editor, const CanvasControlSpots& spots);

// The four in one row over `width` × `height` units from `origin` (the row's bottom left), in
// the order out, readout, in, precision; the readout a little wider than the others.
CanvasControlSpots CanvasControlRow(Widget& parent, Float2 origin, float width, float height,
                                    float gap);
// The four as a block of two rows over the top-right corner of the canvas square, for layouts
// with no room beside it: out and in above, the readout and the switch below. They go into a
// layer of their own under `layer` (as wide as the screen, its bottom `layerBottom` units from
// the screen's), hidden while a menu is open.
CanvasControlSpots CanvasControlCorner(Widget& layer, PixelEditor& editor, Float2 cell, float gap,
                                       float inset, float layerBottom = 0);

// The readout of the zoom, as the share of the fitted frame in whole percent: "100 %".
std::string ZoomText(float zoom);

// Keeps the readout's text on the editor's zoom, whatever changed it (the steps, a pinch, the
// wheel, a work brought back).
class ZoomReadout : public Component {
public:
    // Called once per frame.
    void LateUpdate() override;
    PixelEditor* editor = nullptr;
    Label* label = nullptr;
    float font = 20;

private:
    std::string shown_;
};

}  // namespace bw
