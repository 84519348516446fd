/*
 * Sorts one SDL event by type, then lets the mode decide whether it is appended to `out` or
 * swallowed. A swallowed event still returns true, so the caller can tell it from one that belongs
 * elsewhere. Positions reach `toScreen` in window coordinates, and nothing is remembered between
 * calls.
 */
#include "platform/render/sdl_pointer_events.h"

#include <SDL.h>

#include <cstdint>

namespace bw {

bool AppendPointerEvent(const SDL_Event& e, bool touchMode, Float2 fingerArea,
                        const std::function<Float2(float, float)>& toScreen,
                        std::vector<RawEvent>& out) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL_TOUCH_MOUSEID marks mouse events SDL made up from a touch; they are dropped
            // outside touch mode too, so a finger never clicks as a mouse.
            if (touchMode || e.button.which == SDL_TOUCH_MOUSEID) return true;
            int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                         : e.button.button == SDL_BUTTON_RIGHT  ? 1
                         : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                : -1;
            // Other buttons, such as the side ones, count as handled but append nothing.
            if (button < 0) return true;
            out.push_back(RawEvent::Make(
                e.type == SDL_MOUSEBUTTONDOWN ? RawEvent::Kind::MouseDown : RawEvent::Kind::MouseUp,
                button, toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y))));
            return true;
        }
        case SDL_MOUSEMOTION:
            if (touchMode || e.motion.which == SDL_TOUCH_MOUSEID) return true;
            out.push_back(RawEvent::Make(
                RawEvent::Kind::MouseMove, 0,
                toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))));
            return true;
        case SDL_MOUSEWHEEL: {
            if (touchMode) return true;
            int mx = 0, my = 0;
            // The wheel event is placed where SDL last saw the pointer.
            SDL_GetMouseState(&mx, &my);
            RawEvent r = RawEvent::Make(RawEvent::Kind::Wheel, 0,
                                        toScreen(static_cast<float>(mx), static_cast<float>(my)));
            r.wheel = e.wheel.preciseY;
            // A flipped wheel reports its values with the opposite sign; negating them gives both
            // settings one direction, so a flipped -1 becomes 1.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) r.wheel = -r.wheel;
            out.push_back(r);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (!touchMode) return true;
            // Finger positions are fractions of the area: 0.5 across a width of 720 gives 360.
            Float2 p = toScreen(e.tfinger.x * fingerArea.x, e.tfinger.y * fingerArea.y);
            auto kind = e.type == SDL_FINGERDOWN ? RawEvent::Kind::FingerDown
                        : e.type == SDL_FINGERUP ? RawEvent::Kind::FingerUp
                                                 : RawEvent::Kind::FingerMove;
            // Finger ids are 64-bit and device-wide; fold them into our 32-bit ids.
            auto id = static_cast<int32_t>(e.tfinger.fingerId ^ (e.tfinger.touchId << 8));
            out.push_back(RawEvent::Make(kind, id, p));
            return true;
        }
        default:
            return false;
    }
}

}  // namespace bw
