// The canvas operations: resize, crop, flip and rotate, on every frame or on the current one,
// each frame at its own size. Each is one step that replaces the layers it changes.

#include <algorithm>
#include <memory>

#include "editor/pixel_editor.h"
#include "model/canvas_commands.h"

namespace bw {

std::vector<ImagePtr> PixelEditor::CanvasFrames(bool wholeWork) const {
    if (wholeWork) return images();
    if (currentImage() < 0 || currentImage() >= document().frameCount()) return {};
    return {images()[static_cast<size_t>(currentImage())]};
}

void PixelEditor::ChangeCanvas(const CanvasChange& change, bool wholeWork) {
    if (images().empty()) return;
    Action action(*this);
    // A selection belongs to the canvas it was made on.
    if (SelectionFloats()) PerformCommit(true);
    if (!session().selection().empty())
        PerformSelection(Selection::Nothing(session().selection().place()));
    history().Perform(std::make_unique<CanvasCommand>(CanvasFrames(wholeWork), change));
}

void PixelEditor::ResizeCanvas(Int2 size, int32_t anchor, bool wholeWork) {
    CanvasChange change;
    change.kind = CanvasChange::Kind::Resize;
    change.size = {std::clamp(size.x, 1, kMaxCanvasSide), std::clamp(size.y, 1, kMaxCanvasSide)};
    change.anchor = std::clamp(anchor, 0, 8);
    ChangeCanvas(change, wholeWork);
}

bool PixelEditor::CropCanvas(bool wholeWork) {
    PixelRect box;
    if (const Selection* s = ActiveSelection()) {
        box = MaskBounds(*s->mask());
    } else {
        for (const ImagePtr& frame : CanvasFrames(wholeWork))
            for (const LayerPtr& layer : frame->layers)
                if (layer)
                    box = Union(box, OpaqueBounds({layer->tex->size(), PixelBlock::kPicture,
                                                   layer->tex->bytes().data()}));
    }
    if (box.empty()) {
        session().Say("Nothing to crop to: every pixel is transparent.");
        return false;
    }
    CanvasChange change;
    change.kind = CanvasChange::Kind::Crop;
    change.box = box;
    ChangeCanvas(change, wholeWork);
    return true;
}

void PixelEditor::FlipCanvas(bool horizontal, bool wholeWork) {
    CanvasChange change;
    change.kind = horizontal ? CanvasChange::Kind::FlipX : CanvasChange::Kind::FlipY;
    ChangeCanvas(change, wholeWork);
}

void PixelEditor::RotateCanvas(bool wholeWork) {
    CanvasChange change;
    change.kind = CanvasChange::Kind::Rotate;
    ChangeCanvas(change, wholeWork);
}

}  // namespace bw
