#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace bw {

// How much one step of an export may do, so that a frame is never held up long whatever the
// scale: about 8 ms of work on the desktop the benchmarks ran on (bench/share_export_bench.cpp),
// a frame's time on a phone a few times slower. PNG rows cost about 30 ns a pixel, GIF rows
// about 10, reading a frame's colours about 2.
constexpr uint64_t kPngStepPixels = uint64_t{1} << 18;
constexpr uint64_t kGifStepPixels = uint64_t{1} << 18;
constexpr uint64_t kScanStepPixels = uint64_t{1} << 19;

// Rows of one output picture: firstRow to endRow - 1, counted from the top as files store them.
struct RowPiece {
    size_t picture = 0;
    int32_t firstRow = 0;
    int32_t endRow = 0;
};
using ExportStep = std::vector<RowPiece>;

// Cuts pictures of the given sizes, in order, into steps of at most `budget` pixels. A row is
// never cut, so a row wider than the budget is a step alone. With onePicturePerStep no step holds
// rows of two pictures (each picture starts a step); otherwise small pictures share steps.
std::vector<ExportStep> PlanExportSteps(const std::vector<Int2>& sizes, uint64_t budget,
                                        bool onePicturePerStep);

// A picture's size scaled up by a whole factor.
Int2 ScaledSize(Int2 size, int32_t scale);

// One row of `width` pixels of `channels` bytes each, every pixel repeated `scale` times, into
// out (width × scale × channels bytes). Nearest-neighbour scaling is this and each row repeated.
void ScaleRow(const uint8_t* in, int32_t width, int32_t channels, int32_t scale, uint8_t* out);

}  // namespace bw
