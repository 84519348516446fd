#include <algorithm>
#include <cmath>

#include "editor/pixel_editor.h"
#include "platform/widgets.h"
#include "tools/pixel_tool.h"

namespace bw {

float PixelEditor::PixelsPerDp() const {
    constexpr float kPhoneWidthDp = 360;
    return density > 0 ? density : static_cast<float>(engine().screenPixels().x) / kPhoneWidthDp;
}

void PixelEditor::FollowFingerTap() {
    const Input& in = engine().input();
    FingerTap& g = fingerTap_;
    const float reach = kFingerTapDp * PixelsPerDp();
    for (const Touch& t : in.touches()) {
        if (t.phase == TouchPhase::Began) {
            if (!g.active) g = {true, false, engine().time(), 0, {}, {}, 1, nextTouchTicket};
            g.landed.emplace_back(t.fingerId, t.position);
            // Only fingers on the canvas itself make the tap; a control takes its own finger.
            if (std::find(bandFingers_.begin(), bandFingers_.end(), t.fingerId) ==
                bandFingers_.end())
                g.spoiled = true;
        }
        if (!g.active) continue;
        if (t.phase == TouchPhase::Canceled) g.spoiled = true;
        for (const auto& [id, at] : g.landed) {
            if (id != t.fingerId) continue;
            const float dx = t.position.x - at.x, dy = t.position.y - at.y;
            if (dx * dx + dy * dy >= reach * reach) g.spoiled = true;
        }
    }
    if (!g.active) return;
    const int down = in.fingersDown();
    if (down >= 2 && g.most < 2 && canvasBack) {
        g.offset = canvasBack->anchoredPosition;
        g.scale = canvasBack->localScale.x;
    }
    g.most = std::max(g.most, down);
    if (engine().time() - g.start > kFingerTapSeconds) g.spoiled = true;
    if (down > 0) return;
    // The last finger is up.
    const FingerTap tap = g;
    g = {};
    if (tap.spoiled || (tap.most != 2 && tap.most != 3) || covered || tapDelay > 0 || precisionOn())
        return;
    // What the first finger began is gone without a trace, as under a pinch: a touch still
    // waiting for its confirmation is dropped, a stroke in progress ends and is taken back.
    std::erase_if(pendingTouches,
                  [&](const PendingTouch& p) { return p.ticket > tap.firstTicket; });
    if (touching) {
        touching = false;
        KeepTouchInFrame();
        if (PixelTool* tool = currentTool()) tool->OnRelease(*this, touchPosG);
        NoteToolStep();
    }
    if (stroke.frame && stroke.startTime >= tap.start) TakeBackYoungStroke();
    if (canvasBack) {
        canvasBack->anchoredPosition = tap.offset;
        canvasBack->localScale = {tap.scale, tap.scale};
        UpdateCanvasBounds();
    }
    if (tap.most == 2)
        Undo();
    else
        Redo();
}

}  // namespace bw
