#pragma once

#include <vector>

#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "tools/pixel_tool.h"

namespace bw {

// Paints the pixels under the finger in the current colour, with a square brush as wide as its
// size setting gives (2n + 1 pixels; one pixel at size 0).
class PencilTool : public PixelTool {
public:
    // Called when the stroke's first touch is confirmed: paints the brush's square there.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;
    // Called when the stroke reaches another pixel: paints along the segment from the last one.
    void OnDrag(ToolHost& host, Int2 pos, Int2 lastPos) override;
    // Called by the settings menu: a red band as thick as a stroke of the size setting.
    void UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) override;
};

// The band preview the pencil and the line tool share: 2n + 1 red rows centred on row 7, n being
// `value` truncated toward zero.
void DrawBandPreview(PixelTexture& tex, const std::vector<Rgba>& empty, float value);

}  // namespace bw
