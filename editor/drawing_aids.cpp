// The editor's side of the drawing aids: the mirror axes in the session, the handle that drags
// them, and what the tools read of the aids through their host.

#include <algorithm>
#include <memory>
#include <utility>

#include "editor/pixel_editor.h"
#include "model/history.h"
#include "model/masked_fill_command.h"
#include "platform/layout_units.h"
#include "platform/numeric.h"
#include "platform/widgets.h"

namespace bw {

namespace {

Session::Symmetry Centered(Session::Symmetry s, Int2 size) {
    s.x2 = size.x;
    s.y2 = size.y;
    return s;
}

}  // namespace

void PixelEditor::CycleSymmetry() {
    using Mode = Session::Symmetry::Mode;
    Session::Symmetry s = session().symmetry();
    switch (s.mode) {
        case Mode::Off:
            s = Centered(s, currentSize);
            s.mode = Mode::Vertical;
            break;
        case Mode::Vertical:
            s.mode = Mode::Horizontal;
            break;
        case Mode::Horizontal:
            s.mode = Mode::Both;
            break;
        case Mode::Both:
            s.mode = Mode::Off;
            break;
    }
    session().SetSymmetry(s);
}

void PixelEditor::MoveSymmetryAxes(const Session::Symmetry& from, int32_t dx2, int32_t dy2) {
    Session::Symmetry s = session().symmetry();
    // Widened, so that a drag far past the frame cannot overflow before it is held within it.
    auto held = [](int32_t at, int32_t by, int32_t size) {
        return static_cast<int32_t>(std::clamp<long long>(0LL + at + by, 0LL, 2LL * size));
    };
    if (s.vertical()) s.x2 = held(from.x2, dx2, currentSize.x);
    if (s.horizontal()) s.y2 = held(from.y2, dy2, currentSize.y);
    session().SetSymmetry(s);
}

bool PixelEditor::OnSymmetryGrip(Float2 screenPixel) const {
    if (!symmetryGrip || !symmetryGrip->activeInHierarchy()) return false;
    const float k = units::UnitsPerPixel(static_cast<float>(engine().screenPixels().x));
    return symmetryGrip->screenRect().Contains(screenPixel * k);
}

bool PixelEditor::DragSymmetryAxes() {
    if (!axisDrag_) return false;
    const Input& in = engine().input();
    Float2 p = touchPos;
    if (touchControls) {
        if (in.touchCount() > 0) p = in.GetTouch(0).position;
    } else {
        p = in.mousePosition();
    }
    const float k = units::UnitsPerPixel(static_cast<float>(engine().screenPixels().x));
    const Float2 moved = p * k - axisDrag_->start;
    // Layout units per frame pixel on the canvas as it is zoomed now.
    const float s = canvasBack ? canvasBack->localScale.x : 1.0f;
    const float wp = units::kCanvasSide - 2.0f * xCutoff;
    const float hp = units::kCanvasSide - 2.0f * yCutoff;
    if (currentSize.x <= 0 || currentSize.y <= 0) return true;
    const float perX = wp / static_cast<float>(currentSize.x) * s;
    const float perY = hp / static_cast<float>(currentSize.y) * s;
    // Half pixels: twice the distance in pixels, to the nearest whole number.
    const int32_t dx2 = RoundHalfToEven(moved.x / perX * 2.0f);
    const int32_t dy2 = RoundHalfToEven(moved.y / perY * 2.0f);
    MoveSymmetryAxes(axisDrag_->from, dx2, dy2);
    return true;
}

SymmetryAxes PixelEditor::Symmetry() const {
    const Session::Symmetry& s = session().symmetry();
    SymmetryAxes a;
    a.vertical = s.vertical();
    a.horizontal = s.horizontal();
    a.x2 = std::clamp(s.x2, 0, 2 * std::max(currentSize.x, 0));
    a.y2 = std::clamp(s.y2, 0, 2 * std::max(currentSize.y, 0));
    return a;
}

std::vector<const PixelTexture*> PixelEditor::FrameLayers() {
    std::vector<const PixelTexture*> out;
    const size_t slot = static_cast<size_t>(currentLayer());
    for (const ImagePtr& frame : images()) {
        const ImageLayer* layer =
            frame && slot < frame->layers.size() ? frame->layers[slot].get() : nullptr;
        out.push_back(layer ? layer->tex.get() : nullptr);
    }
    return out;
}

void PixelEditor::FillMasked(std::vector<PixelMask> masks, uint32_t pixel,
                             std::optional<uint32_t> under) {
    // The stroke that brought the tool here has written nothing: the fill of every frame is the
    // one step, in its place.
    history().DiscardStroke();
    // Not a PixelEditor::Action: that would end the stroke the tool is being called from.
    history().BeginAction(displayed_);
    const size_t slot = static_cast<size_t>(currentLayer());
    for (size_t i = 0; i < masks.size() && i < images().size(); ++i) {
        const ImagePtr& frame = images()[i];
        if (!frame || slot >= frame->layers.size() || !frame->layers[slot]) continue;
        if (!masks[i].any()) continue;
        history().Perform(std::make_unique<MaskedFillCommand>(frame, frame->layers[slot],
                                                              std::move(masks[i]), pixel, under));
    }
    history().EndAction(displayed_);
}

}  // namespace bw
