/*
 * Sorts a stroke at its first touch into a move or an area, and lets gesture_ steer the later
 * events. For an area the subclass builds the mask from its own points, while this class shows it
 * and hands it over at the release. Release and cancel reset gesture_, so a stray release does
 * nothing.
 */
#include "tools/selection_tool.h"

#include <algorithm>
#include <cmath>

#include "raster/canvas.h"

namespace bw {

SelectionTool::SelectionTool() {
    ToolSetting mode{
        kModeSetting, SettingType::Choices, 0, 2, 0, 1, {"Replace", "Add", "Subtract"}};
    settings = {mode};
}

SelectMode SelectionTool::mode() const {
    const float v = currentValues.empty() ? 0.0f : currentValues[0];
    // Rounds to the nearest choice and clamps, so the cast stays within the three modes: 1.6
    // becomes 2, 5 also becomes 2.
    return static_cast<SelectMode>(std::clamp(static_cast<int>(std::lround(v)), 0, 2));
}

void SelectionTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    size_ = host.LayerCanvas().size;
    // Adding or taking away is always an area, also on the selection.
    if (mode() == SelectMode::Replace && host.IsSelected(pos)) {
        gesture_ = Gesture::Move;
        // The pixel grabbed stays under the finger, also when it moved on during the wait.
        grabbed_ = pos;
        if (host.TouchPixel() != pos)
            host.MoveSelection({host.TouchPixel().x - pos.x, host.TouchPixel().y - pos.y});
        return;
    }
    gesture_ = Gesture::Area;
    BeginArea(host, pos);
    if (ShowsArea()) host.ShowSelecting(Area(size_));
}

void SelectionTool::OnDrag(ToolHost& host, Int2 pos, Int2) {
    if (gesture_ == Gesture::Move) {
        // The offset is the total since the grab, not the step since the last update: grabbed at
        // (2, 2), a finger at (7, 0) gives (5, -2).
        host.MoveSelection({pos.x - grabbed_.x, pos.y - grabbed_.y});
    } else if (gesture_ == Gesture::Area) {
        ExtendArea(pos);
        if (ShowsArea()) host.ShowSelecting(Area(size_));
    }
}

void SelectionTool::OnRelease(ToolHost& host, Int2) {
    const Gesture g = gesture_;
    gesture_ = Gesture::None;
    if (g == Gesture::Move) {
        host.EndSelectionMove(true);
    } else if (g == Gesture::Area) {
        host.ShowSelecting({});
        host.Select(Area(size_), mode());
    }
}

void SelectionTool::OnCancel(ToolHost& host, Int2) {
    const Gesture g = gesture_;
    gesture_ = Gesture::None;
    if (g == Gesture::Move) host.EndSelectionMove(false);
    if (g == Gesture::Area) host.ShowSelecting({});
}

}  // namespace bw
