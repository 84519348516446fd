#pragma once

#include "platform/engine.h"

namespace bw {

// Once per frame, after every other step, finds the hold button under each pointer and holds it.
class ButtonListener : public Component {
public:
    void LateUpdate() override;
    void ButtonAction(Float2 pos);

    // The hit-tester and the input system (one object plays both parts here).
    EventSystem* mRaycaster = nullptr;
    EventSystem* mEventSystem = nullptr;
};

}  // namespace bw
