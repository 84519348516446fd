/*
 * Fills the masked pixels of one layer with a single value and can put the old ones back. Old
 * values are kept as runs, given to the constructor or gathered by the first Do. Undo visits the
 * mask in the same order and deals the runs out again, so the mask must stay unchanged between
 * them.
 */
#include "model/masked_fill_command.h"

#include <algorithm>
#include <utility>

#include "model/document.h"

namespace bw {

MaskedFillCommand::MaskedFillCommand(ImagePtr frame, LayerPtr layer, PixelMask mask, uint32_t pixel,
                                     std::optional<uint32_t> under)
    : frame_(std::move(frame)), layer_(std::move(layer)), mask_(std::move(mask)), pixel_(pixel) {
    // The bounds start inside out, so an empty mask leaves `x1` at 0 and `rect_` untouched. Spans
    // exclude their end: 2 to 5 counts 3 pixels.
    int32_t x0 = mask_.size().x, y0 = mask_.size().y, x1 = 0, y1 = 0;
    uint32_t count = 0;
    mask_.ForEachRun([&](int32_t y, int32_t a, int32_t b) {
        x0 = std::min(x0, a);
        x1 = std::max(x1, b);
        y0 = std::min(y0, y);
        y1 = y + 1;
        count += static_cast<uint32_t>(b - a);
    });
    if (x1 > x0) rect_ = {x0, y0, x1, y1};
    if (under) {
        before_.push_back({*under, count});
        read_ = true;
    }
}

bool MaskedFillCommand::Fits() const {
    return frame_ && layer_ && layer_->tex && layer_->tex->size() == mask_.size() && !rect_.empty();
}

void MaskedFillCommand::Do(Document& document) {
    if (!Fits()) return;
    if (read_) {
        layer_->tex->FillMaskedAndApply(mask_, pixel_);
    } else {
        // What the pixels held, read as the fill goes over them.
        layer_->tex->MapMaskedAndApply(mask_, [this](uint32_t old) {
            // Old values 5, 5, 8 become the runs {5, 2} and {8, 1}.
            if (!before_.empty() && before_.back().value == old)
                ++before_.back().count;
            else
                before_.push_back({old, 1});
            return pixel_;
        });
        before_.shrink_to_fit();
        read_ = true;
    }
    Told(document);
}

void MaskedFillCommand::Undo(Document& document) {
    if (!Fits() || !read_) return;
    if (before_.size() == 1) {
        layer_->tex->FillMaskedAndApply(mask_, before_[0].value);
        Told(document);
        return;
    }
    size_t run = 0;
    uint32_t used = 0;
    layer_->tex->MapMaskedAndApply(mask_, [&](uint32_t old) {
        if (run >= before_.size()) return old;
        const uint32_t value = before_[run].value;
        // This run is used up, so the next pixel starts the following one.
        if (++used == before_[run].count) {
            ++run;
            used = 0;
        }
        return value;
    });
    Told(document);
}

void MaskedFillCommand::Told(Document& document) const {
    // The layer is looked up by identity, since its slot may have changed since the command was
    // made.
    for (int32_t k = 0; k < StoredImage::kLayerSlots; ++k)
        if (frame_->layers[static_cast<size_t>(k)] == layer_)
            document.PixelsChanged(*frame_, k, rect_);
}

size_t MaskedFillCommand::memoryBytes() const {
    return sizeof *this + mask_.memoryBytes() + before_.capacity() * sizeof(Run);
}

}  // namespace bw
