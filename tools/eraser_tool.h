#pragma once

#include <vector>

#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "tools/freehand_stroke.h"
#include "tools/pixel_tool.h"

namespace bw {

// Makes the pixels under the finger transparent, with a square brush as wide as its size
// setting gives (2n + 1 pixels; one pixel at size 0). Its aids: pixel-perfect corners and the
// mirror images of symmetry.
class EraserTool : public PixelTool {
public:
    // Called when the stroke's first touch is confirmed: clears the brush's square there.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;
    // Called when the stroke reaches another pixel: clears along the segment from the last one.
    void OnDrag(ToolHost& host, Int2 pos, Int2 lastPos) override;
    // Called when the stroke ends: the aids keep nothing for the next stroke.
    void OnRelease(ToolHost& host, Int2 pos) override;
    // Called by the settings menu: red rows around a clear band as wide as the eraser, or with
    // pixel-perfect on at size 0 a red field with the arc a stroke clears.
    void UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) override;

private:
    FreehandStroke stroke;
};

}  // namespace bw
