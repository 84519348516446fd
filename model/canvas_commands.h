#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/command.h"
#include "model/pixel_block.h"
#include "model/stored_image.h"

namespace bw {

// One change of the canvas, worked out on each frame at its own size.
struct CanvasChange {
    enum class Kind : uint8_t { Resize, Crop, FlipX, FlipY, Rotate };
    Kind kind = Kind::FlipX;
    // Resize: the size every frame gets, and where its pixels stay (AnchorOffset).
    Int2 size;
    int32_t anchor = 4;
    // Crop: the rectangle kept, in each frame's own pixels; clipped to the frame, and a frame it
    // misses is left as it is.
    PixelRect box;

    // The size a frame of `size` has after the change.
    Int2 SizeOf(Int2 size) const;
    // Whether the change leaves a frame of `size` as it is.
    bool Leaves(Int2 size) const;
    // One picture (a layer's RGBA8 pixels) after the change.
    PixelBlock Apply(BlockView picture) const;
};

// The canvas of some frames changed: each of their layers is replaced by a new layer holding
// the changed pixels, and the frame takes the new size. Older steps refer to the layers they
// were made on, which undo puts back unchanged, so they stay safe to take back and make again;
// redo puts back the very layers the first change made, for the steps made on them after it.
class CanvasCommand : public Command {
public:
    CanvasCommand(std::vector<ImagePtr> frames, CanvasChange change)
        : targets_(std::move(frames)), change_(change) {}
    void Do(Document& document) override;
    void Undo(Document& document) override;
    size_t memoryBytes() const override;

private:
    struct Changed {
        ImagePtr frame;
        Int2 oldSize, newSize;
        std::array<LayerPtr, StoredImage::kLayerSlots> oldLayers, newLayers;
    };
    std::vector<ImagePtr> targets_;
    CanvasChange change_;
    std::vector<Changed> changed_;
    bool made_ = false;
};

}  // namespace bw
