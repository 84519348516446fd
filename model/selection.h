#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/pixel_block.h"
#include "model/stored_image.h"
#include "platform/types.h"

namespace bw {

// Pixels lifted off a layer (or brought from the copy buffer) that float over it until they are
// committed. The layer keeps its own pixels meanwhile: the lifted ones only show taken out, so a
// work kept or read back in the middle of a move is whole.
struct FloatingPixels {
    // RGBA8, and which of them belong to the floating part.
    PixelBlock pixels;
    PixelBlock mask;
    // The frame and layer they float over.
    ImagePtr frame;
    LayerPtr layer;
    // The layer's pixels they were lifted from, a mask of the frame's size; empty for pixels that
    // came from the copy buffer.
    PixelBlock hole;
};

// What is selected on a frame, and what floats over it: a value, cheap to copy, whose pictures are
// shared between copies. The session holds the current one and the history keeps those before
// and after each step.
class Selection {
public:
    // Nothing selected.
    Selection() = default;
    // Nothing selected, remembering where a selection was last.
    static Selection Nothing(Int2 place);
    // The pixels of `mask` (of the frame's size) selected; nothing when it holds none.
    static Selection Of(PixelBlock mask);
    // Pixels floating with their bottom-left pixel at `offset`.
    static Selection Floating(std::shared_ptr<const FloatingPixels> pixels, Int2 offset);

    // Nothing is selected and nothing floats.
    bool empty() const { return !mask_; }
    bool floating() const { return floating_ != nullptr; }
    // The size of the frame the selection was made on.
    Int2 frameSize() const { return frameSize_; }
    // Whether it applies to a frame of this size: a selection made on a frame of another size
    // selects nothing there.
    bool AppliesTo(Int2 frameSize) const { return !empty() && frameSize == frameSize_; }

    // The selected pixels, a mask of the frame's size (floating ones where they lie now, clipped
    // at the frame); null when nothing is selected.
    const PixelBlock* mask() const { return mask_.get(); }
    bool Has(Int2 p) const { return mask_ && mask_->Has(p); }
    // The smallest rectangle holding the selected pixels, floating ones unclipped.
    PixelRect bounds() const { return bounds_; }

    const FloatingPixels* floatingPixels() const { return floating_.get(); }
    const std::shared_ptr<const FloatingPixels>& sharedFloating() const { return floating_; }
    // Where the floating pixels' bottom-left pixel lies on the frame.
    Int2 offset() const { return offset_; }
    // The same pixels floating elsewhere.
    Selection MovedTo(Int2 offset) const;
    // Where the selection lies (the bottom-left corner of its bounds), or lay last when nothing is
    // selected: where a paste floats.
    Int2 place() const { return place_; }

    // Bytes held, for the history's budget.
    size_t memoryBytes() const;

    friend bool operator==(const Selection& a, const Selection& b) {
        return a.mask_ == b.mask_ && a.floating_ == b.floating_ && a.offset_ == b.offset_ &&
               a.place_ == b.place_;
    }

private:
    Int2 frameSize_;
    std::shared_ptr<const PixelBlock> mask_;
    PixelRect bounds_;
    std::shared_ptr<const FloatingPixels> floating_;
    Int2 offset_;
    Int2 place_;
};

// The layer's pixels (RGBA8 of the frame's size) as they show under a floating selection: the
// lifted pixels taken out, then the floating ones put over, those that are (0, 0, 0, 0) leaving
// what lies under them. `bytes` is the layer's; a commit keeps the result.
void ComposeFloating(const Selection& selection, std::vector<uint8_t>& bytes);

// The selected pixels of a layer as a picture of the selection's bounds, unselected ones
// transparent: what a lift or a copy takes.
PixelBlock SelectedPixels(const PixelBlock& mask, const std::vector<uint8_t>& layerBytes,
                          PixelRect bounds);

}  // namespace bw
