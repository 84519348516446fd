#include "model/masked_fill_command.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "model/document.h"

namespace bw {

MaskedFillCommand::MaskedFillCommand(ImagePtr frame, LayerPtr layer, PixelMask mask, uint32_t pixel)
    : frame_(std::move(frame)), layer_(std::move(layer)), mask_(std::move(mask)), pixel_(pixel) {
    int32_t x0 = mask_.size().x, y0 = mask_.size().y, x1 = 0, y1 = 0;
    mask_.ForEachRun([&](int32_t y, int32_t a, int32_t b) {
        x0 = std::min(x0, a);
        x1 = std::max(x1, b);
        y0 = std::min(y0, y);
        y1 = y + 1;
    });
    if (x1 > x0) rect_ = {x0, y0, x1, y1};
}

bool MaskedFillCommand::Fits() const {
    return frame_ && layer_ && layer_->tex && layer_->tex->size() == mask_.size() && !rect_.empty();
}

void MaskedFillCommand::Do(Document& document) {
    if (!Fits()) return;
    PixelTexture& tex = *layer_->tex;
    if (!read_) {
        // What the pixels held, read as the fill goes over them.
        const uint8_t* bytes = tex.bytes().data();
        const size_t w = static_cast<size_t>(tex.width());
        mask_.ForEachRun([&](int32_t y, int32_t x0, int32_t x1) {
            const uint8_t* row = bytes + static_cast<size_t>(y) * w * 4;
            for (int32_t x = x0; x < x1; ++x) {
                uint32_t v;
                std::memcpy(&v, row + static_cast<size_t>(x) * 4, 4);
                if (!before_.empty() && before_.back().value == v)
                    ++before_.back().count;
                else
                    before_.push_back({v, 1});
            }
        });
        before_.shrink_to_fit();
        read_ = true;
    }
    mask_.ForEachRun([&](int32_t y, int32_t x0, int32_t x1) { tex.FillSpan(y, x0, x1, pixel_); });
    tex.Apply();
    Told(document);
}

void MaskedFillCommand::Undo(Document& document) {
    if (!Fits() || !read_) return;
    PixelTexture& tex = *layer_->tex;
    size_t run = 0;
    uint32_t used = 0;
    mask_.ForEachRun([&](int32_t y, int32_t x0, int32_t x1) {
        int32_t x = x0;
        while (x < x1 && run < before_.size()) {
            const uint32_t left = before_[run].count - used;
            const int32_t n =
                static_cast<int32_t>(std::min<uint32_t>(left, static_cast<uint32_t>(x1 - x)));
            tex.FillSpan(y, x, x + n, before_[run].value);
            x += n;
            used += static_cast<uint32_t>(n);
            if (used == before_[run].count) {
                ++run;
                used = 0;
            }
        }
    });
    tex.Apply();
    Told(document);
}

void MaskedFillCommand::Told(Document& document) const {
    for (int32_t k = 0; k < StoredImage::kLayerSlots; ++k)
        if (frame_->layers[static_cast<size_t>(k)] == layer_)
            document.PixelsChanged(*frame_, k, rect_);
}

size_t MaskedFillCommand::memoryBytes() const {
    return sizeof *this + mask_.memoryBytes() + before_.capacity() * sizeof(Run);
}

}  // namespace bw
