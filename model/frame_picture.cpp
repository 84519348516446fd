/*
 * Works out what a frame looks like and keeps a texture of it current. AsIsLayer first decides
 * whether one layer's own texture can stand for the frame; when it cannot, Show keeps a texture of
 * its own and has Update fill it through ComposeRows. Later calls to Update must name the frame
 * given to the last Show, or they do nothing.
 */
#include "model/frame_picture.h"

#include <algorithm>

#include "platform/compose.h"

namespace bw {

static_assert(StoredImage::kLayerSlots <= kMostLayers, "every layer slot is composed");

namespace {

bool Shows(const ImageLayer* layer, const LayerInfo& info) {
    return layer && layer->visible && info.visible && info.opacity > 0;
}

}  // namespace

const ImageLayer* AsIsLayer(const StoredImage& frame, const LayerInfos& layers) {
    const ImageLayer* only = nullptr;
    for (size_t k = 0; k < frame.layers.size(); ++k) {
        const ImageLayer* layer = frame.layers[k].get();
        if (!layer) continue;
        // A second layer ends the search at once, hidden or not. So does a lone layer at 99
        // percent, since its stored pixels do not have that opacity worked in.
        if (only || !layers[k].visible || layers[k].opacity < 100) return nullptr;
        only = layer;
    }
    return only;
}

void ComposeRows(const StoredImage& frame, const LayerInfos& layers, int32_t firstRow,
                 int32_t endRow, uint8_t* out) {
    const size_t width = static_cast<size_t>(std::max(frame.size.x, 0));
    const size_t whole = width * static_cast<size_t>(std::max(frame.size.y, 0)) * 4;
    const size_t offset = width * static_cast<size_t>(firstRow) * 4;
    const size_t pixels = width * static_cast<size_t>(std::max(endRow - firstRow, 0));
    std::array<ComposeLayer, StoredImage::kLayerSlots> stack;
    size_t count = 0;
    for (size_t k = 0; k < frame.layers.size(); ++k) {
        const ImageLayer* layer = frame.layers[k].get();
        // A layer whose bytes do not match the frame's size is left out, because offset is
        // reckoned from the frame: at width 10, row 3 starts at byte 120.
        if (!Shows(layer, layers[k]) || layer->tex->bytes().size() != whole) continue;
        stack[count++] = {layer->tex->bytes().data() + offset, layers[k].opacity};
    }
    ComposeOver(stack.data(), count, pixels, out);
}

const TexturePtr& FramePicture::Show(const StoredImage& frame, const LayerInfos& layers) {
    frame_ = &frame;
    if (const ImageLayer* only = AsIsLayer(frame, layers)) {
        shown_ = only->tex;
        return shown_;
    }
    if (!composed_ || composed_->size() != frame.size)
        composed_ = MakeTexture(frame.size.x, frame.size.y);
    // Set before Update, which returns at once unless the composed texture is the one shown.
    shown_ = composed_;
    Update(frame, layers, 0, frame.size.y);
    return shown_;
}

void FramePicture::Update(const StoredImage& frame, const LayerInfos& layers, int32_t firstRow,
                          int32_t endRow) {
    if (&frame != frame_ || shown_ != composed_ || !composed_) return;
    firstRow = std::clamp(firstRow, 0, frame.size.y);
    // Held to firstRow from below, so that a reversed range becomes empty.
    endRow = std::clamp(endRow, firstRow, frame.size.y);
    if (firstRow == endRow) return;
    const size_t width = static_cast<size_t>(frame.size.x);
    rows_.resize(width * static_cast<size_t>(endRow - firstRow) * 4);
    ComposeRows(frame, layers, firstRow, endRow, rows_.data());
    // Those rows alone, so that the apply copies them and the screen shows them anew.
    composed_->SetRows(firstRow, endRow - firstRow, rows_.data());
    composed_->Apply();
}

void FramePicture::Clear() {
    frame_ = nullptr;
    shown_ = nullptr;
    composed_ = nullptr;
}

}  // namespace bw
