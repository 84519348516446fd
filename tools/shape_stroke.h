#pragma once

#include <functional>
#include <vector>

#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "tools/symmetry.h"
#include "tools/tool_host.h"

namespace bw {

// What the line, box and circle tools keep for one stroke, and the steps they share: the shape
// lives in the preview from the first touch and goes into the layer at the release.
struct ShapeStroke {
    // The pixel of the first touch: the fixed end or corner.
    Int2 pos1;
    // The preview backdrop for this stroke; dimmed in erase mode.
    std::vector<Rgba> empty;
    TexturePtr preview;
    // A first touch has come and its release has not.
    bool drawing = false;
    // The axes the shape is mirrored across, as they were at the first touch.
    SymmetryAxes axes;

    // First touch: shows the preview reset to the backdrop for the current colour, with the first
    // pixel already drawn when markStart, as a square brush print of `brushRadius` when above 0.
    void Begin(ToolHost& host, Int2 pos, bool markStart, int brushRadius = 0);
    // Drag: resets the preview for a redraw; false when the stroke is not this tool's (the
    // dropper can hand one over), and then nothing may be drawn.
    bool Restart();
    // After the shape is drawn into the preview: adds its mirror images and applies.
    void Mirror();
    // Release: commits the preview (erasing when the backdrop is dimmed) or, without a first
    // touch, only hides it. beforeCommit may adjust the preview first.
    void Finish(ToolHost& host, const std::function<void()>& beforeCommit = {});
};

}  // namespace bw
