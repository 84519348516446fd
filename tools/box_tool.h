#pragma once

#include <vector>

#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "tools/pixel_tool.h"
#include "tools/shape_stroke.h"

namespace bw {

// Drags a rectangle outline, or with the filled aid a whole rectangle, with a live preview and
// commits it on release.
class BoxTool : public PixelTool {
public:
    // Called when the stroke's first touch is confirmed: fixes the box's first corner.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;
    // Called when the stroke reaches another pixel: redraws the outline up to it.
    void OnDrag(ToolHost& host, Int2 pos, Int2 lastPos) override;
    // Called when the stroke ends: commits the preview, or only hides it without a first touch.
    void OnRelease(ToolHost& host, Int2 pos) override;
    // Called by the settings menu: a rectangle, outlined or filled as the aid says.
    void UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) override;

private:
    ShapeStroke stroke;
};

}  // namespace bw
