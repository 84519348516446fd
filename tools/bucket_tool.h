#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel_mask.h"
#include "platform/types.h"
#include "tools/area_spans.h"
#include "tools/pixel_tool.h"
#include "tools/tool_options.h"

namespace bw {

class PixelTexture;

// Fills one connected area of an exact colour. Its aids: the dither pattern, replacing every
// pixel of the touched colour (in this frame or in every frame), and the mirror images of
// symmetry.
class BucketTool : public PixelTool {
public:
    // Called when the tap is confirmed: the whole fill happens here, in the layer's own bytes.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;
    // Called by the settings menu: an outlined area filled as the aids fill it.
    void UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) override;

private:
    // Paints the area span by span (tools/area_spans.h). Colours read from the layer are whole
    // bytes, so two of them match exactly when their bytes are equal: the search compares 32-bit
    // pixels.
    void FillSpans(PixelTexture& layer, Int2 pos, uint32_t start, uint32_t fill);
    // The same area as FillSpans paints, marked instead of painted, so that a fill that leaves
    // some of it unpainted (dither) still finds its end.
    PixelMask MarkArea(const PixelTexture& layer, Int2 pos, uint32_t start);
    // The fill with the aids on; `start` and `fill` differ.
    void FillWithAids(ToolHost& host, PixelTexture& layer, Int2 pos, uint32_t start, uint32_t fill);

    AreaSpans spans;
};

// Every pixel stored as `start` whose place the pattern covers.
PixelMask PixelsOfColor(const PixelTexture& tex, uint32_t start, Dither dither);

}  // namespace bw
