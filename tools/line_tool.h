#pragma once

#include <vector>

#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "tools/pixel_tool.h"
#include "tools/shape_stroke.h"

namespace bw {

// Drags a straight line with a live preview and commits it on release; the size setting makes it
// a square brush of 2n + 1 pixels along the line.
class LineTool : public PixelTool {
public:
    // Called when the stroke's first touch is confirmed: fixes the line's first end.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;
    // Called when the stroke reaches another pixel: redraws the preview up to it.
    void OnDrag(ToolHost& host, Int2 pos, Int2 lastPos) override;
    // Called when the stroke ends: commits the preview, or only hides it without a first touch.
    void OnRelease(ToolHost& host, Int2 pos) override;
    // Called by the settings menu: the same band as the pencil's.
    void UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) override;

private:
    ShapeStroke stroke;
};

}  // namespace bw
