#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/command.h"
#include "model/pixel_delta.h"
#include "model/stored_image.h"
#include "platform/pixel_mask.h"

namespace bw {

// Writes one pixel value wherever a mask is set, in one layer of one frame: the bucket's replace
// in every frame is one of these per frame, gathered into one action. What the pixels held is
// kept as runs of equal values in the mask's order: told by the maker when every pixel of the
// mask holds one value (`under`), else read at the first Do. A layer whose size is not the
// mask's is left alone.
class MaskedFillCommand : public Command {
public:
    MaskedFillCommand(ImagePtr frame, LayerPtr layer, PixelMask mask, uint32_t pixel,
                      std::optional<uint32_t> under = std::nullopt);

    void Do(Document& document) override;
    void Undo(Document& document) override;
    bool Concerns(const ImageLayer* layer) const override { return layer == layer_.get(); }
    size_t memoryBytes() const override;

    // The smallest rectangle holding every pixel of the mask.
    const PixelRect& rect() const { return rect_; }

private:
    bool Fits() const;
    void Told(Document& document) const;

    struct Run {
        uint32_t value;
        uint32_t count;
    };
    ImagePtr frame_;
    LayerPtr layer_;
    PixelMask mask_;
    uint32_t pixel_;
    std::vector<Run> before_;
    bool read_ = false;
    PixelRect rect_;
};

}  // namespace bw
