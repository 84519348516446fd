/*
 * Works out a canvas change for each target frame and applies it as a history step. The first Do
 * builds a full set of new layers and keeps it beside the old set; after that, Do and Undo only
 * swap the two sets and sizes in the frames. Steps made on either set therefore keep meeting the
 * same layer objects. The frames are written directly, so the document is told afterwards, once
 * per call.
 */
#include "model/canvas_commands.h"

#include <algorithm>

#include "model/document.h"

namespace bw {

// The parameter hides the member of the same name, so this->size is the resize target and plain
// size is the frame's own.
Int2 CanvasChange::SizeOf(Int2 size) const {
    switch (kind) {
        case Kind::Resize:
            return this->size;
        case Kind::Crop: {
            // A box 1,1 to 4,3 on a 2 by 4 frame clips to 1,1 to 2,3, giving 1 by 2.
            const PixelRect r = Intersection(box, PixelRect::Whole(size));
            return r.empty() ? size : Int2{r.x1 - r.x0, r.y1 - r.y0};
        }
        case Kind::Rotate:
            return {size.y, size.x};
        case Kind::FlipX:
        case Kind::FlipY:
            break;
    }
    return size;
}

// Flips and the turn count as changes even on a square or symmetric frame, since the pixels are
// not looked at.
bool CanvasChange::Leaves(Int2 size) const {
    switch (kind) {
        case Kind::Resize:
            return this->size == size;
        case Kind::Crop:
            return SizeOf(size) == size;
        case Kind::FlipX:
        case Kind::FlipY:
        case Kind::Rotate:
            break;
    }
    return false;
}

PixelBlock CanvasChange::Apply(BlockView picture) const {
    switch (kind) {
        case Kind::Resize:
            return Placed(picture, size, AnchorOffset(picture.size, size, anchor));
        case Kind::Crop:
            return Cut(picture, box);
        case Kind::FlipX:
            return FlippedX(picture);
        case Kind::FlipY:
            return FlippedY(picture);
        case Kind::Rotate:
            return RotatedClockwise(picture);
    }
    return PixelBlock(picture.size, picture.depth);
}

void CanvasCommand::Do(Document& document) {
    // Runs once; a redo that built layers again would strand later steps on the old objects.
    if (!made_) {
        made_ = true;
        for (const ImagePtr& frame : targets_) {
            // A frame left out here gets no entry, so Undo does not touch it either.
            if (!frame || change_.Leaves(frame->size)) continue;
            Changed c;
            c.frame = frame;
            c.oldSize = frame->size;
            c.newSize = change_.SizeOf(frame->size);
            c.oldLayers = frame->layers;
            for (size_t k = 0; k < frame->layers.size(); ++k) {
                const LayerPtr& old = frame->layers[k];
                // An empty slot stays null in the new set as well.
                if (!old) continue;
                PixelBlock moved = change_.Apply({old->tex->size(), 4, old->tex->bytes().data()});
                auto layer = std::make_shared<ImageLayer>(
                    MakeTexture(c.newSize.x, c.newSize.y, std::move(moved.bytes)));
                layer->visible = old->visible;
                c.newLayers[k] = std::move(layer);
            }
            changed_.push_back(std::move(c));
        }
    }
    for (const Changed& c : changed_) {
        c.frame->layers = c.newLayers;
        c.frame->size = c.newSize;
    }
    if (!changed_.empty()) document.LayersChanged();
}

void CanvasCommand::Undo(Document& document) {
    for (const Changed& c : changed_) {
        c.frame->layers = c.oldLayers;
        c.frame->size = c.oldSize;
    }
    if (!changed_.empty()) document.LayersChanged();
}

size_t CanvasCommand::memoryBytes() const {
    // Both sets of layers: whichever the frames do not hold, only this step keeps.
    size_t n = sizeof *this;
    for (const Changed& c : changed_)
        for (size_t k = 0; k < c.newLayers.size(); ++k) {
            if (c.oldLayers[k]) n += c.oldLayers[k]->tex->bytes().size();
            if (c.newLayers[k]) n += c.newLayers[k]->tex->bytes().size();
        }
    return n;
}

}  // namespace bw
