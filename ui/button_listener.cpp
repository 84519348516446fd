#include "ui/button_listener.h"

#include "platform/event_system.h"
#include "ui/hold_button.h"

namespace bw {

void ButtonListener::LateUpdate() {
    if (!mEventSystem) return;
    const Input& in = engine().input();
    if (in.touchCount() > 0) {
        for (int i = 0; i < in.touchCount(); ++i) {
            const Touch& t = in.GetTouch(i);
            if (t.phase != TouchPhase::Ended) HoldUnder(t.position);
        }
        return;
    }
    // The button first: the hit test walks the whole widget tree.
    if (in.GetMouseButton(0)) HoldUnder(in.mousePosition());
}

void ButtonListener::HoldUnder(Float2 pos) {
    // The hit test walks the whole widget tree at every frame a pointer is down: one walk
    // serves both when the input system is the hit-tester too.
    std::vector<Widget*> hits = mEventSystem->RaycastAll(pos);
    if (hits.empty()) return;
    if (mRaycaster != mEventSystem) hits = mRaycaster ? mRaycaster->RaycastAll(pos) : hits;
    HoldAmong(mRaycaster ? hits : std::vector<Widget*>{});
}

void ButtonListener::ButtonAction(Float2 pos) {
    HoldAmong(mRaycaster ? mRaycaster->RaycastAll(pos) : std::vector<Widget*>{});
}

void ButtonListener::HoldAmong(const std::vector<Widget*>& hits) {
    Widget* candidate = mEventSystem ? mEventSystem->focused() : nullptr;
    for (Widget* hit : hits)
        if (hit->GetComponent<HoldButton>()) candidate = hit;
    if (!candidate) return;
    if (auto* hold = candidate->GetComponent<HoldButton>()) hold->Hold();
}

}  // namespace bw
