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
            if (mEventSystem->IsPointerOverWidget(t.position) && t.phase != TouchPhase::Ended)
                ButtonAction(t.position);
        }
        return;
    }
    // The button first: the hit test walks the whole widget tree.
    if (in.GetMouseButton(0) && mEventSystem->IsPointerOverWidget(in.mousePosition()))
        ButtonAction(in.mousePosition());
}

void ButtonListener::ButtonAction(Float2 pos) {
    Widget* candidate = mEventSystem ? mEventSystem->focused() : nullptr;
    if (mRaycaster) {
        for (Widget* hit : mRaycaster->RaycastAll(pos))
            if (hit->GetComponent<HoldButton>()) candidate = hit;
    }
    if (!candidate) return;
    if (auto* hold = candidate->GetComponent<HoldButton>()) hold->Hold();
}

}  // namespace bw
