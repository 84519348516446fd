#pragma once

#include "platform/types.h"
#include "tools/pixel_tool.h"

namespace bw {

// Picks the touched pixel's colour into the palette, then hands back to the previous tool.
class DropperTool : public PixelTool {
public:
    // Called when the stroke's first touch is confirmed: picks the colour under it.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;
};

}  // namespace bw
