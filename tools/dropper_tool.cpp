#include "tools/dropper_tool.h"

namespace bw {

void DropperTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    Rgba picked = host.CurrentCanvas().texture().GetPixel(pos.x, pos.y);
    // A colour already on the palette is selected by AddColor itself.
    if (host.AddColor(picked)) host.SelectColor(0);
    host.PrevTool();
}

}  // namespace bw
