#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/document.h"
#include "model/stored_image.h"

namespace bw {

using LayerInfos = std::array<LayerInfo, StoredImage::kLayerSlots>;

// What a frame shows: its visible layers, bottom to top, each at its opacity, composed by the
// one compose of the program (platform/compose.h). The canvas, the onion skin, the strip and
// every export show a frame this way.

// The frame's only layer, when the work's layer slots are as every frame had them before there
// were layers to choose (one slot, shown, at full opacity): its own pixels are then the frame's
// picture, as they always were. Null when the layers must be composed.
const ImageLayer* AsIsLayer(const StoredImage& frame, const LayerInfos& layers);
// Composes rows [firstRow, endRow) of the frame's picture into out (width × rows × 4 bytes).
void ComposeRows(const StoredImage& frame, const LayerInfos& layers, int32_t firstRow,
                 int32_t endRow, uint8_t* out);

// A texture that shows a frame's picture: the sole layer's own texture where there is one, else
// a texture of the composed picture, brought up to date row by row.
class FramePicture {
public:
    // The texture to show for the frame now, composed afresh unless it is the as-is layer's.
    const TexturePtr& Show(const StoredImage& frame, const LayerInfos& layers);
    // Rows [firstRow, endRow) of the frame changed; nothing to do when it shows a layer itself.
    void Update(const StoredImage& frame, const LayerInfos& layers, int32_t firstRow,
                int32_t endRow);
    const TexturePtr& texture() const { return shown_; }
    const StoredImage* frame() const { return frame_; }
    void Clear();

private:
    const StoredImage* frame_ = nullptr;
    TexturePtr shown_;
    TexturePtr composed_;
    std::vector<uint8_t> rows_;
};

}  // namespace bw
