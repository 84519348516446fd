/*
 * Cuts pictures into steps of bounded size by counting output pixels, and enlarges single rows by
 * repeating pixels; a caller that scales must plan with sizes from ScaledSize and repeat the rows
 * itself.
 */
#include "storage/export_steps.h"

#include <algorithm>
#include <cstring>

namespace bw {

std::vector<ExportStep> PlanExportSteps(const std::vector<Int2>& sizes, uint64_t budget,
                                        bool onePicturePerStep) {
    std::vector<ExportStep> steps;
    ExportStep step;
    uint64_t pixels = 0;
    auto endStep = [&] {
        // Without this check, ending a step before the first picture would add an empty one, and
        // FrameOf takes front() of a step.
        if (step.empty()) return;
        steps.push_back(std::move(step));
        step = {};
        pixels = 0;
    };
    for (size_t p = 0; p < sizes.size(); ++p) {
        if (onePicturePerStep) endStep();
        const uint64_t width = static_cast<uint64_t>(std::max(sizes[p].x, 0));
        const int32_t height = std::max(sizes[p].y, 0);
        if (width == 0 || height == 0) {
            // Nothing to write, but the picture keeps its place: its step reports the fault.
            step.push_back({p, 0, 0});
            continue;
        }
        int32_t row = 0;
        while (row < height) {
            // Whole rows that still fit: with a budget of 20 and 10 pixels used, a picture 2 wide
            // may add 5 rows.
            uint64_t rows = (budget > pixels ? budget - pixels : 0) / width;
            if (rows == 0) {
                // A step already holding something is closed and the row tried again with the full
                // budget. If even an empty step has no room, one row is taken anyway, so the loop
                // always advances.
                if (!step.empty()) {
                    endStep();
                    continue;
                }
                rows = 1;
            }
            int32_t take = static_cast<int32_t>(std::min<uint64_t>(rows, height - row));
            step.push_back({p, row, row + take});
            pixels += static_cast<uint64_t>(take) * width;
            row += take;
        }
    }
    endStep();
    return steps;
}

Int2 ScaledSize(Int2 size, int32_t scale) {
    return {size.x * scale, size.y * scale};
}

void ScaleRow(const uint8_t* in, int32_t width, int32_t channels, int32_t scale, uint8_t* out) {
    const size_t pixel = static_cast<size_t>(channels);
    if (scale == 1) {
        std::memcpy(out, in, static_cast<size_t>(width) * pixel);
        return;
    }
    for (int32_t x = 0; x < width; ++x, in += pixel)
        for (int32_t k = 0; k < scale; ++k, out += pixel)
            std::memcpy(out, in, pixel);
}

}  // namespace bw
