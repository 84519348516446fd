/*
 * Builds selections as values, moves them, and puts down or cuts out pixels through them. Of and
 * Floating fill the mask, bounds and place together, so these agree; a move places a new frame
 * mask and shifts the rest, while the lifted block stays shared. ComposeFloating and
 * SelectedPixels work on raw RGBA8 bytes and do nothing with a buffer whose length does not fit
 * the frame.
 */
#include "model/selection.h"

#include <algorithm>
#include <cstring>

namespace bw {

Selection Selection::Nothing(Int2 place) {
    Selection s;
    s.place_ = place;
    return s;
}

// Size and bounds are read before the mask is moved away. A mask with no pixel in it gives a
// default selection, so its frame size is dropped too.
Selection Selection::Of(PixelBlock mask) {
    Selection s;
    s.frameSize_ = mask.size;
    s.bounds_ = MaskBounds(mask);
    if (s.bounds_.empty()) return Selection{};
    s.mask_ = std::make_shared<const PixelBlock>(std::move(mask));
    s.place_ = {s.bounds_.x0, s.bounds_.y0};
    return s;
}

Selection Selection::Floating(std::shared_ptr<const FloatingPixels> pixels, Int2 offset) {
    Selection s;
    if (!pixels || !pixels->frame || pixels->mask.empty()) return s;
    s.frameSize_ = pixels->frame->size;
    s.floating_ = std::move(pixels);
    s.offset_ = offset;
    const PixelBlock& m = s.floating_->mask;
    s.mask_ = std::make_shared<const PixelBlock>(Placed(m, s.frameSize_, offset));
    const PixelRect own = MaskBounds(m);
    // Taken from the block's own mask, not the clipped one: a full 2 by 2 block at (4, 3) gives
    // {4, 3, 6, 5} even on a 5 by 4 frame.
    s.bounds_ = {own.x0 + offset.x, own.y0 + offset.y, own.x1 + offset.x, own.y1 + offset.y};
    s.place_ = {s.bounds_.x0, s.bounds_.y0};
    return s;
}

Selection Selection::MovedTo(Int2 offset) const {
    if (!floating_ || offset == offset_) return *this;
    // The same pixels: their bounds move along, only the mask on the frame is placed anew.
    Selection s = *this;
    const Int2 by{offset.x - offset_.x, offset.y - offset_.y};
    s.offset_ = offset;
    s.mask_ = std::make_shared<const PixelBlock>(Placed(floating_->mask, frameSize_, offset));
    s.bounds_ = {bounds_.x0 + by.x, bounds_.y0 + by.y, bounds_.x1 + by.x, bounds_.y1 + by.y};
    s.place_ = {s.bounds_.x0, s.bounds_.y0};
    return s;
}

size_t Selection::memoryBytes() const {
    size_t n = sizeof *this;
    if (mask_) n += mask_->bytes.size();
    if (floating_)
        n += floating_->pixels.bytes.size() + floating_->mask.bytes.size() +
             floating_->hole.bytes.size();
    return n;
}

void ComposeFloating(const Selection& selection, std::vector<uint8_t>& bytes) {
    const FloatingPixels* f = selection.floatingPixels();
    if (!f) return;
    const Int2 size = selection.frameSize();
    if (bytes.size() != static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4) return;
    // The hole is cleared first, so that pixels floating over their own hole still show. Pasted
    // pixels have an empty hole, which fails the size test.
    if (f->hole.size == size) {
        for (size_t i = 0; i < f->hole.bytes.size(); ++i)
            if (f->hole.bytes[i]) std::memset(bytes.data() + i * 4, 0, 4);
    }
    const Int2 at = selection.offset();
    // The block's columns that land on the frame: at x = 3 on a frame 4 wide, a block 2 wide keeps
    // only column 0.
    const int32_t x0 = std::max(0, -at.x), x1 = std::min(f->pixels.size.x, size.x - at.x);
    const size_t frameRow = static_cast<size_t>(size.x) * 4;
    for (int32_t y = 0; y < f->pixels.size.y; ++y) {
        const int32_t to = y + at.y;
        if (to < 0 || to >= size.y) continue;
        const uint8_t* in = f->mask.bytes.data() + f->mask.Offset({0, y});
        const uint8_t* from = f->pixels.bytes.data() + f->pixels.Offset({0, y});
        uint8_t* row =
            bytes.data() + static_cast<size_t>(to) * frameRow + static_cast<size_t>(at.x) * 4;
        for (int32_t x = x0; x < x1; ++x) {
            if (!in[x]) continue;
            uint32_t v;
            std::memcpy(&v, from + static_cast<size_t>(x) * 4, 4);
            // Only four zero bytes are skipped, so (255, 255, 255, 0) still overwrites; nothing is
            // blended.
            if (v != 0) std::memcpy(row + static_cast<ptrdiff_t>(x) * 4, &v, 4);
        }
    }
}

PixelBlock SelectedPixels(const PixelBlock& mask, const std::vector<uint8_t>& layerBytes,
                          PixelRect bounds) {
    bounds = Intersection(bounds, PixelRect::Whole(mask.size));
    PixelBlock out({bounds.x1 - bounds.x0, bounds.y1 - bounds.y0}, PixelBlock::kPicture);
    if (out.empty() || layerBytes.size() != mask.pixelCount() * 4) return out;
    for (int32_t y = bounds.y0; y < bounds.y1; ++y)
        for (int32_t x = bounds.x0; x < bounds.x1; ++x) {
            if (!mask.Has({x, y})) continue;
            // Mask offsets count pixels and need the factor 4; picture offsets already count
            // bytes.
            std::memcpy(out.bytes.data() + out.Offset({x - bounds.x0, y - bounds.y0}),
                        layerBytes.data() + mask.Offset({x, y}) * 4, 4);
        }
    return out;
}

}  // namespace bw
