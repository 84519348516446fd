#pragma once

#include <vector>

#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "tools/pixel_tool.h"
#include "tools/shape_stroke.h"

namespace bw {

// Drags an ellipse outline with a live preview and commits it on release.
class CircleTool : public PixelTool {
public:
    // Called when the stroke's first touch is confirmed: fixes the box's first corner.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;
    // Called when the stroke reaches another pixel: redraws the ellipse in the box up to it.
    void OnDrag(ToolHost& host, Int2 pos, Int2 lastPos) override;
    // Called when the stroke ends: commits the ellipse without the box's corners, or only hides
    // the preview without a first touch.
    void OnRelease(ToolHost& host, Int2 pos) override;

private:
    ShapeStroke stroke;
};

}  // namespace bw
