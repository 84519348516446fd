#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/pixel_editor.h"
#include "platform/event_system.h"
#include "platform/layout_units.h"
#include "tools/pixel_tool.h"

namespace bw {

// All arithmetic below is single precision, in the order written, so every build maps a touch
// to the same pixel.

bool PixelEditor::TouchInCanvas() {
    const Input& in = engine().input();
    float y;
    if (touchControls) {
        if (in.touchCount() == 0) return false;
        y = in.GetTouch(0).position.y;
    } else {
        if (!in.GetMouseButton(0)) return false;
        y = in.mousePosition().y;
    }
    float units = units::ToUnits(y, static_cast<float>(engine().screenPixels().x));
    return units >= units::kCanvasBottom && units < units::kCanvasTop;
}

bool PixelEditor::GetTouchStart() {
    if (!TouchInCanvas()) return false;
    const Input& in = engine().input();
    const bool began =
        touchControls ? in.GetTouch(0).phase == TouchPhase::Began : in.GetMouseButtonDown(0);
    if (!began) return false;
    return !PressIsForControl(touchControls ? in.GetTouch(0).position : in.mousePosition());
}

bool PixelEditor::PressIsForControl(Float2 at) const {
    for (Widget* hit : engine().events().RaycastAll(at))
        if (dynamic_cast<Button*>(hit) || dynamic_cast<TextField*>(hit)) return true;
    return false;
}

bool PixelEditor::AimedAtClosedMenu(Float2 at) const {
    if (engine().time() - closedMenu_.time > kClosedMenuSeconds) return false;
    const Float2 u = engine().root().UnitsFromPixels(at);
    for (const Rect& r : closedMenu_.controls)
        if (r.Contains(u)) return true;
    return false;
}

void PixelEditor::NoteMenuClosed(std::vector<Rect> controls) {
    closedMenu_ = {engine().time(), std::move(controls)};
}

bool PixelEditor::GetTouchRelease() {
    if (touching && !TouchInCanvas()) return true;
    const Input& in = engine().input();
    if (!touchControls) return in.GetMouseButtonUp(0);
    if (in.touchCount() == 0) return false;
    return in.GetTouch(0).phase == TouchPhase::Ended;
}

// A stroke this young, with at most this many drags that stayed this near its first pixel, is
// taken back when a second finger lands: it was the first finger of a pinch.
constexpr double kYoungStrokeSeconds = 0.25;
constexpr int kYoungStrokeDrags = 3;
constexpr int kYoungStrokeReach = 1;

const std::vector<PointerSample>& PixelEditor::PointerSamples() const {
    static const std::vector<PointerSample> none;
    const Input& in = engine().input();
    if (!touchControls) return in.mouseSamples();
    return in.touchCount() > 0 ? in.GetTouchSamples(0) : none;
}

void PixelEditor::OnTouchStart() {
    touching = true;
    stroke = {engine().time(), 0, {}, 0, nullptr, false};
    {
        const Input& in = engine().input();
        stroke.aimedAtMenu =
            AimedAtClosedMenu(touchControls ? in.GetTouch(0).position : in.mousePosition());
    }
    // The stroke begins where the pointer went down, even when it moved on in the same frame.
    for (const PointerSample& s : PointerSamples())
        if (s.phase == TouchPhase::Began && (touchControls || s.button == 0)) {
            samplePosition_ = s.position;
            break;
        }
    const Input& in = engine().input();
    const Float2 at = samplePosition_.value_or(
        touchControls && in.touchCount() > 0 ? in.GetTouch(0).position : in.mousePosition());
    if (OnSymmetryGrip(at)) {
        // The handle moves the axes; nothing is drawn.
        const float k = units::UnitsPerPixel(static_cast<float>(engine().screenPixels().x));
        axisDrag_ = AxisDrag{at * k, session().symmetry()};
        samplePosition_.reset();
        canDrag = false;
        return;
    }
    axisDrag_.reset();
    UpdateTouchPos();
    samplePosition_.reset();
    canDrag = false;
    lastTouchPosG = touchPosG;
    StartTask(TouchStartCo(touchPosG));
}

Task PixelEditor::TouchStartCo(Int2 pos) {
    const uint64_t ticket = ++nextTouchTicket;
    pendingTouches.push_back({ticket, pos, false, stroke.aimedAtMenu});
    co_await WaitSeconds{0.04f};
    auto it = std::find_if(pendingTouches.begin(), pendingTouches.end(),
                           [ticket](const PendingTouch& p) { return p.ticket == ticket; });
    if (it == pendingTouches.end()) co_return;  // already settled
    const bool inProgress = !it->released;
    const bool aimedAtMenu = it->aimedAtMenu;
    pendingTouches.erase(it);
    // A tap meant for a menu that had just closed there, over before its confirmation.
    if (!inProgress && aimedAtMenu) co_return;
    // A second finger within the wait turns the touch into a gesture: nothing is drawn. A finger
    // lifting in this very frame is no longer down, so a tap ending as the next one lands counts.
    if (touchControls && engine().input().fingersDown() >= 2) co_return;
    if (ConfirmFirstTouch(pos, inProgress)) canDrag = true;
}

bool PixelEditor::ConfirmFirstTouch(Int2 pos, bool inProgress) {
    KeepDisplayInStep();
    if (currentImage() < 0 || currentImage() >= document().frameCount()) return false;
    // A selection tool's stroke changes the selection, not the layer: it keeps no pixels, and a
    // locked layer may be selected on.
    const bool selecting = currentTool() && currentTool()->selects();
    // What floats is committed, as its own step, before a stroke that draws.
    if (!selecting) CommitFloating();
    const ImagePtr& image = images()[static_cast<size_t>(currentImage())];
    const LayerPtr& layer = image->layers[static_cast<size_t>(currentLayer())];
    // A locked or hidden layer takes no stroke: nothing is drawn and nothing kept.
    if (!selecting && !LayerTakesStrokes()) return false;
    // Undo goes back to the layer as it is now.
    if (layer && !selecting) history().BeginStroke(image, layer);
    notedTexture_ = layer ? layer->tex.get() : nullptr;
    notedVersion_ = layer ? layer->tex->appliedVersion() : 0;
    if (inProgress)
        stroke = {stroke.startTime,  0, ClampToFrame(pos), 0, image.get(), image->blank,
                  stroke.aimedAtMenu};
    if (image->blank && !selecting) {
        image->blank = false;
        document().FrameChanged(*image);
    }
    KeepTouchInFrame();
    pos = ClampToFrame(pos);
    // A finger that moved on during the wait draws from the first pixel, so a fast stroke has
    // no gap after its first dot.
    if (inProgress) lastTouchPosG = pos;
    if (PixelTool* tool = currentTool()) tool->OnFirstTouch(*this, pos);
    NoteToolStep();
    return true;
}

void PixelEditor::NoteToolStep() {
    if (currentImage() < 0 || currentImage() >= document().frameCount()) return;
    ClipStrokeToSelection();
    const StoredImage& image = *images()[static_cast<size_t>(currentImage())];
    const ImageLayer* layer = image.layers[static_cast<size_t>(currentLayer())].get();
    if (!layer) return;
    const PixelTexture& tex = *layer->tex;
    // Another layer than the stroke's began: its pixels are as they were.
    if (&tex != notedTexture_) {
        notedTexture_ = &tex;
        notedVersion_ = tex.appliedVersion();
        return;
    }
    if (tex.appliedVersion() == notedVersion_) return;
    const PixelTexture::RowRange rows = tex.RowsChangedSince(notedVersion_);
    notedVersion_ = tex.appliedVersion();
    if (rows.last > rows.first)
        document().PixelsChanged(image, currentLayer(), {0, rows.first, tex.width(), rows.last});
}

bool PixelEditor::StrokeIsYoung() const {
    return stroke.frame && engine().time() - stroke.startTime <= kYoungStrokeSeconds &&
           stroke.drags <= kYoungStrokeDrags && stroke.reach <= kYoungStrokeReach;
}

void PixelEditor::TakeBackYoungStroke() {
    StoredImage* frame = stroke.frame;
    stroke.frame = nullptr;
    if (!frame || history().strokeFrame() != frame) return;
    // Gone from the history as if it had never begun: no mark, no step, and what could be redone
    // before it can be redone still.
    history().DiscardStroke();
    if (frame->blank != stroke.frameWasBlank) {
        frame->blank = stroke.frameWasBlank;
        document().FrameChanged(*frame);
    }
}

void PixelEditor::SettlePendingTap(bool endStroke) {
    if (settling) return;
    settling = true;
    std::vector<PendingTouch> due;
    for (auto it = pendingTouches.begin(); it != pendingTouches.end();) {
        if (it->released || endStroke) {
            due.push_back(*it);
            it = pendingTouches.erase(it);
        } else {
            ++it;
        }
    }
    for (const PendingTouch& p : due) {
        if (touchControls && engine().input().fingersDown() >= 2) continue;
        if (p.released && p.aimedAtMenu) continue;
        if (ConfirmFirstTouch(p.pos, !p.released) && !p.released) canDrag = true;
    }
    KeepTouchInFrame();
    PixelTool* tool = currentTool();
    if (endStroke && touching) {
        touching = false;
        if (tool) tool->OnRelease(*this, touchPosG);
    } else if (!touching && previewLayer && previewLayer->active() && tool) {
        // A shape tapped shorter than the wait sits in the preview until the next release.
        tool->OnRelease(*this, touchPosG);
    }
    NoteToolStep();
    settling = false;
}

Int2 PixelEditor::ClampToFrame(Int2 pos) const {
    return {std::clamp(pos.x, 0, std::max(currentSize.x - 1, 0)),
            std::clamp(pos.y, 0, std::max(currentSize.y - 1, 0))};
}

void PixelEditor::KeepTouchInFrame() {
    touchPosG = ClampToFrame(touchPosG);
    lastTouchPosG = ClampToFrame(lastTouchPosG);
}

void PixelEditor::FollowSamples() {
    const std::vector<PointerSample>& samples = PointerSamples();
    const float width = static_cast<float>(engine().screenPixels().x);
    // A stroke that began this frame follows the moves after its press only.
    bool after = !GetTouchStart();
    bool moved = false;
    for (const PointerSample& s : samples) {
        const bool mine = touchControls || s.button == 0 || s.phase == TouchPhase::Moved;
        if (!mine) continue;
        if (s.phase == TouchPhase::Began) {
            after = true;
            continue;
        }
        if (!after) continue;
        if (s.phase != TouchPhase::Moved) break;  // the release: what follows is not the stroke's
        const float y = units::ToUnits(s.position.y, width);
        if (y < units::kCanvasBottom || y >= units::kCanvasTop) break;  // it left the band
        samplePosition_ = s.position;
        OnTouchUpdate();
        moved = true;
        if (!touching) break;
    }
    samplePosition_.reset();
    if (!moved && TouchInCanvas()) OnTouchUpdate();
}

void PixelEditor::OnTouchUpdate() {
    if (DragSymmetryAxes()) return;
    UpdateTouchPos();
    KeepTouchInFrame();
    PixelTool* tool = currentTool();
    if (touchPosG != lastTouchPosG && canDrag && tool) {
        ++stroke.drags;
        stroke.reach = std::max({stroke.reach, std::abs(touchPosG.x - stroke.firstPos.x),
                                 std::abs(touchPosG.y - stroke.firstPos.y)});
        tool->OnDrag(*this, touchPosG, lastTouchPosG);
        NoteToolStep();
    }
    lastTouchPosG = touchPosG;
}

bool PixelEditor::IsPinch() {
    const Input& in = engine().input();
    if (in.touchCount() != 2) return false;
    const int32_t later = in.GetTouch(1).fingerId;
    return std::find(bandFingers_.begin(), bandFingers_.end(), later) != bandFingers_.end();
}

void PixelEditor::TrackFingers() {
    const float w = static_cast<float>(engine().screenPixels().x);
    for (const Touch& t : engine().input().touches()) {
        auto it = std::find(bandFingers_.begin(), bandFingers_.end(), t.fingerId);
        if (t.phase == TouchPhase::Began) {
            const float y = units::ToUnits(t.position.y, w);
            // A finger on a button or on a control over the canvas presses it.
            const bool inBand = y >= units::kCanvasBottom && y < units::kCanvasTop &&
                                !PressIsForControl(t.position) && !OnCanvasControl(t.position);
            if (inBand && it == bandFingers_.end()) bandFingers_.push_back(t.fingerId);
            if (!inBand && it != bandFingers_.end()) bandFingers_.erase(it);
        }
    }
    // Fingers gone from the list are forgotten.
    std::erase_if(bandFingers_, [&](int32_t id) {
        for (const Touch& t : engine().input().touches())
            if (t.fingerId == id) return false;
        return true;
    });
}

Float2 PixelEditor::PointerPosition() const {
    const Input& in = engine().input();
    if (!touchControls) return in.mousePosition();
    return in.touchCount() > 0 ? in.GetTouch(0).position : touchPos;
}

bool PixelEditor::OnCanvasControl(Float2 screenPixel) const {
    if (!canvasControls || !canvasControls->activeInHierarchy()) return false;
    for (Widget* hit : engine().events().RaycastAll(screenPixel))
        for (Widget* w = hit; w; w = w->parent())
            if (w == canvasControls) return true;
    return false;
}

bool PixelEditor::UpdateHandle() {
    const Input& in = engine().input();
    if (!handleFrom_) {
        if (!scaleHandle || !scaleHandle->activeInHierarchy()) return false;
        const bool began = touchControls
                               ? in.touchCount() > 0 && in.GetTouch(0).phase == TouchPhase::Began
                               : in.GetMouseButtonDown(0);
        if (!began) return false;
        const std::vector<Widget*> hits = engine().events().RaycastAll(PointerPosition());
        if (std::find(hits.begin(), hits.end(), scaleHandle) == hits.end()) return false;
        SettlePendingTap(true);
        UpdateTouchPos();
        BeginHandleDrag(pointerPixel_);
        return handleFrom_.has_value();
    }
    const bool held = touchControls
                          ? in.touchCount() > 0 && in.GetTouch(0).phase != TouchPhase::Ended &&
                                in.GetTouch(0).phase != TouchPhase::Canceled
                          : in.GetMouseButton(0);
    if (!held) {
        EndHandleDrag(true);
        return true;
    }
    UpdateTouchPos();
    // Past the frame's edge too: floating pixels may reach beyond it.
    DragHandleTo(pointerPixel_);
    return true;
}

Float2 PixelEditor::FramePointToUnits(Float2 point) const {
    const float ax = canvasBack ? canvasBack->anchoredPosition.x : 0.0f;
    const float ay = canvasBack ? canvasBack->anchoredPosition.y : 0.0f;
    const float s = canvasBack ? canvasBack->localScale.x : 1.0f;
    const int w = std::max(currentSize.x, 1), h = std::max(currentSize.y, 1);
    const float wp = units::kCanvasSide - 2.0f * xCutoff;
    const float hp = units::kCanvasSide - 2.0f * yCutoff;
    // UpdateTouchPos the other way round.
    const float u = point.x * (wp / static_cast<float>(w));
    const float v = point.y * (hp / static_cast<float>(h));
    return {(u - wp * 0.5f) * s + wp * 0.5f + xCutoff + ax,
            (v - hp * 0.5f) * s + hp * 0.5f + yCutoff + ay + units::kCanvasBottom};
}

void PixelEditor::UpdateTouchPos() {
    const Input& in = engine().input();
    Float2 p = touchPos;
    if (samplePosition_) {
        p = *samplePosition_;
    } else if (touchControls) {
        if (in.touchCount() > 0) p = in.GetTouch(0).position;
    } else {
        p = in.mousePosition();
    }
    touchPos = {p.x, p.y};
    if (std::optional<Int2> under = PointUnder(touchPos)) {
        pointerPixel_ = *under;
        touchPosG = ClampToFrame(*under);
    }
}

std::optional<Int2> PixelEditor::PixelUnder(Float2 p) const {
    std::optional<Int2> under = PointUnder(p);
    if (under) *under = ClampToFrame(*under);
    return under;
}

std::optional<Int2> PixelEditor::PointUnder(Float2 p) const {
    float px = p.x, py = p.y;
    float k = units::UnitsPerPixel(static_cast<float>(engine().screenPixels().x));
    float ax = canvasBack ? canvasBack->anchoredPosition.x : 0.0f;
    float ay = canvasBack ? canvasBack->anchoredPosition.y : 0.0f;
    float s = canvasBack ? canvasBack->localScale.x : 1.0f;
    int w = currentSize.x, h = currentSize.y;
    if (w <= 0 || h <= 0) return std::nullopt;

    float wp = units::kCanvasSide - 2.0f * xCutoff;
    float hp = units::kCanvasSide - 2.0f * yCutoff;
    float e = 1.0f / s;
    float u = wp * 0.5f + e * (((px * k - ax) - xCutoff) - wp * 0.5f);
    float v = (hp * 0.5f + e * (((py * k - ay) - yCutoff) - hp * 0.5f)) + e * -units::kCanvasBottom;
    int gx = static_cast<int>(std::floor(u / (wp / static_cast<float>(w))));
    int gy = static_cast<int>(std::floor(v / (hp / static_cast<float>(h))));
    return Int2{gx, gy};
}

void PixelEditor::UpdateTwoFinger() {
    axisDrag_.reset();
    if (touching) {
        // Both fingers down: a pinch, not a lift that happens to meet the next touch.
        const bool young = engine().input().fingersDown() == 2 && StrokeIsYoung();
        touching = false;
        for (PendingTouch& p : pendingTouches)
            p.released = true;
        KeepTouchInFrame();
        if (PixelTool* tool = currentTool()) {
            // A stroke taken back leaves nothing: the tool drops what it was making.
            if (young)
                tool->OnCancel(*this, touchPosG);
            else
                tool->OnRelease(*this, touchPosG);
        }
        NoteToolStep();
        if (young) TakeBackYoungStroke();
    }
    const Input& in = engine().input();
    Float2 a = in.GetTouch(0).position, b = in.GetTouch(1).position;
    touchMid = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    float dx = a.x - b.x, dy = a.y - b.y;
    touchDist = std::sqrt(dx * dx + dy * dy);
    if (!twoTouching) {
        lastTouchDist = touchDist;
        lastTouchMid = touchMid;
    }
    if (touchDist != lastTouchDist) Zoom(touchDist - lastTouchDist);
    float mx = lastTouchMid.x - touchMid.x, my = lastTouchMid.y - touchMid.y;
    if (mx * mx + my * my >= 9.9999994e-11f) {
        float w = static_cast<float>(engine().screenPixels().x);
        Float2 d = touchMid - lastTouchMid;
        MoveCanvas({units::ToUnits(d.x, w), units::ToUnits(d.y, w)});
    }
    lastTouchMid = touchMid;
    lastTouchDist = touchDist;
    UpdateCanvasBounds();
    twoTouching = true;
}

void PixelEditor::Zoom(float amount) {
    if (!canvasBack || !zoomPivot) return;
    float f = 1.0f + amount / units::kZoomPixels;
    // Bounded above: past it, a spread of the fingers zooms no further.
    const float s = canvasBack->localScale.x, top = MaxZoom();
    if (f > 1.0f && s * f > top) f = std::max(1.0f, top / s);
    Widget* parent = canvasBack->parent();
    zoomPivot->localScale = {1, 1};
    float k = units::UnitsPerPixel(static_cast<float>(engine().screenPixels().x));
    zoomPivot->anchoredPosition = {touchMid.x * k - units::kCanvasHalf,
                                   touchMid.y * k - units::kCanvasHalf};
    canvasBack->SetParent(zoomPivot, true);
    zoomPivot->localScale = {f, f};
    canvasBack->SetParent(parent, true);
    if (canvasBack->localScale.x <= 1.0f) canvasBack->localScale = {1, 1};
}

void PixelEditor::MoveCanvas(Float2 movement) {
    if (canvasBack) canvasBack->anchoredPosition = canvasBack->anchoredPosition + movement;
}

void PixelEditor::UpdateCanvasBounds() {
    if (!canvasBack) return;
    float l = (canvasBack->localScale.x - 1.0f) * units::kCanvasHalf;
    Float2& p = canvasBack->anchoredPosition;
    p.x = p.x < -l ? -l : (p.x > l ? l : p.x);
    p.y = p.y < -l ? -l : (p.y > l ? l : p.y);
    session().SetView({p, canvasBack->localScale.x});
}

void PixelEditor::UpdateMouseNavigation() {
    const Input& in = engine().input();
    Float2 m = in.mousePosition();
    float y = units::ToUnits(m.y, static_cast<float>(engine().screenPixels().x));
    bool inBand = y >= units::kCanvasBottom && y < units::kCanvasTop;
    // Wheel: each notch scales by 1.1 about the pointer, through the same zoom as a pinch.
    if (in.mouseWheel() != 0 && inBand) {
        touchMid = m;
        Zoom(in.mouseWheel() * 72.0f);
        UpdateCanvasBounds();
    }
    // Middle button: drag the canvas.
    if (in.GetMouseButtonDown(2) && inBand) {
        middlePanning = true;
        lastMiddlePos = m;
    }
    if (middlePanning && in.GetMouseButton(2) && m != lastMiddlePos) {
        float w = static_cast<float>(engine().screenPixels().x);
        Float2 d = m - lastMiddlePos;
        MoveCanvas({units::ToUnits(d.x, w), units::ToUnits(d.y, w)});
        UpdateCanvasBounds();
        lastMiddlePos = m;
    }
    if (!in.GetMouseButton(2)) middlePanning = false;
}

}  // namespace bw
