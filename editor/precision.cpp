/*
 * Runs the precision mode, in which a crosshair set off from the pointer marks a pixel and a
 * second finger or a held button draws there. FollowPrecision finds the aiming pointer, has
 * CrosshairPoint shift it, and keeps the pixel found there in aim_. It then tells
 * DrawFromCrosshair whether drawing is wanted, which turns changes of that wish into press, drag
 * and release for the current tool. ShowCrosshair last places the widget over the same pixel.
 */
#include <algorithm>
#include <cmath>

#include "editor/pixel_editor.h"
#include "platform/layout_units.h"
#include "platform/widgets.h"
#include "tools/pixel_tool.h"

namespace bw {

void PixelEditor::TogglePrecision() {
    Session::Precision p = session().precision();
    p.on = !p.on;
    // What was begun on the canvas ends on the tool it was begun with.
    SettlePendingTap(true);
    // Ends a running stroke while aim_ still records it. Were aim_ cleared first, the tool would
    // never get its release.
    DrawFromCrosshair(false);
    aim_ = {};
    session().SetPrecision(p);
    // Starts in the middle of the frame: 16 x 16 gives pixel (8, 8).
    if (p.on && currentSize.x > 0 && currentSize.y > 0)
        aim_.pixel = {currentSize.x / 2, currentSize.y / 2};
    if (precisionMarker) precisionMarker->SetActive(p.on);
    if (precisionDrawButton) precisionDrawButton->SetActive(p.on);
    ShowCrosshair();
}

Float2 PixelEditor::CrosshairPoint(Float2 finger) const {
    const Float2 dp = session().precision().offsetDp;
    const float perDp = PixelsPerDp();
    const Int2 screen = engine().screenPixels();
    // Along one axis: the offset, shrunk near the screen's edge behind the finger.
    auto along = [](float at, float offset, float length) {
        // The distance from the finger to the edge it moves towards when the crosshair has to go
        // the other way from its offset.
        const float room = offset < 0 ? length - at : at;
        const float reach = std::abs(offset);
        // With offset -90 on a length of 480, a finger at 435 has room 45 and the offset shrinks
        // to -45; at 480 it is 0, so the far edge can be reached. The test on reach also prevents
        // a division by zero.
        return reach > 0 && room < reach ? offset * std::max(room, 0.0f) / reach : offset;
    };
    Float2 p{finger.x + along(finger.x, dp.x * perDp, static_cast<float>(screen.x)),
             finger.y + along(finger.y, dp.y * perDp, static_cast<float>(screen.y))};
    // Held inside the part of the frame that shows on the canvas.
    if (canvasBack) {
        const ScreenRoot& root = engine().root();
        const float k = root.pixelsPerUnit();
        const Rect frame = canvasBack->screenRect();
        const float x0 = std::max(frame.min.x, 0.0f) * k;
        const float x1 = std::min(frame.max.x, units::kReferenceWidth) * k;
        const float y0 = std::max(frame.min.y, units::kCanvasBottom) * k;
        const float y1 = std::min(frame.max.y, units::kCanvasTop) * k;
        // With no part of the frame showing, the point is left as it is.
        if (x1 > x0 && y1 > y0) {
            p.x = std::clamp(p.x, x0 + 0.5f, x1 - 0.5f);
            p.y = std::clamp(p.y, y0 + 0.5f, y1 - 0.5f);
        }
    }
    return p;
}

void PixelEditor::FollowPrecision() {
    const Input& in = engine().input();
    // The aiming finger: the first to land on the canvas while none aims.
    if (touchControls) {
        for (const Touch& t : in.touches()) {
            // Fingers that landed outside the canvas neither aim nor draw.
            const bool onCanvas = std::find(bandFingers_.begin(), bandFingers_.end(), t.fingerId) !=
                                  bandFingers_.end();
            if (t.phase != TouchPhase::Began || !onCanvas) continue;
            if (!aim_.aiming) {
                aim_.aiming = true;
                aim_.finger = t.fingerId;
            } else if (!aim_.fingerDraws && t.fingerId != aim_.finger) {
                // A second finger anywhere on the canvas draws while it stays.
                aim_.fingerDraws = true;
                aim_.drawFinger = t.fingerId;
            }
        }
    } else if (in.GetMouseButtonDown(0) && TouchInCanvas() &&
               !PressIsForControl(in.mousePosition())) {
        aim_.aiming = true;
        // The mouse has no finger id; it aims while its button is down and draws only through the
        // draw button.
        aim_.finger = -1;
    }
    auto find = [&](int32_t id) -> const Touch* {
        // A touch that ended or was cancelled this frame may still be listed, but counts as gone.
        for (const Touch& t : in.touches())
            if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
                return &t;
        return nullptr;
    };
    if (aim_.aiming) {
        std::optional<Float2> at;
        if (!touchControls) {
            if (in.GetMouseButton(0)) at = in.mousePosition();
        } else if (const Touch* t = find(aim_.finger)) {
            at = t->position;
        }
        if (at) {
            // Where no pixel lies under the point, the last one is kept.
            if (std::optional<Int2> p = PixelUnder(CrosshairPoint(*at))) aim_.pixel = *p;
        } else {
            // The crosshair stays where the finger left it.
            aim_.aiming = false;
        }
    }
    // Lifting the aiming finger ends the drawing as well, even if the second finger stays down.
    if (aim_.fingerDraws && (!aim_.aiming || !find(aim_.drawFinger))) aim_.fingerDraws = false;
    const bool held = precisionDrawButton && precisionDrawButton->activeInHierarchy() &&
                      precisionDrawButton->pressed;
    DrawFromCrosshair(aim_.fingerDraws || held);
    ShowCrosshair();
}

// Acts on the change between wanted and running: start, continue or end. Neither wanted nor
// running does nothing.
void PixelEditor::DrawFromCrosshair(bool want) {
    PixelTool* tool = currentTool();
    if (want && !aim_.drawing) {
        aim_.drawing = true;
        touching = true;
        // Both positions start on the same pixel, so the first drag does not run from where an
        // earlier stroke ended.
        touchPosG = lastTouchPosG = aim_.pixel;
        stroke = {engine().time(), 0, aim_.pixel, 0, nullptr, false, false};
        // No second finger can make a pinch of it: the stroke begins at once.
        canDrag = ConfirmFirstTouch(aim_.pixel, true);
        return;
    }
    if (want && aim_.drawing) {
        touchPosG = aim_.pixel;
        KeepTouchInFrame();
        // A drag is sent only when the pixel changes, not for every frame the finger rests.
        if (touchPosG != lastTouchPosG && canDrag && tool) {
            ++stroke.drags;
            tool->OnDrag(*this, touchPosG, lastTouchPosG);
            NoteToolStep();
        }
        lastTouchPosG = touchPosG;
        return;
    }
    if (!want && aim_.drawing) {
        aim_.drawing = false;
        touching = false;
        KeepTouchInFrame();
        if (tool) tool->OnRelease(*this, touchPosG);
        NoteToolStep();
    }
}

void PixelEditor::ShowCrosshair() {
    if (!crosshair) return;
    const bool shown = precisionOn() && canvasBack && currentSize.x > 0 && currentSize.y > 0;
    crosshair->SetActive(shown);
    if (!shown) return;
    // The pixel's rectangle on the canvas, in the canvas's own frame and then on the screen.
    const Float2 size = canvasBack->size();
    const float cw = size.x / static_cast<float>(currentSize.x);
    const float ch = size.y / static_cast<float>(currentSize.y);
    // Measured from the canvas centre: 16 pixels on a width of 160 are 10 each, so pixel 0 is
    // centred at -80 + 5 = -75.
    const Float2 local{-size.x * 0.5f + (static_cast<float>(aim_.pixel.x) + 0.5f) * cw,
                       -size.y * 0.5f + (static_cast<float>(aim_.pixel.y) + 0.5f) * ch};
    const WorldTransform t = canvasBack->worldTransform();
    crosshair->SetAnchor({0, 0}, {0.5f, 0.5f});
    crosshair->anchoredPosition = t.Apply(local);
    // Multiplied by the canvas's scale so that the crosshair keeps covering one pixel when zoomed.
    crosshair->sizeDelta = {cw * t.scale.x, ch * t.scale.y};
}

}  // namespace bw
