#pragma once

#include <vector>

#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "tools/pixel_tool.h"

namespace bw {

// Makes the pixels under the finger transparent, with a square brush as wide as its size
// setting gives (2n + 1 pixels; one pixel at size 0).
class EraserTool : public PixelTool {
public:
    // Called when the stroke's first touch is confirmed: clears the brush's square there.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;
    // Called when the stroke reaches another pixel: clears along the segment from the last one.
    void OnDrag(ToolHost& host, Int2 pos, Int2 lastPos) override;
    // Called by the settings menu: red rows around a clear band as wide as the eraser.
    void UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) override;
};

}  // namespace bw
