#include "ui/drag_track.h"

#include <algorithm>

#include "platform/event_system.h"
#include "platform/widgets.h"

namespace bw {

bool DragTrack::HitsTrack(Float2 screenPixels) const {
    // The front-most widget under the press must be the track or a part of it: a menu drawn
    // over the track takes its own presses.
    std::vector<Widget*> hits = engine().events().RaycastAll(screenPixels);
    for (Widget* w = hits.empty() ? nullptr : hits.front(); w; w = w->parent())
        if (w == widget()) return true;
    return false;
}

float DragTrack::FractionAt(Float2 screenPixels) const {
    const Rect r = widget()->screenRect();
    const float x = engine().root().UnitsFromPixels(screenPixels).x;
    const float length = r.width() - 2 * inset;
    if (length <= 0) return 0;
    return std::clamp((x - (r.min.x + inset)) / length, 0.0f, 1.0f);
}

void DragTrack::Report(Float2 screenPixels, bool done) {
    last_ = screenPixels;
    if (done) dragging_ = false;
    if (onDrag) onDrag(FractionAt(screenPixels), done);
}

void DragTrack::Finish() {
    if (dragging_) Report(last_, true);
}

void DragTrack::Update() {
    const Input& in = engine().input();
    if (!dragging_) {
        for (const Touch& t : in.touches()) {
            if (t.phase != TouchPhase::Began || !HitsTrack(t.position)) continue;
            dragging_ = true;
            pointer_ = t.fingerId;
            Report(t.position, false);
            return;
        }
        if (in.GetMouseButtonDown(0) && HitsTrack(in.mousePosition())) {
            dragging_ = true;
            pointer_ = -1;
            Report(in.mousePosition(), in.GetMouseButtonUp(0));
        }
        return;
    }
    if (pointer_ < 0) {
        if (in.GetMouseButtonUp(0) || !in.GetMouseButton(0))
            Report(in.mousePosition(), true);
        else if (in.mousePosition() != last_)
            Report(in.mousePosition(), false);
        return;
    }
    for (const Touch& t : in.touches()) {
        if (t.fingerId != pointer_) continue;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            Report(t.position, true);
        else if (t.position != last_)
            Report(t.position, false);
        return;
    }
    // The finger went without an end of its own (the input was reset): the drag ends where it
    // was last seen.
    Finish();
}

}  // namespace bw
