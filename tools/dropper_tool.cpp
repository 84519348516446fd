#include "tools/dropper_tool.h"

#include "editor/pixel_editor.h"

namespace bw {

void DropperTool::OnFirstTouch(Int2 pos) {
    PixelEditor& editor = *PixelEditor::instance;
    Rgba picked = editor.CurrentTex().GetPixel(pos.x, pos.y);
    // A colour already on the palette is selected by AddColor itself.
    if (editor.AddColor(picked)) editor.SelectColor(0);
    editor.SetTool(editor.prevTool);
}

}  // namespace bw
