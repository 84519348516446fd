#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pixel_mask.h"
#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "raster/canvas.h"
#include "tools/symmetry.h"

namespace bw {

// How the area a selection tool makes meets the selection already there.
enum class SelectMode : int32_t { Replace = 0, Add = 1, Subtract = 2 };

// What a tool may use of the editor while it handles a stroke, besides the positions it is
// handed: where drawing goes, the preview over the canvas, the palette, the hand-over to
// another tool, and what the drawing aids need (the mirror axes, the palette's order, the other
// frames). The editor implements it; tool tests use a small one of their own.
class ToolHost {
public:
    virtual ~ToolHost() = default;

    // The texture drawing goes to now: the preview while it is shown, else the current layer.
    virtual raster::Canvas CurrentCanvas() = 0;
    // The current layer, read and written whole by the area tools and read by the copy.
    virtual raster::Canvas LayerCanvas() = 0;
    // The preview's texture, the size of the frame; shared so that a stroke keeps what it drew.
    virtual TexturePtr PreviewTexture() = 0;
    virtual void ShowPreview(bool shown) = 0;
    virtual void SetPreviewTint(Rgba tint) = 0;
    // Commits the preview into the current layer and hides it; `clear` is erase mode.
    virtual void GFinalize(bool clear) = 0;

    // The pixel under the finger now. A first touch is confirmed a moment after the touch began,
    // so the finger may have moved on from the pixel the first touch is handed.
    virtual Int2 TouchPixel() const = 0;

    virtual Rgba CurrentColor() const = 0;
    // Inserts a colour at swatch 0, or selects an equal one; false when it was already there.
    virtual bool AddColor(Rgba color) = 0;
    virtual void SelectColor(int index) = 0;
    // Makes the tool used before the current one current again.
    virtual void PrevTool() = 0;

    // Keeps a copied rectangle as the copy buffer and hands the stroke to the paste tool.
    virtual void EnablePaste(TexturePtr buffer) = 0;
    virtual TexturePtr PasteBuffer() const = 0;

    // ---- Drawing aids ----
    // The axes every drawing tool mirrors its writes across now; none unless the host has them.
    virtual SymmetryAxes Symmetry() const { return {}; }
    // The palette in its order, which shading steps along.
    virtual const std::vector<Rgba>& Palette() const {
        static const std::vector<Rgba> none;
        return none;
    }
    // The current layer's texture in every frame, first frame first (null where a frame has no
    // layer there), to be read: other frames change only through FillMasked.
    virtual std::vector<const PixelTexture*> FrameLayers() { return {}; }
    // Writes `pixel` (its four bytes in memory order, as PixelTexture::FillSpan takes it) wherever
    // a frame's mask is set, in the current layer of each frame, the masks in the order of
    // FrameLayers (an empty mask leaves its frame alone). It is one step of the history, in place
    // of the stroke in progress, which must not have written anything. `under`, when the tool
    // knows it, is what every pixel of the masks holds now: the step then keeps that one value
    // instead of reading them all.
    virtual void FillMasked(std::vector<PixelMask> /*masks*/, uint32_t /*pixel*/,
                            std::optional<uint32_t> /*under*/) {}
    // ---- The selection (the selection tools) ----
    // Whether pixel p is selected now.
    virtual bool IsSelected(Int2 p) const = 0;
    // Shows the outline of an area being selected: a mask of the frame's size, one byte a pixel,
    // non-zero inside; an empty one shows the selection as it is.
    virtual void ShowSelecting(const std::vector<uint8_t>& mask) = 0;
    // Makes the area the selection as `mode` says: one step.
    virtual void Select(const std::vector<uint8_t>& mask, SelectMode mode) = 0;
    // Moves the selected pixels `by` pixels from where they were when the move began; the first
    // move lifts them off the layer.
    virtual void MoveSelection(Int2 by) = 0;
    // Ends the move: kept as one step, or taken back as if it had not begun.
    virtual void EndSelectionMove(bool keep) = 0;
};

}  // namespace bw
