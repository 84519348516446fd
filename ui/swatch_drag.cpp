/*
 * Runs a drag in three states: Idle waits for a press on a swatch that has a colour, Holding adds
 * up the time the press stays there, and Carrying moves the ghost until the pointer lets go.
 * Update drives it once a frame, taking the press from FindPress and the pointer's later state
 * from Follow. Reset ends an attempt in any state, whether the colour was moved or not.
 */
#include "ui/swatch_drag.h"

#include <algorithm>

#include "editor/pixel_editor.h"
#include "platform/event_system.h"
#include "platform/widgets.h"

namespace bw {

double SwatchDrag::NextFrameDue() const {
    if (state_ != State::Holding) return Engine::kNever;
    // With 0.4 s needed and 0.1 s held, the next frame is due 0.3 s from now.
    return engine().time() + static_cast<double>(seconds - held_);
}

int32_t SwatchDrag::SwatchAt(Float2 pixels) const {
    if (!editor || !events) return -1;
    // The first swatch button among the hits decides: other widgets are passed over, but a swatch
    // without a colour gives -1 at once. The result is a button index, which SwatchColorIndex
    // turns into a palette index.
    for (Widget* hit : events->RaycastAll(pixels)) {
        for (size_t i = 0; i < editor->colorButtons.size(); ++i)
            if (hit == editor->colorButtons[i])
                return editor->SwatchColorIndex(static_cast<int32_t>(i)) >= 0
                           ? static_cast<int32_t>(i)
                           : -1;
    }
    return -1;
}

bool SwatchDrag::FindPress(int32_t& finger, int32_t& swatch, Float2& at) const {
    const Input& in = engine().input();
    if (in.touchCount() > 0) {
        for (const Touch& t : in.touches()) {
            if (t.phase != TouchPhase::Began) continue;
            const int32_t s = SwatchAt(t.position);
            if (s < 0) continue;
            finger = t.fingerId;
            swatch = s;
            at = t.position;
            return true;
        }
        // While fingers are on the screen the mouse is not asked, so a touch is followed by its
        // own id.
        return false;
    }
    if (!in.GetMouseButtonDown(0)) return false;
    swatch = SwatchAt(in.mousePosition());
    finger = -1;
    at = in.mousePosition();
    return swatch >= 0;
}

SwatchDrag::Pointer SwatchDrag::Follow() const {
    const Input& in = engine().input();
    // A finger missing from the touches leaves the pointer neither down nor released, which Update
    // takes as a cancelled press.
    Pointer p;
    if (finger_ >= 0) {
        for (const Touch& t : in.touches()) {
            if (t.fingerId != finger_) continue;
            p.position = t.position;
            p.released = t.phase == TouchPhase::Ended;
            p.down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        }
        return p;
    }
    p.position = in.mousePosition();
    p.down = in.GetMouseButton(0) && !in.GetMouseButtonUp(0);
    p.released = in.GetMouseButtonUp(0);
    return p;
}

void SwatchDrag::ShowGhost(Float2 pixels) {
    if (!ghost) return;
    const ScreenRoot& root = engine().root();
    const Float2 units = root.UnitsFromPixels(pixels);
    // Above the finger, which would hide it.
    ghost->anchoredPosition = {units.x, units.y + ghost->sizeDelta.y * 0.8f};
    if (!ghost->active()) ghost->SetActive(true);
}

void SwatchDrag::Reset() {
    state_ = State::Idle;
    finger_ = swatch_ = color_ = -1;
    held_ = 0;
    pressedBefore_ = false;
    if (ghost && ghost->active()) ghost->SetActive(false);
}

void SwatchDrag::Update() {
    if (!editor) return;
    if (state_ == State::Idle) {
        // As a swatch tap, a drag waits for the start-up delay and for menus that delay input.
        if (editor->tapDelay > 0) return;
        Float2 at;
        if (!FindPress(finger_, swatch_, at)) return;
        color_ = editor->SwatchColorIndex(swatch_);
        // The press runs on into the holding step below, so the frame it lands in already counts.
        state_ = State::Holding;
        held_ = 0;
        pressedBefore_ = false;
    }
    const Pointer p = Follow();
    if (state_ == State::Holding) {
        // A press that lifts, or slides off its swatch, was a tap or a slide, not a drag.
        if (!p.down || SwatchAt(p.position) != swatch_ ||
            editor->SwatchColorIndex(swatch_) != color_) {
            // The hold also ends when the swatch comes to stand for another palette index, as
            // color_ would then name a colour that is not under the pointer.
            Reset();
            return;
        }
        float dt = engine().deltaTime();
        // The frame the press lands in counts as one frame at most: a window that slept until
        // the press must not count the time before it as holding.
        if (!pressedBefore_)
            dt = std::min(dt, 1.0f / static_cast<float>(std::max(1, engine().targetFrameRate())));
        // At 60 frames a second the first frame adds at most 1/60 s, even after a sleep of 5 s;
        // later frames add their full time.
        pressedBefore_ = true;
        held_ += dt;
        if (held_ < seconds) return;
        state_ = State::Carrying;
        if (ghostColor && color_ >= 0 && color_ < static_cast<int32_t>(editor->colors().size()))
            ghostColor->color = editor->colors()[static_cast<size_t>(color_)];
        if (ghost && editor->colorButtons[static_cast<size_t>(swatch_)]) {
            const Rect r = editor->colorButtons[static_cast<size_t>(swatch_)]->screenRect();
            ghost->sizeDelta = {r.width() * 1.25f, r.height() * 1.25f};
        }
        ShowGhost(p.position);
        return;
    }
    // Carrying.
    if (p.down) {
        ShowGhost(p.position);
        return;
    }
    if (p.released) {
        // The pointer's own place decides the target, not the ghost's, which is drawn higher up.
        const int32_t to = editor->SwatchColorIndex(SwatchAt(p.position));
        if (to >= 0 && color_ >= 0) editor->MoveColor(color_, to);
    }
    Reset();
}

}  // namespace bw
