#pragma once

#include "tools/selection_tool.h"

namespace bw {

// The area a freehand outline through `points` (pixels, in the order the finger reached them)
// closes: the pixels whose centres lie inside the outline by the even-odd rule, the outline
// drawn from one point to the next and back to the first, and the pixels it passes through. A
// mask of `size`, one byte a pixel.
std::vector<uint8_t> LassoMask(Int2 size, const std::vector<Int2>& points);

// Selects the area a freehand outline closes.
class LassoTool : public SelectionTool {
protected:
    void BeginArea(ToolHost& host, Int2 pos) override;
    void ExtendArea(Int2 pos) override;
    std::vector<uint8_t> Area(Int2 size) const override;

private:
    std::vector<Int2> points_;
};

}  // namespace bw
