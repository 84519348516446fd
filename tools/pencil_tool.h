#pragma once

#include <vector>

#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "tools/freehand_stroke.h"
#include "tools/pixel_tool.h"

namespace bw {

// Paints the pixels under the finger in the current colour, with a square brush as wide as its
// size setting gives (2n + 1 pixels; one pixel at size 0). Its aids: pixel-perfect corners,
// dither, shading along the palette, and the mirror images of symmetry.
class PencilTool : public PixelTool {
public:
    // Called when the stroke's first touch is confirmed: paints the brush's square there.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;
    // Called when the stroke reaches another pixel: paints along the segment from the last one.
    void OnDrag(ToolHost& host, Int2 pos, Int2 lastPos) override;
    // Called when the stroke ends: the aids keep nothing for the next stroke.
    void OnRelease(ToolHost& host, Int2 pos) override;
    // Called by the settings menu: a red band as thick as a stroke of the size setting, drawn
    // with the aids that are on.
    void UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) override;

private:
    FreehandStroke stroke;
};

// The band preview the pencil and the line tool share: 2n + 1 red rows centred on row 7, n being
// `value` truncated toward zero.
void DrawBandPreview(PixelTexture& tex, const std::vector<Rgba>& empty, float value);

// The pixels of the settings preview's freehand arc across a 16 × 16 preview, pixel-perfect as
// a one-pixel stroke along it draws them.
std::vector<Int2> PixelPerfectArc();

}  // namespace bw
