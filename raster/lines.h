#pragma once

#include <optional>

#include "platform/types.h"
#include "raster/canvas.h"

// The two line walks: the truncating one of the freehand tools and the rounding one of the line
// tool and the ellipse.
namespace bw::raster {

// Truncating walk from pos1 to pos2 in steps of one pixel length; applies.
void GLineOld(Canvas canvas, Int2 pos1, Int2 pos2, Rgba color);

// Rounding walk in half-pixel steps from the left end; with a mirror every point is plotted
// with its mirror images (SetCirclePixel). Applies.
void GLine(Canvas canvas, Int2 pos1, Int2 pos2, Rgba color,
           std::optional<Mirror> mirror = std::nullopt);

// The same walk without the apply, so the ellipse can join many walks and apply once.
void WalkRoundedLine(Canvas canvas, Int2 pos1, Int2 pos2, Rgba color, std::optional<Mirror> mirror);

// Writes (x, y) and its mirror images across the box's centre lines; does not apply.
void SetCirclePixel(Canvas canvas, int x, int y, Mirror mirror, Rgba color);

}  // namespace bw::raster
