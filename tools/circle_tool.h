#pragma once

#include <vector>

#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "tools/pixel_tool.h"
#include "tools/shape_stroke.h"

namespace bw {

// Drags an ellipse outline, or with the filled aid a whole ellipse, with a live preview and
// commits it on release.
class CircleTool : public PixelTool {
public:
    // Called when the stroke's first touch is confirmed: fixes the box's first corner.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;
    // Called when the stroke reaches another pixel: redraws the ellipse in the box up to it.
    void OnDrag(ToolHost& host, Int2 pos, Int2 lastPos) override;
    // Called when the stroke ends: commits the ellipse without the box's corners, or only hides
    // the preview without a first touch.
    void OnRelease(ToolHost& host, Int2 pos) override;
    // Called by the settings menu: a circle, outlined or filled as the aid says.
    void UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) override;

private:
    // The ellipse in the box from the first corner to `to`, filled when the aid says so, in the
    // colour of the last drag. At the release the box's corners go back to the backdrop first.
    void DrawEllipse(ToolHost& host, Int2 to, bool releasing);

    ShapeStroke stroke;
    Rgba color;
    // A drag has drawn the ellipse since the first touch: a tap alone commits nothing.
    bool dragged = false;
};

// Clears the four corners of the box of two corners to `backdrop`, where a box at least one
// pixel wide both ways has them; does not apply.
void ClearBoxCorners(PixelTexture& tex, Int2 from, Int2 to, Rgba backdrop);
// Fills each row of the box between the first and the last pixel of that row stored as
// `color`, the box's corners left out of the search; does not apply.
void FillBetweenOutline(PixelTexture& tex, Int2 from, Int2 to, Rgba color);

}  // namespace bw
