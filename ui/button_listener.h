#pragma once

#include <vector>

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

private:
    // Holds the hold button under a pointer, if any hit-testable widget is there.
    void HoldUnder(Float2 pos);
    // Holds the back-most hold button among the hits, or else the focused widget's.
    void HoldAmong(const std::vector<Widget*>& hits);
};

}  // namespace bw
