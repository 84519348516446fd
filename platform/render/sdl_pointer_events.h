#pragma once

#include <functional>
#include <vector>

#include "platform/input.h"
#include "platform/types.h"

union SDL_Event;

namespace bw {

// Turns SDL's mouse, wheel and finger events into the engine's raw events. The desktop window
// and the browser canvas share it; they differ only in how a window position maps onto the
// screen (`toScreen`) and in the area finger positions are fractions of (`fingerArea`, in window
// pixels). In touch mode the mouse is ignored (SDL sends it as a finger); otherwise fingers are.
// Returns false for an event of any other kind, true otherwise, with `out` given the event
// unless the mode ignores it.
bool AppendPointerEvent(const SDL_Event& e, bool touchMode, Float2 fingerArea,
                        const std::function<Float2(float, float)>& toScreen,
                        std::vector<RawEvent>& out);

}  // namespace bw
