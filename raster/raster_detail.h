#pragma once

#include "platform/numeric.h"
#include "platform/types.h"

namespace bw {

class PixelEditor;

// The colour a preview is reset to before a shape is drawn in `color`: translucent black in
// erase mode, so the shape shows as a cut-out in a dimmed canvas.
inline Rgba PreviewBackdrop(const Rgba& color) {
    return Rgba{0, 0, 0, IsTransparent(color) ? 0.3f : 0.0f};
}

// The rounding walk of GLine without its apply, so the ellipse can join many walks and apply once.
void WalkRoundedLine(PixelEditor& editor, Int2 pos1, Int2 pos2, Rgba color, bool circleMode,
                     Int2 minPos, Int2 maxPos);

}  // namespace bw
