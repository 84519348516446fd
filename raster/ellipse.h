#pragma once

#include "platform/types.h"
#include "raster/canvas.h"

namespace bw::raster {

// The one-pixel outline of the ellipse filling the box of two opposite corners, with corner
// markers on larger boxes (green for a circle, red for an ellipse); applies once.
void GCircle(Canvas canvas, Int2 pos1, Int2 pos2, Rgba color);

// sqrt(b·b·(1 − x·x / (a·a))), in that order: the half-height of the ellipse at offset x.
float CalculateCircleY(float x, float a, float b);

// Thins a drawn circle in the top-left (a + 1) × (a + 1) corner of its box, mirrored to all
// four corners; does not apply.
void Symmetrize(Canvas canvas, Int2 minPos, Int2 maxPos, int a, Rgba color);

}  // namespace bw::raster
